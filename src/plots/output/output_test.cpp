/*
 * Tests how plots leave the program: TIFF, BMP and GIF encoding, the choice of picture format and
 * resolution, scaling for output, the export directive, thumbnails and printing. The encoder tests
 * read header fields straight from the bytes. The scaling, export and print tests share the small
 * plot made by SampleTab. The export tests replace the picture service with FakePictures, which
 * notes requests and writes nothing, and their fixture sets up the engine and two tabs before each
 * test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "app/engine.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/write_access.h"
#include "documents/doc_model.h"
#include "equations/directives.h"
#include "plots/draw/plot_draw.h"
#include "plots/output/pixel_writers.h"
#include "plots/output/plot_output.h"
#include "plots/output/plot_print.h"
#include "plots/output/thumbnails.h"

namespace zor {
namespace {

// Like U32 below, reads the lowest byte first and does not test the bounds.
uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// The directory of a TIFF file: tag -> (type, count, value or offset).
struct TiffEntry {
  uint32_t type, count, value;
};
// Follows the offset at byte 4 to the directory: a 16-bit entry count, then entries of 12 bytes
// each.
std::map<uint32_t, TiffEntry> TiffDirectory(const std::vector<uint8_t>& f, uint32_t* at = nullptr) {
  std::map<uint32_t, TiffEntry> d;
  const uint32_t ifd = U32(f, 4);
  if (at) *at = ifd;
  const uint32_t n = U16(f, ifd);
  for (uint32_t i = 0; i < n; ++i) {
    const size_t e = ifd + 2 + 12 * i;
    const uint32_t type = U16(f, e + 2), count = U32(f, e + 4);
    // A single 16-bit value (type 3) fills just the first half of the four-byte field, so only
    // that half is read. Otherwise the field holds a 32-bit value or an offset.
    d[U16(f, e)] = {type, count, type == 3 && count == 1 ? U16(f, e + 8) : U32(f, e + 8)};
  }
  return d;
}

// Makes neighbouring pixels differ, so that a shifted row or column shows. At 24 bits, x = 1 and y
// = 0 give 40 * 0x010203 = 0x285078; at lower depths the palette index is x + 3y, wrapped at the
// number of colours.
PixelBuffer Pattern(int w, int h, int bits) {
  PixelBuffer b = PixelBuffer::Make(w, h, bits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.Set(x, y, bits == 24 ? static_cast<uint32_t>(x * 40 + y * 7) * 0x010203u & 0xFFFFFF
                             : static_cast<uint32_t>(x + 3 * y) % (1u << bits));
  return b;
}

// Lets a test use an external program where it is installed and go on without it elsewhere.
bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(TiffWriter, LayoutsOfEachDepth) {
  // The last three numbers are the offset of the pixel data, its length and the offset of the
  // directory. In the last three cases the directory follows the pixels directly: 40 + 30 = 70,
  // 1570 + 8 = 1578 and 130 + 8 = 138.
  struct Case {
    int w, h, bits;
    uint32_t strip, stripBytes, ifd;
  } cases[] = {
      {10, 3, 1, 8, 6, 40},           // rows of 2 bytes, IFD after 8 + 6 + 8 + 8 + 10
      {5, 2, 24, 40, 30, 70},         // BitsPerSample at 24
      {4, 2, 8, 1570, 8, 1578},       // colour map of 3 x 512 bytes at 8
      {7, 2, 4, 8 + 96 + 26, 8, 138},  // all 7 columns kept: 4 bytes a row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const PixelBuffer img = Pattern(c.w, c.h, c.bits);
    const std::vector<uint8_t> f = EncodeTiff(img, 300);
    uint32_t ifdAt = 0;
    // Looking up an absent tag in this map adds an entry of zeros, so a missing size or strip tag
    // fails its comparison below.
    auto d = TiffDirectory(f, &ifdAt);
    EXPECT_EQ(ifdAt, c.ifd);
    EXPECT_EQ(d[256].value, static_cast<uint32_t>(c.w));
    EXPECT_EQ(d[257].value, static_cast<uint32_t>(c.h));
    // Tags 273 and 279 hold the offset and the byte count of the strip.
    EXPECT_EQ(d[273].value, c.strip);
    EXPECT_EQ(d[279].value, c.stripBytes);
    EXPECT_EQ(d.count(320), c.bits == 4 || c.bits == 8 ? 1u : 0u);  // no colour map for bilevel
    if (c.bits == 24) {
      EXPECT_EQ(d[258].value, 24u);
    }
    // The rendering's resolution, not a fixed one.
    EXPECT_EQ(U32(f, d[282].value), 300u);
    EXPECT_EQ(U32(f, d[282].value + 4), 1u);
    // Pixels as in the image.
    const int rowBytes = img.RowBytes();
    for (int y = 0; y < c.h; ++y)
      EXPECT_EQ(std::memcmp(&f[c.strip + y * rowBytes], &img.Pixels[y * img.Stride], rowBytes), 0);
    if (HaveTool("tiffinfo")) {
      const std::string path = testing::TempDir() + "/t" + std::to_string(c.bits) + ".tif";
      std::string why;
      ASSERT_TRUE(WriteFileBytes(path, f, why)) << why;
      // With -c, grep prints a count even when nothing matches, so there is a line to read and a
      // good file gives 0.
      const std::string cmd = "tiffinfo " + path + " 2>&1 | grep -ci -e warning -e error";
      FILE* p = popen(cmd.c_str(), "r");
      char buf[16] = {};
      ASSERT_NE(p, nullptr);
      ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
      pclose(p);
      EXPECT_EQ(std::atoi(buf), 0) << path;
    }
  }
  // An image without pixels gives no bytes at all, not a file with an empty strip.
  EXPECT_TRUE(EncodeTiff(PixelBuffer{}, 96).empty());
}

TEST(PictureWriters, BmpAndGifHeaders) {
  // Two rows of three colours, so pixel (2, 1) is the sixth entry, green.
  const std::vector<uint32_t> rgb = {0xFFFFFF, 0xFF0000, 0x0000FF, 0x000000, 0xFFFFFF, 0x00FF00};
  const PixelBuffer colour = ReduceToPalette(rgb, 3, 2, 4);
  EXPECT_EQ(colour.Rgb(1, 0), 0xFF0000u);
  EXPECT_EQ(colour.Rgb(2, 1), 0x00FF00u);
  const PixelBuffer mono = ReduceToPalette(rgb, 3, 2, 1);
  EXPECT_EQ(mono.Rgb(0, 0), 0xFFFFFFu);
  // With two colours left, red falls to black and not to white.
  EXPECT_EQ(mono.Rgb(1, 0), 0x000000u);
  for (const PixelBuffer* b : {&colour, &mono}) {
    const std::vector<uint8_t> f = EncodeBmp(*b, 96);
    ASSERT_GT(f.size(), 54u);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(U16(f, 28), static_cast<uint32_t>(b->Bits));
    EXPECT_EQ(U32(f, 2), f.size());
    // The pixels start after 54 bytes of headers and 4 bytes for each colour: 54 + 64 = 118 at 4
    // bits and 54 + 8 = 62 at 1 bit.
    EXPECT_EQ(U32(f, 10), 54u + 4u * (1u << b->Bits));
  }
  std::vector<uint8_t> gif;
  std::string why;
  ASSERT_TRUE(EncodeGif(colour, gif, why)) << why;
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 3), "GIF");
  EXPECT_EQ(U16(gif, 6), 123u);  // the logical screen is at least 123 wide
  // An empty picture must be refused with a reason. The GIF encoder returns a flag, where the TIFF
  // encoder returns no bytes.
  EXPECT_FALSE(EncodeGif(PixelBuffer{}, gif, why));
  EXPECT_FALSE(why.empty());
}

TEST(PlotOutput, FormatByRealExtension) {
  const std::pair<const char*, PictureFormat> cases[] = {
      {"a.jpg", PictureFormat::Jpeg}, {"a.JPEG", PictureFormat::Jpeg}, {"a.gif", PictureFormat::Gif},
      {"a.PNG", PictureFormat::Png},  {"a.tif", PictureFormat::Tiff},  {"a.tiff", PictureFormat::Tiff},
      {"a.bmp", PictureFormat::Bmp},  {"a.emf", PictureFormat::Emf},   {"a.wmf", PictureFormat::Wmf},
      {"a.svg", PictureFormat::Svg},  {"a.pdf", PictureFormat::Pdf},   {"a.txt", PictureFormat::Unknown},
      {"dir.png/a", PictureFormat::Unknown}};
  // The extension counts in either case, and a dot in a folder name does not: "dir.png/a" has no
  // extension.
  for (const auto& [path, f] : cases) EXPECT_EQ(PictureFormatFromPath(path), f) << path;
  // Setting 0 depends on the second argument, giving 600 or 300.
  EXPECT_EQ(ResolutionDpi(0, true), 600);
  EXPECT_EQ(ResolutionDpi(0, false), 300);
  EXPECT_EQ(ResolutionDpi(1, false), 0);
  EXPECT_EQ(ResolutionDpi(4, false), 1200);
  EXPECT_DOUBLE_EQ(OutputPlotScale(1, false, 96), 1.0);
  // Setting 2 means 300 dpi here: 300 / 96 = 3.125.
  EXPECT_DOUBLE_EQ(OutputPlotScale(2, false, 96), 3.125);
  EXPECT_EQ(PlotMetafileComment("0.1.0", "/d/x.zor", "13.12.2026 08:00", "ann"), "ZOR|V0.1.0|/d/x.zor|13.12.2026 08:00|ann|");
  // A version of 30 characters is cut to 15: 5 characters before it, 15 nines and the bar make the
  // 21 compared.
  EXPECT_EQ(PlotMetafileComment(std::string(30, '9'), "d", "t", "u").substr(0, 21), "ZOR|V" + std::string(15, '9') + "|");
}

// A plot area of 600 x 400 with one curve, one text and one line, the kinds of item that scaling
// has to move. The numbers in the tests below rest on these positions.
PlotTab SampleTab() {
  PlotTab t;
  // Vertical positions grow downwards, so the origin V0 is larger than the top VMax.
  t.H0 = 100, t.HMax = 700, t.V0 = 500, t.VMax = 100;
  t.Settings.PlotClipRect = {100, 100, 700, 500};
  t.Settings.AxisSizeNo = {10, 10, 10, 10};
  t.Settings.MajorTickSize = 5;
  PlotCurve c;
  c.NPts = 2;
  c.X = {0, 10};
  c.Y = {0, 10};
  c.MinV = {0, 0};
  c.MaxV = {10, 10};
  c.Style = {3, 3};
  c.PlotDigits = {3, 3};
  c.LineNo = 1;
  c.SymbolShowEvery = 1;
  t.Curves.push_back(c);
  PlotText text;
  text.theText = "label";
  text.theRect = {50, 60, 90, 75};  // sticks out to the left
  text.SizeNo = 10;
  t.Texts.push_back(text);
  PlotObject line;
  line.ObjectType = static_cast<uint8_t>(PlotObjectKind::PolyLine);
  line.theRect = {200, 200, 300, 300};
  line.NPts = 2;
  line.Points.assign(kPolylinePointBytes, 0);
  const int32_t pts[4] = {200, 200, 300, 300};
  // The object keeps its points as raw bytes, x and y as 32-bit integers in turn, hence the copy.
  std::memcpy(line.Points.data(), pts, sizeof pts);
  t.Objects.push_back(line);
  return t;
}

TEST(PlotOutput, PictureSizeIsBounded) {
  // The limit concerns the product: 10000 x 10000 and 1 x 100000000 both reach 100 million pixels
  // and pass, and one more column is refused.
  EXPECT_EQ(PlotPictureSizeProblem(10000, 10000), "");
  EXPECT_EQ(PlotPictureSizeProblem(1, 100000000), "");
  EXPECT_NE(PlotPictureSizeProblem(10001, 10000), "");
  EXPECT_NE(PlotPictureSizeProblem(0, 10), "");
  // The product, 2 to the power 80, does not fit into 64 bits, so this also covers a check that
  // multiplies carelessly.
  EXPECT_NE(PlotPictureSizeProblem(1LL << 40, 1LL << 40), "");
  // A text item far from the plot, as a damaged document holds it.
  PlotTab t = SampleTab();
  t.Texts[0].theRect = {20000, 15000, 20040, 15015};
  ScaledPlotTab scaled(t, 300.0 / 96.0);
  // The text alone lies at 20000 * 3.125 = 62500 after scaling.
  EXPECT_GT(scaled.Width(), 60000);
  EXPECT_NE(scaled.SizeProblem().find("the picture would be " + std::to_string(scaled.Width()) + " x "),
            std::string::npos)
      << scaled.SizeProblem();
  PlotTab fine = SampleTab();
  // At 1200 dpi the factor is 12.5 and the plot area 7500 x 5000, or 37.5 million pixels, well
  // within the limit.
  EXPECT_EQ(ScaledPlotTab(fine, 1200.0 / 96.0).SizeProblem(), "");
}

TEST(PlotOutput, ScalingCoversThePlotAndRestoresEveryPosition) {
  PlotTab t = SampleTab();
  const PlotTab before = t;
  {
    // Changes the tab itself for as long as it lives. The block ends before the last checks so
    // that they see the restored positions.
    ScaledPlotTab scaled(t, 300.0 / 96.0);
    // 600 x 400 at 300 dpi is 1875 x 1250, with at least 40 pixels round it.
    EXPECT_EQ(t.HMax - t.H0, 1875);
    EXPECT_EQ(t.V0 - t.VMax, 1250);
    EXPECT_GE(t.H0, 40 + 40);
    EXPECT_GE(scaled.Width() - t.HMax, 40);
    EXPECT_GE(t.VMax, 40);
    EXPECT_GE(t.Texts[0].theRect.Top, 40);
    EXPECT_GE(scaled.Height() - t.V0, 40);
    EXPECT_GE(t.Texts[0].theRect.Left, 40);  // the text on the left is inside
    EXPECT_EQ(t.Texts[0].theRect.Right, 999);
    int32_t x0;
    std::memcpy(&x0, t.Objects[0].Points.data(), 4);
    // The raw points must move together with the object's rectangle, or the line would leave its
    // frame.
    EXPECT_EQ(x0, t.Objects[0].theRect.Left);
    RecordingCanvas rc;
    PlotDrawOptions o;
    o.Context.PlotScale = scaled.Scale();
    o.Context.Exporting = true;
    DrawPlot(t, rc, o);
    // Draws the scaled tab and checks that every drawn point lies within the picture, give or take
    // 2 pixels for rounding.
    for (const auto& it : rc.items)
      for (const CanvasPoint& p : it.pts) {
        // The third point of a rounded rectangle is a corner size and no position, and a clip
        // draws nothing itself.
        if (it.op == RecordingCanvas::Op::Clip || it.op == RecordingCanvas::Op::RoundRect) continue;
        EXPECT_TRUE(p.x >= -2 && p.x <= scaled.Width() + 2 && p.y >= -2 && p.y <= scaled.Height() + 2)
            << static_cast<int>(it.op) << " " << p.x << "," << p.y;
      }
  }
  EXPECT_EQ(t.H0, before.H0);
  EXPECT_EQ(t.V0, before.V0);
  EXPECT_EQ(t.Settings.PlotClipRect, before.Settings.PlotClipRect);
  EXPECT_EQ(t.Texts[0].theRect, before.Texts[0].theRect);
  EXPECT_EQ(t.Objects[0].theRect, before.Objects[0].theRect);
  EXPECT_EQ(t.Objects[0].Points, before.Objects[0].Points);
}

// Records what the export asks for instead of drawing.
class FakePictures : public PlotPictureService {
 public:
  bool WritePicture(PlotTab& tab, const PictureRequest& r, std::string& reason) override {
    requests.push_back(r);
    // Both sample tabs have the same content, so the tests tell them apart by address. The
    // addresses hold as long as the tab list does not change.
    tabs.push_back(&tab);
    resolutionSeen = FormatInfo().PlotCopyRes;
    if (fail) reason = "disk full";
    return !fail;
  }
  std::vector<PictureRequest> requests;
  std::vector<PlotTab*> tabs;
  int resolutionSeen = -1;
  bool fail = false;
};

class ExportPlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EngineSetup s;
    s.Hosts.Warnings = &warnings;
    // The engine comes first; the fake service and the two tabs are then put in place, numbered 1
    // and 2 because the list was emptied.
    StartEngine(s);
    InstallPlotPictureService(&pictures);
    Plots().DisposeAll();
    Plots().Tabs.push_back(SampleTab());
    Plots().Tabs.push_back(SampleTab());
    ExportPlotList.clear();
  }
  void TearDown() override {
    // The service is a member of the fixture and must be uninstalled before the fixture is
    // destroyed.
    InstallPlotPictureService(nullptr);
    Plots().DisposeAll();
    ExportPlotList.clear();
    ClearError();
  }
  CollectingWarningHost warnings;
  FakePictures pictures;
};

TEST_F(ExportPlotTest, ItemsChooseTabFormatAndResolution) {
  FormatInfo().PlotCopyRes = 2;
  // The first three items are good: name and plot may be parted by a space or a comma, and a plot
  // is named by number or caption. 'plot 2' finds the second tab despite its lower case, although
  // SampleTab sets no caption.
  ExportPlotList = {"'out/p.jpg' 'plot 2' /R=4", "'a.PNG' 1", "'b.emf','Plot 1'", "'c.tif' 3", "'d.gif' 'Nope'",
                    "'e.xyz' 2"};
  ExportPlotDirective();
  ASSERT_EQ(pictures.requests.size(), 3u);
  // Written at the path judged: the name taken from the working folder.
  EXPECT_EQ(pictures.requests[0].Path, (std::filesystem::weakly_canonical(CurrentFolder()) / "out/p.jpg").string());
  EXPECT_EQ(pictures.requests[0].Format, PictureFormat::Jpeg);
  EXPECT_EQ(pictures.requests[0].Resolution, 4);
  EXPECT_EQ(pictures.requests[0].JpegQuality, 90);
  EXPECT_EQ(pictures.tabs[0], &Plots().Tabs[1]);
  EXPECT_EQ(pictures.requests[1].Format, PictureFormat::Png);
  // Without /R the item takes the resolution set in the options, here 2. The /R=4 of the first
  // item must not carry over to it.
  EXPECT_EQ(pictures.requests[1].Resolution, 2);
  EXPECT_EQ(pictures.requests[2].Format, PictureFormat::Emf);
  EXPECT_EQ(pictures.tabs[2], &Plots().Tabs[0]);
  // An item's own resolution must not remain in the options afterwards.
  EXPECT_EQ(FormatInfo().PlotCopyRes, 2);
  // Tab 3 of two, an unknown caption and an unknown extension: warned, nothing written.
  ASSERT_EQ(warnings.items.size(), 3u);
  EXPECT_NE(warnings.items[0].find("c.tif"), std::string::npos);
  EXPECT_NE(warnings.items[1].find("d.gif"), std::string::npos);
  EXPECT_NE(warnings.items[2].find("e.xyz"), std::string::npos);
  // Unusable items end in warnings and set no error, unlike the invalid file name in the next
  // test.
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(ExportPlotTest, FailuresAreReportedNotSilent) {
  pictures.fail = true;
  ExportPlotList = {"'p.png' 1"};
  ExportPlotDirective();
  ASSERT_EQ(warnings.items.size(), 1u);
  // The reason given by the picture service must reach the user's warning.
  EXPECT_NE(warnings.items[0].find("disk full"), std::string::npos);
  // A file part that is no quoted name and no string variable stops the directive.
  warnings.items.clear();
  pictures.requests.clear();
  pictures.fail = false;
  ExportPlotList = {"x 1", "'q.png' 1"};
  ExportPlotDirective();
  EXPECT_EQ(ErrorState, kMsgInvalidFileName);
  EXPECT_EQ(LoadMessage(ErrorState), "x is not a valid filename.  The $Export directive has been aborted.");
  // The second item is valid by itself, so its absence shows that the whole directive stops and
  // does not just skip the bad item.
  EXPECT_TRUE(pictures.requests.empty());
}

TEST_F(ExportPlotTest, PicturesGoBesideTheDocumentOrNowhere) {
  namespace fs = std::filesystem;
  // The process number keeps test runs side by side out of each other's folders.
  const fs::path dir = fs::temp_directory_path() / ("zor_exportplot_" + std::to_string(::getpid()));
  fs::create_directories(dir / "doc" / "pics");
  HeadlessAlertHost alerts;
  // Answers no when asked about a folder. Permissions given earlier are forgotten as well, or the
  // question might not come up.
  alerts.write_answer = kModalNo;
  InstallAlertHost(&alerts);
  ForgetAllowedWriteFolders();
  OpenDocument().FileName = (dir / "doc" / "d.zor").string();
  const std::string beside = (dir / "doc" / "pics" / "p.png").string();
  // As text this path begins with the document's folder, but the ".." leads out of it. The check
  // has to judge the resolved place.
  const std::string out = (dir / "doc" / ".." / "p.png").string();
  ExportPlotList = {"'" + beside + "' 1", "'" + out + "' 1"};
  ExportPlotDirective();
  ASSERT_EQ(pictures.requests.size(), 1u);
  EXPECT_EQ(pictures.requests[0].Path, beside);
  EXPECT_EQ(ErrorState, kMsgStoredText);
  // The question must name the resolved folder. The space after it rules out a match with a longer
  // path such as the doc folder.
  EXPECT_NE(alerts.last_write_question.find("Allow writing into " + dir.string() + " "), std::string::npos)
      << alerts.last_write_question;
  InstallAlertHost(nullptr);
  OpenDocument().FileName.clear();
  fs::remove_all(dir);
}

TEST(Thumbnails, GridFitDecodeAndResample) {
  // 600 / 250 leaves room for 2 columns, and 7 pictures then need 4 rows. There is at least one
  // column, and never more columns than pictures.
  EXPECT_EQ(ThumbnailColumns(600, 250, 7), 2);
  EXPECT_EQ(ThumbnailRows(7, 2), 4);
  EXPECT_EQ(ThumbnailColumns(100, 250, 7), 1);
  EXPECT_EQ(ThumbnailColumns(5000, 250, 3), 3);
  // Decoding may shrink by 2 and still fill the box; by 4, the height of 800 would drop to 200,
  // below 248. For 4000 the answer stays at 8.
  EXPECT_EQ(ThumbnailDecodeDenominator(1000, 800, 248, 248), 2);
  EXPECT_EQ(ThumbnailDecodeDenominator(200, 200, 248, 248), 1);
  EXPECT_EQ(ThumbnailDecodeDenominator(4000, 4000, 248, 248), 8);
  const CanvasRect fit = FitRectToBox({0, 0, 248, 248}, 500, 400);
  // The wider side sets the scale: 248 * 400 / 500 = 198.4, cut to 198. The 50 pixels left over
  // put 25 above the picture.
  EXPECT_EQ(fit, (CanvasRect{0, 0, 248, 198}));
  EXPECT_EQ((248 - fit.bottom) / 2, 25);
  EXPECT_EQ(FitRectToBox({0, 0, 248, 248}, 400, 500), (CanvasRect{0, 0, 198, 248}));
  // A picture smaller than the box is not enlarged, and one of no width keeps its height without a
  // division by zero.
  EXPECT_EQ(FitRectToBox({0, 0, 248, 248}, 100, 50), (CanvasRect{0, 0, 100, 50}));
  EXPECT_EQ(FitRectToBox({0, 0, 248, 248}, 0, 50), (CanvasRect{0, 0, 0, 50}));
  // One pixel stretches without a division by zero.
  PixelBuffer one = PixelBuffer::Make(1, 1, 24);
  one.Set(0, 0, 0x336699);
  const PixelBuffer big = ResampleBilinear(one, 5, 4);
  EXPECT_EQ(big.Rgb(4, 3), 0x336699u);
  // A two-pixel ramp interpolates.
  PixelBuffer ramp = PixelBuffer::Make(2, 1, 24);
  ramp.Set(0, 0, 0x000000);
  ramp.Set(1, 0, 0xC8C8C8);
  const PixelBuffer r = ResampleBilinear(ramp, 4, 1);
  EXPECT_EQ(r.Rgb(0, 0), 0u);
  // Halfway between 0 and 0xC8, which is 200, lies 100, or 0x64.
  EXPECT_EQ(r.Rgb(2, 0), 0x646464u);
  EXPECT_EQ(ThumbnailNumberText(3), " Plot No: 3");
  EXPECT_EQ(ThumbnailInfoText("Plot 3", "hot"), " Plot 3: hot");
}

TEST(PlotPrint, ScaleCapCentringAndDescription) {
  PrintPage page;
  page.Width = 2550, page.Height = 3300, page.PixelsPerInch = 300;
  page.LeftMargin = 150, page.RightMargin = 150, page.LineHeight = 50;
  PlotTab t = SampleTab();
  t.Settings.PlotClipRect = {100, 100, 580, 400};
  // The sample text begins at 50, left of the clip rectangle, and would widen the extent before
  // the part of the test that means to do so.
  t.Texts.clear();
  t.Objects.clear();
  const CanvasRect e = PrintExtent(t, 1920, 1080);
  const double s = PlotPrintScale(e, page, 96);
  // 480 pixels at 96 dpi are 5 inches, and 0.95 of that is 4.75. At 300 pixels an inch the plot is
  // 1425 wide.
  EXPECT_NEAR(480 * s / 300, 4.75, 1e-9);  // 0.95 of its size at 96 dpi
  const int w = static_cast<int>(std::lround(480 * s));
  const int left = PlotPrintLeft(page, 150 + 75, w);
  // The middle is expected at 1275 + 112 - 37 = 1350; the tolerance of 2 takes up rounding.
  EXPECT_NEAR(left + w / 2.0, page.Width / 2.0 + 112 - 37, 2);
  // A text sticking out to the left widens the extent.
  PlotText text;
  text.theRect = {20, 120, 60, 140};
  t.Texts.push_back(text);
  EXPECT_EQ(PrintExtent(t, 1920, 1080).left, 20);
  // Four long sentences, no line breaks: at most three lines.
  std::string d;
  for (int i = 0; i < 4; ++i) d += "This sentence describes the plot at some length so that it is long. ";
  // Counts 20 units a character. The four sentences have 272 characters, so 5440 units, more than
  // two lines of 2100 or of 2550 can hold.
  auto measure = [](const std::string& s) { return static_cast<int>(s.size()) * 20; };
  const auto lines = DescriptionPrintLines(d, 2100, 2550, measure);
  EXPECT_LE(lines.size(), 3u);
  std::string joined;
  for (const auto& l : lines) joined += l;
  EXPECT_NE(joined.find("long."), std::string::npos);
  EXPECT_EQ(DescriptionPrintLines("short", 2100, 2550, measure), std::vector<std::string>{"short"});
  // A line break in the text is kept, and neither of its two characters may remain in the line.
  EXPECT_EQ(DescriptionPrintLines("one\r\ntwo", 2100, 2550, measure).front(), "one");
}

}  // namespace
}  // namespace zor
