// Plot pictures in every format, the clipboard's formats, a printed page and
// the thumbnails window, made offscreen and checked with outside readers
// where the machine has them (pdftoppm, tiffinfo, emf2svg-conv).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>
#include <sys/wait.h>

#include "core/options.h"
#include "core/ui/screenshot.h"
#include "plots/draw/plot_draw.h"
#include "plots/model/plot_list.h"
#include "plots/output/emf_canvas.h"
#include "plots/output/plot_output.h"
#include "plots/output/ui/plot_printing.h"
#include "plots/output/ui/plot_thumbnails.h"
#include "plots/output/ui/qt_plot_pictures.h"
#include "plots/ui/qpainter_plot_canvas.h"
#include "reports/print/line_printer.h"
#include "reports/print/ui/print_surfaces.h"
#include "solver/text_test_fixture.h"
#include "documents/doc_io.h"
#include "plots/model/install.h"
#include "shell/program.h"
#include "equations/services.h"

namespace zor {
namespace {

PlotTab SampleTab(int width = 600) {
  PlotTab t;
  t.Settings.PlotClipRect = {90, 60, static_cast<int16_t>(90 + width), 460};
  t.H0 = 90, t.HMax = static_cast<int16_t>(90 + width), t.V0 = 460, t.VMax = 60;
  t.Settings.AxisSizeNo = {10, 10, 10, 10};
  t.Settings.AxisFontNo = {1, 1, 1, 1};
  t.Settings.MajorTickSize = 6;
  t.Settings.MinorTickSize = 3;
  PlotCurve c;
  c.NPts = 11;
  for (int i = 0; i <= 10; ++i) c.X.push_back(i), c.Y.push_back(5 + 4 * std::sin(i * 0.6));
  c.MinV = {0, 0}, c.MaxV = {10, 10}, c.Style = {3, 3}, c.PlotDigits = {3, 3};
  c.LineNo = 1, c.SymbolShowEvery = 1, c.SymbolSize = 7, c.SymbolNo = 3, c.ColorNo = 2, c.PlotNo = 1;
  t.Curves.push_back(c);
  PlotText title;
  title.theText = "Pressure P_1 [kPa]";
  title.theRect = {250, 20, 999, 999};
  title.SizeNo = 12, title.FontNo = 1;
  t.Texts.push_back(title);
  PlotObject box;
  box.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  box.theRect = {400, 80, 520, 120};
  box.LineNo = 1, box.FillColor = 0xCCFFFF, box.FillStyleNo = 1;
  t.Objects.push_back(box);
  PlotText label;
  label.theText = "p = 5 + 4 sin(0.6 x)";
  label.theRect = {408, 92, 999, 999};
  label.SizeNo = 10, label.FontNo = 1;
  t.Texts.push_back(label);
  return t;
}

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// The texts of a metafile as a viewer places them: the reference point, the
// run along the text (from the character advances, when the format keeps
// them) and the font's height across it, turned by the font's escapement.
struct MetaText {
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;
  double degrees = 0;
};
struct Metafile {
  int width = 0, height = 0;
  std::vector<MetaText> texts;
};

int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24));
}
int I32BigEndian(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int>((uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]);
}
int16_t I16(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

Metafile ReadEmf(const std::vector<uint8_t>& b) {
  Metafile m;
  if (b.size() < 88 || I32(b, 0) != 1) return m;
  m.width = I32(b, 16) - I32(b, 8) + 1, m.height = I32(b, 20) - I32(b, 12) + 1;
  std::map<int32_t, std::pair<int, int>> fonts;  // handle: height, escapement
  std::pair<int, int> font{0, 0};
  for (size_t at = 0; at + 8 <= b.size();) {
    const int32_t type = I32(b, at), size = I32(b, at + 4);
    if (size < 8 || at + static_cast<size_t>(size) > b.size()) break;
    if (type == 82) {  // EXTCREATEFONTINDIRECTW
      fonts[I32(b, at + 8)] = {std::abs(I32(b, at + 12)), I32(b, at + 20)};
    } else if (type == 37 && fonts.count(I32(b, at + 8))) {  // SELECTOBJECT
      font = fonts[I32(b, at + 8)];
    } else if (type == 84) {  // EXTTEXTOUTW
      MetaText t;
      t.x = I32(b, at + 36), t.y = I32(b, at + 40);
      const int32_t n = I32(b, at + 44), text = I32(b, at + 48), dx = I32(b, at + 72);
      for (int32_t k = 0; k < n; ++k) {
        t.text.push_back(static_cast<char>(b[at + static_cast<size_t>(text + 2 * k)]));
        t.width += I32(b, at + static_cast<size_t>(dx + 4 * k));
      }
      t.height = font.first, t.degrees = font.second / 10.0;
      m.texts.push_back(t);
    }
    at += static_cast<size_t>(size);
  }
  return m;
}

// A placeable Windows metafile keeps no advances: its texts have no width.
Metafile ReadWmf(const std::vector<uint8_t>& b) {
  Metafile m;
  if (b.size() < 40 || I32(b, 0) != static_cast<int32_t>(0x9AC6CDD7)) return m;
  m.width = I16(b, 10) - I16(b, 6), m.height = I16(b, 12) - I16(b, 8);
  // The object table: a new object takes the lowest free place.
  std::vector<std::optional<std::pair<int, int>>> table;
  std::vector<bool> used;
  std::pair<int, int> font{0, 0};
  for (size_t at = 40; at + 6 <= b.size();) {
    const size_t size = 2 * static_cast<size_t>(I32(b, at));
    const uint16_t fn = static_cast<uint16_t>(I16(b, at + 4));
    if (size < 6 || at + size > b.size() || fn == 0) break;
    const bool creates = fn == 0x02FA || fn == 0x02FB || fn == 0x02FC || fn == 0x0142 || fn == 0x01F9 || fn == 0x06FF;
    if (creates) {
      size_t slot = 0;
      while (slot < used.size() && used[slot]) ++slot;
      if (slot == used.size()) used.push_back(false), table.emplace_back();
      used[slot] = true;
      table[slot].reset();
      if (fn == 0x02FB) table[slot] = std::make_pair(std::abs(I16(b, at + 6)), static_cast<int>(I16(b, at + 10)));
    } else if (fn == 0x01F0 && static_cast<size_t>(I16(b, at + 6)) < used.size()) {  // DELETEOBJECT
      used[static_cast<size_t>(I16(b, at + 6))] = false;
    } else if (fn == 0x012D && static_cast<size_t>(I16(b, at + 6)) < table.size() &&
               table[static_cast<size_t>(I16(b, at + 6))]) {  // SELECTOBJECT
      font = *table[static_cast<size_t>(I16(b, at + 6))];
    } else if (fn == 0x0A32) {  // EXTTEXTOUT
      MetaText t;
      t.y = I16(b, at + 6), t.x = I16(b, at + 8);
      const int n = I16(b, at + 10), options = I16(b, at + 12);
      const size_t text = at + 14 + ((options & 0x0006) != 0 ? 8 : 0);
      for (int k = 0; k < n && text + static_cast<size_t>(k) < at + size; ++k)
        t.text.push_back(static_cast<char>(b[text + static_cast<size_t>(k)]));
      t.height = font.first, t.degrees = font.second / 10.0;
      m.texts.push_back(t);
    }
    at += size;
  }
  return m;
}

// Where a text reaches past the picture's edges, "" when it lies inside.
std::string OutsideOf(const Metafile& m, const MetaText& t) {
  const double a = t.degrees * std::acos(-1.0) / 180;
  for (const auto& [u, v] : {std::pair{0, 0}, std::pair{t.width, 0}, std::pair{0, t.height}, std::pair{t.width, t.height}}) {
    const double x = t.x + u * std::cos(a) + v * std::sin(a), y = t.y - u * std::sin(a) + v * std::cos(a);
    if (x < 0 || y < 0 || x > m.width || y > m.height)
      return "'" + t.text + "' reaches (" + std::to_string(std::lround(x)) + ", " + std::to_string(std::lround(y)) +
             ") in a picture of " + std::to_string(m.width) + " x " + std::to_string(m.height);
  }
  return "";
}

class PlotPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = QDir::tempPath().toStdString() + "/zor-plot-pictures-" + std::to_string(QCoreApplication::applicationPid());
    QDir().mkpath(QString::fromStdString(dir));
    QDir().mkpath(ZOR_SCREENSHOT_DIR);
    FormatInfo().CopyPlotInColor = true;
  }
  void TearDown() override { QDir(QString::fromStdString(dir)).removeRecursively(); }
  std::string dir;
  QtPlotPictures pictures;
};

TEST_F(PlotPicturesTest, EveryFormatOpensAndTheTabIsUnchanged) {
  PlotTab t = SampleTab();
  const PlotTab before = t;
  struct Case {
    const char* name;
    int res;
  } cases[] = {{"p.png", 2}, {"p.jpg", 1}, {"p.gif", 1}, {"p.bmp", 1}, {"p.tif", 1},
               {"p.svg", 1}, {"p.pdf", 1}, {"p.emf", 2}, {"p.wmf", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureRequest r;
    r.Path = dir + "/" + c.name;
    r.Format = PictureFormatFromPath(r.Path);
    r.Resolution = c.res;
    r.Caption = "Plot 1";
    r.DocumentPath = "/docs/boiler.zor";
    std::string why;
    ASSERT_TRUE(pictures.WritePicture(t, r, why)) << why;
    EXPECT_EQ(t.Settings.PlotClipRect, before.Settings.PlotClipRect);
    EXPECT_EQ(t.Texts[0].theRect, before.Texts[0].theRect);
    EXPECT_EQ(t.Objects[0].theRect, before.Objects[0].theRect);
  }
  // PNG at 300 dpi: 600 x 400 at 96 becomes 1875 x 1250 plus margins.
  QImage png(QString::fromStdString(dir + "/p.png"));
  ASSERT_FALSE(png.isNull());
  EXPECT_GE(png.width(), 1875 + 80);
  EXPECT_LE(png.width(), 1875 + 400);
  EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 300, 1);
  png.save(QString(ZOR_SCREENSHOT_DIR) + "/plot_picture_300dpi.png");
  for (const char* name : {"p.jpg", "p.gif", "p.bmp"}) {
    QImageReader reader(QString::fromStdString(dir + "/" + name));
    EXPECT_TRUE(reader.canRead()) << name;
    const QImage img = reader.read();
    EXPECT_GT(img.width(), 600) << name;
  }
  QImage bmp(QString::fromStdString(dir + "/p.bmp"));
  EXPECT_EQ(bmp.depth() <= 8 ? 4 : 24, 4);
  EXPECT_TRUE(QSvgRenderer(QString::fromStdString(dir + "/p.svg")).isValid());
  const std::vector<uint8_t> wmf = ReadAll(dir + "/p.wmf");
  ASSERT_GE(wmf.size(), 22u);
  EXPECT_EQ(wmf[0], 0xD7);
  EXPECT_EQ(wmf[1], 0xCD);
  EXPECT_EQ(wmf[2], 0xC6);
  EXPECT_EQ(wmf[3], 0x9A);
  const std::vector<uint8_t> emf = ReadAll(dir + "/p.emf");
  EXPECT_EQ(EmfDescription(emf), std::string("ZOR\0Plot 1\0\0", 12));
  EXPECT_EQ(EmfComment(emf).rfind("ZOR|V", 0), 0u);
  EXPECT_NE(EmfComment(emf).find("|/docs/boiler.zor|"), std::string::npos);
  if (Have("emf2svg-conv")) {
    const std::string svg = dir + "/from-emf.svg";
    ASSERT_EQ(std::system(("emf2svg-conv -i " + dir + "/p.emf -o " + svg + " >/dev/null 2>&1").c_str()), 0);
    const std::string text = ReadText(svg);
    EXPECT_NE(text.find("[10]"), std::string::npos);  // a scale number
    EXPECT_NE(text.find("CDATA[P]"), std::string::npos);  // the title, a letter at a time
  }
  if (Have("pdftoppm")) {
    EXPECT_EQ(std::system(("pdftoppm -r 60 -png -singlefile " + dir + "/p.pdf " + dir + "/pdfpage >/dev/null 2>&1")
                              .c_str()),
              0);
    EXPECT_FALSE(QImage(QString::fromStdString(dir + "/pdfpage.png")).isNull());
  }
  if (Have("tiffinfo")) {
    EXPECT_EQ(std::system(("tiffinfo " + dir + "/p.tif 2>&1 | grep -qi -e warning -e error").c_str()) == 0, false);
  }
  // The picture is not grey when colour is asked for; without colour it is.
  QImage jpg(QString::fromStdString(dir + "/p.jpg"));
  EXPECT_FALSE(jpg.allGray());
}

// Every text lies inside the picture at every resolution: a text that runs
// past the margin laid out for the plot widens the picture instead of being
// cut at its edge (or, in an SVG, lying outside the view).
TEST_F(PlotPicturesTest, TextsRunningPastTheMarginWidenThePicture) {
  PlotTab t = SampleTab();
  PlotText side;
  side.theText = "A long note right of the plot, running far past its margin";
  side.theRect = {static_cast<int16_t>(t.HMax + 30), 200, 999, 999};
  side.SizeNo = 12, side.FontNo = 1;
  t.Texts.push_back(side);
  auto edgesWhite = [](const QImage& img) {
    const QRgb white = qRgb(255, 255, 255);
    for (int y = 0; y < img.height(); ++y)
      if ((img.pixel(0, y) | 0xFF000000) != white || (img.pixel(img.width() - 1, y) | 0xFF000000) != white) return false;
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, 0) | 0xFF000000) != white || (img.pixel(x, img.height() - 1) | 0xFF000000) != white) return false;
    return true;
  };
  struct Case {
    const char* name;
    int res;
  } cases[] = {{"n1.png", 1}, {"n2.png", 2}, {"n4.png", 4}, {"n1.svg", 1}, {"n3.svg", 3}};
  // The 1200-dpi picture is some 12000 pixels wide, past the reader's default
  // allocation limit.
  const int limit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(0);
  struct PutBack {
    int limit;
    ~PutBack() { QImageReader::setAllocationLimit(limit); }
  } putBack{limit};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureRequest r;
    r.Path = dir + "/" + c.name;
    r.Format = PictureFormatFromPath(r.Path);
    r.Resolution = c.res;
    std::string why;
    ASSERT_TRUE(pictures.WritePicture(t, r, why)) << why;
    QImage img;
    if (r.Format == PictureFormat::Svg) {
      QSvgRenderer svg(QString::fromStdString(r.Path));
      ASSERT_TRUE(svg.isValid());
      img = QImage(svg.defaultSize(), QImage::Format_RGB32);
      img.fill(Qt::white);
      QPainter p(&img);
      svg.render(&p);
    } else {
      img = QImage(QString::fromStdString(r.Path)).convertToFormat(QImage::Format_RGB32);
    }
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(edgesWhite(img));
    if (c.res == 2) img.save(QString(ZOR_SCREENSHOT_DIR) + "/plot_picture_long_note.png");
  }
}

// Metafiles are laid out as the other formats are: at every resolution both
// Y axis titles, the left one pushed past the wide numbers and the right one
// beyond the margin laid out for the plot, lie inside the picture.
TEST_F(PlotPicturesTest, MetafilesTakeInBothYAxisTitles) {
  PlotTab t = SampleTab();
  t.Curves[0].Style = {2, 3};  // numbers on Y only
  t.Curves[0].MinV[1] = 0, t.Curves[0].MaxV[1] = 25000, t.Curves[0].Interval[1] = 5000;
  for (const auto& [text, left, kind] : {std::tuple{"Net power [kW] (predicted)", 20, 2},
                                         std::tuple{"Efficiency [-]", t.HMax + 40, 3}}) {
    PlotText title;
    title.theText = text;
    title.Orientation = 1, title.IsAxisTitle = static_cast<int16_t>(kind), title.SizeNo = 12;
    title.theRect = {static_cast<int16_t>(left), 150, 999, 999};
    t.Texts.push_back(title);
  }
  for (int res : {1, 4}) {
    std::vector<uint8_t> emfBytes, wmfBytes;
    PictureRequest r;
    r.Resolution = res;
    std::string why;
    r.Format = PictureFormat::Emf;
    ASSERT_TRUE(pictures.PictureBytes(t, r, emfBytes, why)) << why;
    r.Format = PictureFormat::Wmf;
    ASSERT_TRUE(pictures.PictureBytes(t, r, wmfBytes, why)) << why;
    const Metafile emf = ReadEmf(emfBytes), wmf = ReadWmf(wmfBytes);
    SCOPED_TRACE("resolution " + std::to_string(res));
    ASSERT_GT(emf.width, 0);
    EXPECT_EQ(wmf.width, emf.width);
    EXPECT_EQ(wmf.height, emf.height);
    for (const Metafile* m : {&emf, &wmf}) {
      int titles = 0;
      for (const MetaText& text : m->texts) {
        titles += text.text == "Net power [kW] (predicted)" || text.text == "Efficiency [-]";
        EXPECT_EQ(OutsideOf(*m, text), "");
      }
      EXPECT_EQ(titles, 2);
    }
  }
}

// Long vertical Y axis titles lie where the window puts them at every
// resolution and in every format: beside the middle of their axis, inside the
// picture, which grows by the output scale and no more. The titles come as a
// macro leaves them (not yet measured), as the window has drawn them, and
// with the length an earlier drawing or file left in the item.
TEST_F(PlotPicturesTest, VerticalAxisTitlesKeepTheirPlaceAtEveryResolution) {
  PlotTab base = SampleTab();
  base.Texts.clear();
  base.Curves[0].Style = {2, 3};  // numbers on Y only: they mark the axis
  const std::string leftTitle = "NetPowerDeliveredByTheTurbine [kW]";
  const std::string rightTitle = "Net_power_delivered_by_turbine [Btu/hr]";
  for (const auto& [text, left, kind] : {std::tuple{leftTitle, 20, 2}, std::tuple{rightTitle, base.HMax + 40, 3}}) {
    PlotText title;
    title.theText = text;
    title.Orientation = 1, title.IsAxisTitle = static_cast<int16_t>(kind), title.SizeNo = 12, title.FontNo = 1;
    title.theRect = {static_cast<int16_t>(left), 150, 999, 999};
    base.Texts.push_back(title);
  }
  // Measured as the window draws it, then centred on the axis.
  {
    QImage screen(800, 560, QImage::Format_RGB32);
    QPainter p(&screen);
    QPainterPlotCanvas canvas(p, true);
    PlotDrawOptions o;
    o.Texts = DocumentTextItemOptions();
    o.Texts.TabStripHeight = 0;
    DrawPlot(base, canvas, o);
  }
  for (PlotText& title : base.Texts) {
    SmallRect& r = title.theRect;
    ASSERT_NE(r.Bottom, 999);
    const int length = r.Bottom - r.Top, top = (base.VMax + base.V0) / 2 - length / 2;
    r.Top = static_cast<int16_t>(top), r.Bottom = static_cast<int16_t>(top + length);
    title.HoldWidth = static_cast<int16_t>(length);
  }
  enum Kind { Drawn, Made, DrawnStale, MadeStale };
  for (Kind kind : {Drawn, Made, DrawnStale, MadeStale}) {
    PlotTab state = base;
    for (PlotText& title : state.Texts) {
      if (kind == Made || kind == MadeStale) title.theRect.Right = title.theRect.Bottom = 999;
      if (kind == Made) title.HoldWidth = 0;
      if (kind == DrawnStale || kind == MadeStale) title.HoldWidth = static_cast<int16_t>(999 - title.theRect.Top);
    }
    std::map<PictureFormat, std::pair<int, int>> atScreen;
    for (int res : {1, 2, 3, 4}) {
      SCOPED_TRACE("case " + std::to_string(kind) + ", resolution " + std::to_string(res));
      const double k = OutputPlotScale(res, true, pictures.ScreenDpi());
      for (PictureFormat format : {PictureFormat::Emf, PictureFormat::Wmf, PictureFormat::Svg, PictureFormat::Png}) {
        // Pixel pictures are framed as the vector ones are; one case of them
        // is enough at these sizes.
        if (format == PictureFormat::Png && kind != Made) continue;
        SCOPED_TRACE(PictureFormatName(format));
        // Each picture from the state as it stands (a new process, as a
        // console export is), and the state is left as it was.
        PlotTab t = state;
        PictureRequest r;
        r.Format = format, r.Resolution = res;
        std::vector<uint8_t> bytes;
        std::string why;
        ASSERT_TRUE(pictures.PictureBytes(t, r, bytes, why)) << why;
        for (size_t i = 0; i < t.Texts.size(); ++i) {
          EXPECT_EQ(t.Texts[i].theRect, state.Texts[i].theRect);
          EXPECT_EQ(t.Texts[i].HoldWidth, state.Texts[i].HoldWidth);
        }
        std::pair<int, int> size;
        Metafile meta;
        if (format == PictureFormat::Emf || format == PictureFormat::Wmf) {
          meta = format == PictureFormat::Emf ? ReadEmf(bytes) : ReadWmf(bytes);
          size = {meta.width, meta.height};
          for (const MetaText& text : meta.texts) EXPECT_EQ(OutsideOf(meta, text), "");
        } else if (format == PictureFormat::Svg) {
          const std::string svg(bytes.begin(), bytes.end());
          const size_t at = svg.find("viewBox=\"0 0 ");
          ASSERT_NE(at, std::string::npos);
          std::sscanf(svg.c_str() + at + 13, "%d %d", &size.first, &size.second);
        } else {
          ASSERT_GE(bytes.size(), 24u);
          size = {I32BigEndian(bytes, 16), I32BigEndian(bytes, 20)};
        }
        // The content and the texts beside it grow by the scale, the white
        // margin of 40 round them does not.
        if (res == 1) atScreen[format] = size;
        const auto [w1, h1] = atScreen[format];
        EXPECT_GE(size.first, (w1 - 80) * k + 80 - 2);
        EXPECT_LE(size.first, w1 * k * 1.02 + 2);
        EXPECT_GE(size.second, (h1 - 80) * k + 80 - 2);
        EXPECT_LE(size.second, h1 * k * 1.02 + 2);
        if (format != PictureFormat::Emf) continue;
        // The axis runs between its outer numbers; each title's run, a
        // piece at a time for the subscripted one, is centred beside it.
        double top = 1e9, bottom = -1e9, numbersX = 1e9;
        for (const MetaText& text : meta.texts) {
          if (text.degrees != 0 || text.text.find_first_not_of("0123456789.") != std::string::npos) continue;
          top = std::min(top, text.y + text.height / 2.0), bottom = std::max(bottom, text.y + text.height / 2.0);
          numbersX = std::min<double>(numbersX, text.x);
        }
        ASSERT_LT(top, bottom);
        std::string left, right;
        double from[2] = {1e9, 1e9}, to[2] = {-1e9, -1e9};
        for (const MetaText& text : meta.texts) {
          if (std::fabs(text.degrees - 90) > 0.5) continue;
          const int side = text.x < numbersX ? 0 : 1;
          (side == 0 ? left : right) += text.text;
          from[side] = std::min<double>(from[side], text.y - text.width);
          to[side] = std::max<double>(to[side], text.y);
        }
        EXPECT_EQ(left, leftTitle);
        EXPECT_EQ(right.rfind("Net", 0), 0u) << right;
        EXPECT_NE(right.find("[Btu/hr]"), std::string::npos) << right;
        for (int side : {0, 1})
          EXPECT_NEAR((from[side] + to[side]) / 2, (top + bottom) / 2, 0.1 * (bottom - top)) << "side " << side;
      }
    }
  }
}

TEST_F(PlotPicturesTest, ClipboardFormatsFollowTheBitmapChoice) {
  PlotTab t = SampleTab();
  PictureRequest r;
  r.Resolution = 1;
  std::string why;
  r.BitmapCopy = 0;
  auto vectors = PlotClipboardData(t, r, why);
  ASSERT_TRUE(vectors);
  EXPECT_TRUE(vectors->hasFormat("image/svg+xml"));
  EXPECT_TRUE(vectors->hasFormat("image/emf"));
  EXPECT_FALSE(vectors->hasImage());
  r.BitmapCopy = 2;
  auto both = PlotClipboardData(t, r, why);
  EXPECT_TRUE(both->hasFormat("image/svg+xml"));
  EXPECT_TRUE(both->hasImage());
  PlotTab three = SampleTab();
  three.Curves[0].PlotType = static_cast<uint8_t>(PlotKind::Plot3D);
  r.BitmapCopy = 0;
  auto only = PlotClipboardData(three, r, why);
  EXPECT_FALSE(only->hasFormat("image/svg+xml"));
  EXPECT_TRUE(only->hasImage());
}

TEST_F(PlotPicturesTest, PrintedPageHoldsThePlotAndDescription) {
  PlotTab t = SampleTab(480);
  t.Settings.PrintDescription = true;
  for (int i = 0; i < 4; ++i)
    t.Settings.Description += "This description of the plot runs on for a good while without any line break. ";
  PlotText left;
  left.theText = "far left";
  left.theRect = {10, 200, 999, 999};
  left.SizeNo = 10, left.FontNo = 1;
  t.Texts.push_back(left);
  const PlotTab before = t;
  const QString pdf = QString::fromStdString(dir + "/printed.pdf");
  {
    QtPdfSurface surface(pdf);
    LinePrinter lp(surface);
    ASSERT_TRUE(lp.BeginPrintJob("plot", 1));
    ASSERT_TRUE(PrintPlotTab(lp, t, 96));
    lp.EndPrintJob();
  }
  EXPECT_EQ(t.Settings.PlotClipRect, before.Settings.PlotClipRect);
  EXPECT_EQ(t.Texts.back().theRect, before.Texts.back().theRect);
  if (Have("pdftoppm")) {
    const std::string out = std::string(ZOR_SCREENSHOT_DIR) + "/plot_printed_page";
    ASSERT_EQ(std::system(("pdftoppm -r 50 -png -singlefile " + pdf.toStdString() + " " + out + " >/dev/null 2>&1")
                              .c_str()),
              0);
    QImage page(QString::fromStdString(out + ".png"));
    ASSERT_FALSE(page.isNull());
    // Something is drawn left of the centre and right of it: the plot is centred.
    int leftInk = page.width(), rightInk = 0;
    for (int y = page.height() / 4; y < page.height() / 2; ++y)
      for (int x = 0; x < page.width(); ++x)
        if (qGray(page.pixel(x, y)) < 128) leftInk = std::min(leftInk, x), rightInk = std::max(rightInk, x);
    EXPECT_GT(leftInk, 0);
    EXPECT_LT(rightInk, page.width() - 1);
    EXPECT_NEAR((leftInk + rightInk) / 2.0, page.width() / 2.0, page.width() * 0.1);
  }
  if (Have("pdftotext")) {
    const std::string txt = dir + "/printed.txt";
    ASSERT_EQ(std::system(("pdftotext " + pdf.toStdString() + " " + txt).c_str()), 0);
    const std::string text = ReadText(txt);
    EXPECT_NE(text.find("far left"), std::string::npos);
    EXPECT_NE(text.find("This description"), std::string::npos);
  }
}

TEST_F(PlotPicturesTest, ThumbnailsWindowShowsEveryPlot) {
  InstallPlotPictureService(&pictures);
  PlotList& list = Plots();
  list.DisposeAll();
  for (int i = 0; i < 7; ++i) {
    list.Tabs.push_back(SampleTab());
    list.Tabs.back().Curves[0].ColorNo = static_cast<int16_t>(1 + i);
  }
  list.Tabs[2].Settings.Description = "third plot";
  list.Select(0);
  int shown = -1;
  TPlotThumbnails::SetShowPlotHandler([&shown](int i) { shown = i; });
  TPlotThumbnails w;
  w.SetCellSize(150);
  w.resize(2 * 152 + 40, 600);
  w.Refresh();
  for (const PlotTab& t : list.Tabs) EXPECT_FALSE(t.ThumbNail.empty());
  const std::vector<uint8_t> first = list.Tabs[0].ThumbNail;
  w.Refresh();  // made once
  EXPECT_EQ(list.Tabs[0].ThumbNail, first);
  w.ClickCell(2, false);
  EXPECT_EQ(w.NumberText(), " Plot No: 3");
  EXPECT_EQ(w.InfoText(), " Plot 3: third plot");
  EXPECT_EQ(shown, -1);
  w.ClickCell(4, true);
  EXPECT_EQ(shown, 4);
  ShowAndSaveScreenshot(&w, "plot_thumbnails");
  EXPECT_GE(w.Columns(), 1);
  EXPECT_EQ(w.Rows(), (7 + w.Columns() - 1) / w.Columns());
  list.DisposeAll();
  InstallPlotPictureService(nullptr);
  TPlotThumbnails::SetShowPlotHandler(nullptr);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// $EXPORTPLOT after a solve, and zor-cli plot on the saved document.
class ExportPlotSolveTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    StartProgram();
    EquationTextTest::SetUp();
    InstallQtPlotPictures();
    Plots().DisposeAll();
    Plots().Tabs.push_back(SampleTab());
    Plots().Tabs.push_back(SampleTab());
    Plots().Tabs[1].Curves[0].ColorNo = 3;
    // Each test has its own folder: ctest runs the tests of this fixture side by side.
    dir = QDir::tempPath().toStdString() + "/zor-export-plot-" + std::to_string(QCoreApplication::applicationPid()) + "-" +
          testing::UnitTest::GetInstance()->current_test_info()->name();
    QDir(QString::fromStdString(dir)).removeRecursively();
    QDir().mkpath(QString::fromStdString(dir));
  }
  void TearDown() override {
    Plots().DisposeAll();
    InstallPlotPictureService(nullptr);
    QDir(QString::fromStdString(dir)).removeRecursively();
    EquationTextTest::TearDown();
  }
  std::string dir;
};

TEST_F(ExportPlotSolveTest, WritesTheNamedTabAtTheItemsResolution) {
  FormatInfo().PlotCopyRes = 2;
  const std::string text = "$ExportPlot '" + dir + "/Out.jpg' 'plot 2' /R=4\n"
                           "$ExportPlot '" + dir + "/none.png' 3\n"
                           "F$ = '" + dir + "/s.png'\n"
                           "$ExportPlot F$ 1\n"
                           "x = 2\n";
  EXPECT_EQ(Solve(text), 0);
  QImageReader::setAllocationLimit(0);  // a 1200-dpi picture is large
  QImage jpg(QString::fromStdString(dir + "/Out.jpg"));
  ASSERT_FALSE(jpg.isNull());
  EXPECT_NEAR(jpg.dotsPerMeterX() * 0.0254, 1200, 1);
  EXPECT_GT(jpg.width(), 600 * 12);
  EXPECT_EQ(FormatInfo().PlotCopyRes, 2);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/none.png")));
  EXPECT_TRUE(HasWarning("none.png"));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(dir + "/s.png")));
  // A file part that names no file stops the directive with message 566.
  EXPECT_NE(Solve("$ExportPlot x 1\nx = 2\n"), 1);
  EXPECT_NE(alerts.last_text.find("X is not a valid filename.  The $Export directive has been aborted."),
            std::string::npos)
      << alerts.last_text;
}

TEST_F(ExportPlotSolveTest, ConsoleProgramWritesATabOfASavedDocument) {
  const std::string cli = std::string(ZOR_SCREENSHOT_DIR) + "/../bin/zor-cli";
  if (!QFile::exists(QString::fromStdString(cli))) GTEST_SKIP() << "zor-cli is not built";
  editor.SetText("x = 2\n");
  const std::string doc = dir + "/plots.zor";
  ASSERT_TRUE(SaveDocument(doc));
  const std::string tif = dir + "/tab2.tif";
  ASSERT_EQ(std::system((cli + " plot " + doc + " --tab 2 --out " + tif + " --res 2 2>&1").c_str()), 0);
  const std::vector<uint8_t> f = ReadAll(tif);
  ASSERT_GT(f.size(), 100u);
  EXPECT_EQ(f[0], 'I');
  EXPECT_NE(std::system((cli + " plot " + doc + " --tab 3 --out " + dir + "/no.png 2>/dev/null").c_str()), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/no.png")));
  // A resolution is one of the four choices, written as a whole number: 0, 5,
  // a word, a fraction, a number with a tail and one past 2^32 are refused.
  for (const char* res : {"0", "5", "high", "1.5", "2x", "4294967297"}) {
    const int status = std::system((cli + " plot " + doc + " --tab 2 --out " + dir + "/res.png --res " + res +
                                    " 2>/dev/null").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2) << res;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir + "/res.png"))) << res;
  }

  // A damaged tab whose text lies at (20000, 15000): at 1200 dpi its picture
  // would be some 250,000 x 187,000 pixels. Refused with the reason, at once.
  Plots().Tabs[1].Texts[0].theRect = {20000, 15000, 20040, 15015};
  ASSERT_TRUE(SaveDocument(doc));
  const std::string big = dir + "/big.png", err = dir + "/big.err";
  EXPECT_NE(std::system((cli + " plot " + doc + " --tab 2 --out " + big + " --res 4 2>" + err).c_str()), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(big)));
  EXPECT_NE(ReadText(err).find("The plot picture " + big + " was not written: the picture would be "),
            std::string::npos)
      << ReadText(err);
  EXPECT_NE(ReadText(err).find("more than the 100 megapixels"), std::string::npos) << ReadText(err);
}

// zor-cli draws through the picture module beside it, loaded at the first
// picture: $EXPORTPLOT of a solved document writes its file; a copy of the
// program without the module still solves, and a picture then fails with a
// message naming the module.
TEST_F(ExportPlotSolveTest, ConsoleProgramLoadsItsPictureModuleOnlyToDraw) {
  const std::string cli = std::string(ZOR_SCREENSHOT_DIR) + "/../bin/zor-cli";
  if (!QFile::exists(QString::fromStdString(cli))) GTEST_SKIP() << "zor-cli is not built";
  const std::string png = dir + "/exported.png";
  editor.SetText("$ExportPlot '" + png + "' 2\nx = 2\n");
  const std::string doc = dir + "/plots.zor";
  ASSERT_TRUE(SaveDocument(doc));
  const std::string out = dir + "/solve.out";
  ASSERT_EQ(std::system((cli + " solve " + doc + " >" + out + " 2>&1").c_str()), 0) << ReadText(out);
  EXPECT_NE(ReadText(out).find("x=2"), std::string::npos) << ReadText(out);
  const std::vector<uint8_t> f = ReadAll(png);
  ASSERT_GT(f.size(), 100u);
  EXPECT_EQ(std::string(f.begin() + 1, f.begin() + 4), "PNG");

  const std::string lone = dir + "/bin/zor-cli";
  QDir().mkpath(QString::fromStdString(dir + "/bin"));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(cli), QString::fromStdString(lone)));
  QFile(QString::fromStdString(lone)).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
  const std::string eq = dir + "/eq.txt";
  std::ofstream(eq) << "y = 3*x\nx = 2\n";
  ASSERT_EQ(std::system((lone + " solve " + eq + " >" + out + " 2>&1").c_str()), 0) << ReadText(out);
  EXPECT_NE(ReadText(out).find("y=6"), std::string::npos) << ReadText(out);
  const std::string tif = dir + "/lone.tif", err = dir + "/lone.err";
  const int status = std::system((lone + " plot " + doc + " --tab 1 --out " + tif + " 2>" + err).c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "zor-cli did not exit";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(tif)));
  EXPECT_NE(ReadText(err).find("was not written: the picture module " + dir + "/bin/zor-cli-pictures.so could not be loaded"),
            std::string::npos)
      << ReadText(err);
}

// The same bound for every pixel picture of a tab: a file, the clipboard's
// bitmap and the thumbnail; vector pictures are not bitmaps and are made.
TEST_F(PlotPicturesTest, PixelPicturesOfADamagedTabAreRefused) {
  PlotTab t = SampleTab();
  t.Texts[0].theRect = {20000, 15000, 20040, 15015};
  const PlotTab before = t;
  PictureRequest r;
  r.Path = dir + "/damaged.png";
  r.Format = PictureFormat::Png;
  r.Resolution = 2;
  std::string why;
  EXPECT_FALSE(pictures.WritePicture(t, r, why));
  EXPECT_NE(why.find("megapixels"), std::string::npos) << why;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(r.Path)));
  EXPECT_EQ(t.Texts[0].theRect, before.Texts[0].theRect);
  r.Path.clear();
  r.BitmapCopy = 1;
  why.clear();
  EXPECT_EQ(PlotClipboardData(t, r, why), nullptr);
  EXPECT_NE(why.find("megapixels"), std::string::npos) << why;
  EXPECT_TRUE(pictures.Thumbnail(t, true).empty());
  r.Path = dir + "/damaged.svg";
  r.Format = PictureFormat::Svg;
  EXPECT_TRUE(pictures.WritePicture(t, r, why)) << why;
}

}  // namespace
}  // namespace zor
