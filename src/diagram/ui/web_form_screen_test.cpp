// The web-form description through the installed writer with the main
// Diagram window present: every picture written for a slanted line, a
// circle, a polyline and a picture object reads back as a GIF of the
// object's size with a transparent background, and the SCREEN line holds the
// window's client size.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/child_windows.h"
#include "core/host.h"
#include "core/window_slots.h"
#include "diagram/diagram_model.h"
#include "diagram/ui/diagram_export.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/web_form.h"
#include "documents/distributable.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

SmallRect R(int l, int t, int r, int b) {
  return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

// A placeable Windows metafile 200 x 100 units holding one blue ellipse in
// its right half (the rest stays undrawn).
std::vector<uint8_t> EllipseMetafile() {
  std::vector<uint8_t> records;
  auto word = [&records](int v) {
    records.push_back(static_cast<uint8_t>(v & 0xFF));
    records.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  // Appends one metafile record. Its size counts 16-bit words: two for the size itself, one for
  // the function and one for each parameter, so the ellipse with four parameters is 7 words long.
  auto record = [&](int function, std::initializer_list<int> params) {
    const int size = 3 + static_cast<int>(params.size());
    word(size & 0xFFFF), word(size >> 16), word(function);
    for (int p : params) word(p);
  };
  record(0x020B, {0, 0});                 // window origin
  // Metafile parameters are stored in reverse order, so height comes before width here, and the
  // ellipse below reads bottom, right, top, left: it spans 110 to 190 across and 10 to 90 down.
  record(0x020C, {100, 200});             // window extent
  record(0x02FC, {0, 0x0000, 0x00FF, 0});  // blue brush
  record(0x012D, {0});
  record(0x0418, {90, 190, 10, 110});     // ellipse
  record(0x0000, {});
  std::vector<uint8_t> out;
  auto put = [&out](int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  const int header[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 200, 100, 96, 0, 0};
  int sum = 0;
  // The placeable header ends with a checksum, the XOR of its ten preceding words.
  for (int v : header) put(v), sum ^= v;
  put(sum);
  // The file size is also in words: 9 for the standard header plus the records. The six records
  // take 5 + 5 + 7 + 4 + 7 + 3 = 31, which makes 40.
  const int words = static_cast<int>(9 + records.size() / 2);
  for (int v : {1, 9, 0x0300, words & 0xFFFF, words >> 16, 1, 8, 0, 0}) put(v);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

DiagramObject Obj(PlotObjectKind kind, SmallRect r) {
  DiagramObject o;
  o.Rec.ObjectType = static_cast<uint8_t>(kind);
  o.Rec.theRect = r;
  o.Rec.LineNo = 2;
  o.Rec.LineColor = 0x0000FF;
  o.Rec.FillColor = 0x00FF00;
  return o;
}

class WebFormScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(900, 620);
    frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
    frame->show();
    // The process id keeps test processes running side by side out of each other's directories.
    dir = fs::temp_directory_path() / ("zor_web_form_gui_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // The slot is emptied before the frame goes, so it is not left pointing at a destroyed window.
    // The diagram and the program state outlast a test and are reset for the next one.
    frame->Children().SetForm(kSlotDiagram, nullptr);
    frame.reset();
    ResetDiagram(TheDiagram());
    // The alert host is a member of this fixture and must be uninstalled before it is destroyed.
    InstallAlertHost(nullptr);
    ResetProgramState();
    fs::remove_all(dir);
  }
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
  fs::path dir;
};

TEST_F(WebFormScreenTest, PicturesReadBackWithTheObjectsSizeAndATransparentBackground) {
  DiagramModel& m = TheDiagram();
  // The line runs from the bottom left to the top right, so its stored top, 80, is greater than
  // its bottom, 20. The description checked at the end must still give the upper left corner, 10
  // and 20.
  m.ObjectList.push_back(Obj(PlotObjectKind::Line, R(10, 80, 110, 20)));  // slanted
  m.ObjectList.push_back(Obj(PlotObjectKind::Circle, R(150, 20, 210, 60)));
  DiagramObject poly = Obj(PlotObjectKind::PolyLine, R(230, 20, 290, 60));
  poly.Rec.NPts = 3;
  poly.Rec.Points.assign(kPolylinePointBytes, 0);
  // Three points as x, y pairs: (0, 0), (60, 40) and (0, 40). The loop below stores each number as
  // four bytes, lowest first, so 60 becomes 3C 00 00 00.
  const int pts[] = {0, 0, 60, 40, 0, 40};
  for (size_t i = 0; i < 6; ++i)
    for (size_t b = 0; b < 4; ++b) poly.Rec.Points[4 * i + b] = static_cast<uint8_t>(pts[i] >> (8 * b));
  m.ObjectList.push_back(poly);
  DiagramObject pic = Obj(PlotObjectKind::Meta, R(300, 20, 500, 120));
  pic.Rec.Picture = EllipseMetafile();
  m.ObjectList.push_back(pic);

  ASSERT_TRUE(WebForms().Offered());
  DistributableSettings s = DefaultDistributableSettings();
  const std::string program = (dir / "Cycle").string();
  ASSERT_TRUE(WebForms().Write(program, s));
  EXPECT_EQ(alerts.count, 0);
  for (int n = 1; n <= 4; ++n) {
    const fs::path gif = dir / "IMGS" / ("IMG" + std::to_string(n) + ".gif");
    QImageReader reader(QString::fromStdString(gif.string()));
    EXPECT_EQ(reader.format(), "gif") << n;
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << n;
    // Picture numbers start at 1 and follow the order of ObjectList, hence the index n - 1.
    const ObjectPictureSize size = ObjectPictureSizeOf(m.ObjectList[static_cast<size_t>(n - 1)].Rec);
    EXPECT_EQ(img.size(), QSize(size.width, size.height)) << n;
    EXPECT_TRUE(img.hasAlphaChannel()) << n;
    int clear = 0, ink = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) (qAlpha(img.pixel(x, y)) == 0 ? clear : ink) += 1;
    // The limits are loose on purpose, as exact pixel counts depend on how the shapes are drawn.
    EXPECT_GT(clear, img.width()) << n;  // background left transparent
    EXPECT_GT(ink, img.width() / 2) << n;  // and the object drawn
    if (n == 2) {  // the circle's whole outline lies inside its picture
      bool top = false, bottom = false;
      // Seven columns around the middle are searched, since the outline touches the first and last
      // rows only near the centre.
      for (int x = img.width() / 2 - 3; x <= img.width() / 2 + 3; ++x) {
        top = top || qAlpha(img.pixel(x, 0)) != 0;
        bottom = bottom || qAlpha(img.pixel(x, img.height() - 1)) != 0;
      }
      EXPECT_TRUE(top && bottom);
    }
    // A corner away from the shape (the polyline's open top right).
    EXPECT_EQ(qAlpha(img.pixel(img.width() - 1, n == 3 ? 0 : img.height() - 1)), 0) << n;
  }
  std::ifstream in(dir / "Cycle.DLY", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const TDiagramForm* form = MainDiagramForm();
  // The expected size is read from the live form, because the layout of the frame decides it.
  const std::string screen = "SCREEN\t" + std::to_string(form->width()) + "\t" + std::to_string(form->height()) + "\r\n";
  EXPECT_NE(text.str().find(screen), std::string::npos);
  // The line and the circle must appear in list order, each with its picture's name and upper left
  // corner.
  EXPECT_NE(text.str().find("LINE\tIMG1.gif\t10\t20\r\nJPG\tIMG2.gif\t150\t20\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zor
