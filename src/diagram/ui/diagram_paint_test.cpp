// The Diagram window's drawing offscreen: background and pictures (mirrored,
// turned), rich text, text items, scrolling, the grid, picture files at
// three times screen resolution and printing to PDF. Screenshots are saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <optional>

#include "app/child_windows.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/options.h"
#include "core/ui/screenshot.h"
#include "diagram/buttons.h"
#include "diagram/diagram_model.h"
#include "diagram/movies.h"
#include "diagram/ui/diagram_animation_bar.h"
#include "diagram/ui/diagram_export.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_output.h"
#include "diagram/ui/diagram_paint.h"
#include "diagram/ui/diagram_run.h"
#include "documents/doc_io.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "reports/print/line_printer.h"
#include "reports/print/ui/print_surfaces.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

// A Windows metafile 200 x 100 units: red over all of it, a blue ellipse in
// its right half; placeable (with its 22-byte header) or plain.
std::vector<uint8_t> SampleMetafile(bool placeable) {
  // Collects the drawing records first, because the file header written before them needs their
  // total length.
  std::vector<uint8_t> records;
  // Metafiles are made of 16-bit little-endian words, so the low byte goes out first: 200 becomes
  // C8 00.
  auto word = [&records](int v) {
    records.push_back(static_cast<uint8_t>(v & 0xFF));
    records.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  // A record's size counts 16-bit words, not bytes, and includes itself (two words) and the
  // function number (one). Four parameters therefore give 3 + 4 = 7 words, or 14 bytes.
  auto record = [&](int function, std::initializer_list<int> params) {
    const int size = 3 + static_cast<int>(params.size());
    word(size & 0xFFFF), word(size >> 16), word(function);
    for (int p : params) word(p);
  };
  record(0x020B, {0, 0});
  record(0x020C, {100, 200});
  // The colour takes two words: red is the low byte of the first, blue the low byte of the second.
  // Created objects are numbered from 0 in order of creation, and the select records below refer
  // to those numbers, so moving a create record changes what they select.
  record(0x02FC, {0, 0x00FF, 0x0000, 0});
  record(0x012D, {0});
  record(0x02FA, {5, 0, 0, 0, 0});
  record(0x012D, {1});
  // Rectangle parameters are stored last to first: bottom 100, right 200, top 0, left 0. The
  // ellipse below reads the same way as x 110 to 190 and y 10 to 90, which keeps it inside the
  // right half.
  record(0x041B, {100, 200, 0, 0});
  record(0x02FC, {0, 0x0000, 0x00FF, 0});
  record(0x012D, {2});
  record(0x0418, {90, 190, 10, 110});
  record(0x0000, {});
  std::vector<uint8_t> out;
  auto put = [&out](int v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  if (placeable) {
    const int header[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 200, 100, 96, 0, 0};
    // The checksum of the placeable header is the exclusive or of its ten words, here 0x57DD. With
    // the checksum the header has eleven words, the 22 bytes put before the plain metafile.
    int sum = 0;
    for (int v : header) put(v), sum ^= v;
    put(sum);
  }
  // The length in words covers the 9-word header as well: the records above come to 61 words, so
  // this is 70. Adding or changing a record keeps it right, but the longest-record entry, 8 words
  // for the record with five parameters, is a fixed number in the header below.
  const int words = static_cast<int>(9 + records.size() / 2);
  for (int v : {1, 9, 0x0300, words & 0xFFFF, words >> 16, 3, 8, 0, 0}) put(v);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}

// Narrows to the 16-bit fields of SmallRect without a range check, so coordinates have to stay
// within -32768 to 32767.
SmallRect R(int l, int t, int r, int b) {
  return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

// The rectangle has the metafile's own 200 x 100 size, so one metafile unit is one Diagram pixel
// and the tests can work out which colour lies under a probed point.
DiagramObject Picture(int l, int t, bool flipHoriz) {
  DiagramObject o;
  o.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Meta);
  o.Rec.theRect = R(l, t, l + 200, t + 100);
  o.Rec.FlipHoriz = flipHoriz;
  o.Rec.Picture = SampleMetafile(true);
  return o;
}

// Only the left and top edges are known here. The right and bottom hold kUnmeasuredEdge until a
// drawing of the Diagram measures the text and fills them in.
DiagramTextRec Text(const std::string& s, int l, int t) {
  DiagramTextRec x;
  x.theText = s;
  x.theRect = R(l, t, kUnmeasuredEdge, kUnmeasuredEdge);
  x.SizeNo = 14;
  x.FontNo = 1;
  return x;
}

// A background 200 x 100 pixels at (10, 10), a picture as it is and one
// mirrored, a rich-text block and two text items.
void FillSample(DiagramModel& m) {
  // The background uses the plain metafile, which has no placeable header, and gives its extent in
  // the fields below. The two extents stand 2 to 1 like the metafile's 200 x 100 units, so the
  // ellipse keeps its proportions.
  DiagramPicture bg;
  bg.mm = 8;
  bg.xExt = 5080;  // 0.01 mm: 200 pixels
  bg.yExt = 2540;
  bg.Bits = SampleMetafile(false);
  m.Background = bg;
  m.DiagramOffset = {10, 10};
  m.ObjectList.push_back(Picture(250, 10, false));
  m.ObjectList.push_back(Picture(250, 130, true));
  DiagramObject rtf;
  rtf.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::RichText);
  rtf.Rec.theRect = R(10, 130, 230, 200);
  // Font size in rich text is given in half points, so fs28 is 14-point text. The red word comes
  // from entry 1 of the colour table, as entry 0 before the first semicolon is left empty.
  const std::string text =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "\\pard\\fs28 Plain {\\b bold} {\\cf1 red} x{\\super 2}\\par}";
  rtf.RichText.assign(text.begin(), text.end());
  m.ObjectList.push_back(rtf);
  m.TextList.push_back(Text("X[2] = 5", 20, 220));
  m.TextList.push_back(Text("Q_dot", 20, 260));
}

// Gives each test a started program and a shown main frame with the Diagram window in its slot.
// The Diagram, the alert host and the program state are shared by the process, so TearDown has to
// put them back before the next test.
class DiagramPaintTest : public ::testing::Test {
 protected:
  // The program is started before the frame is built, and the alert host goes into the setup so
  // that messages raised from then on land in alerts.
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(900, 620);
    frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
    frame->show();
  }
  // The order matters: the slot lets go of the Diagram window before the frame is destroyed, and
  // the alert host is uninstalled while alerts, a member of this fixture, still exists.
  void TearDown() override {
    frame->Children().SetForm(kSlotDiagram, nullptr);
    frame.reset();
    ResetDiagram(TheDiagram());
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  // Brings the window up and paints it before returning. repaint draws at once instead of queuing
  // an event, so values that drawing computes, such as the measured text rectangles, can be
  // checked right after the call.
  TDiagramForm* Shown() {
    ChildWindows().ShowChild(kSlotDiagram);
    QApplication::processEvents();
    TDiagramForm* f = MainDiagramForm();
    f->repaint();
    return f;
  }
  // Keeps the last message in last_text, where the tests look for the expected wording.
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
};

TEST_F(DiagramPaintTest, DrawsBackgroundPicturesRichTextAndTextItems) {
  FillSample(TheDiagram());
  for (bool edit : {true, false}) {
    SCOPED_TRACE(edit ? "edit" : "run");
    ShowDiagramToolBars(edit);
    TDiagramForm* f = Shown();
    const QImage shot = f->grab().toImage();
    // The background: red with the blue ellipse in its right half (probed
    // right of the edit-mode tool palette).
    EXPECT_EQ(shot.pixelColor(90, 60), QColor(Qt::red));
    // The background begins at (10, 10), so this is its point (150, 50), the centre of the
    // ellipse. The probe before it is (80, 50), left of the ellipse's edge at 110.
    EXPECT_EQ(shot.pixelColor(160, 60), QColor(Qt::blue));
    // The picture as it is, and mirrored: the ellipse on the left.
    EXPECT_EQ(shot.pixelColor(270, 60), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(400, 60), QColor(Qt::blue));
    // The mirrored picture begins at (250, 130), so this is (50, 50) in it and comes from x = 200
    // - 50 = 150 of the metafile, the ellipse's centre. The next probe, (180, 50), comes from x =
    // 20, which is red.
    EXPECT_EQ(shot.pixelColor(300, 180), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(430, 180), QColor(Qt::red));
    // Rich text: some red ink inside its block.
    bool red = false;
    // The scan needs just one clearly red pixel and leaves both loops once it has one. The
    // background ends at y = 110 and the pictures begin at x = 250, so their red cannot be
    // mistaken for the text's.
    for (int x = 10; x < 230 && !red; ++x)
      for (int y = 130; y < 200 && !red; ++y) {
        const QColor c = shot.pixelColor(x, y);
        red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
      }
    EXPECT_TRUE(red);
    // The text items are measured on their first drawing.
    EXPECT_LT(TheDiagram().TextList[0].theRect.Right, 200);
    EXPECT_GT(TheDiagram().TextList[0].theRect.Right, 40);
    EXPECT_TRUE(SaveScreenshot(f, edit ? "diagram_paint_edit_mode" : "diagram_paint_run_mode"));
  }
}

TEST_F(DiagramPaintTest, ScrollsExactlyOverABackgroundAndAZeroGridPaints) {
  DiagramPicture bg;
  bg.mm = 1;  // extents taken as they are
  bg.xExt = 1000;
  bg.yExt = 800;
  bg.Bits = SampleMetafile(false);
  TheDiagram().Background = bg;
  TheDiagram().Settings.DrawGrid = true;
  // A spacing of zero must not be used as a step or a divisor: a loop advancing by it would never
  // end. Here both directions are zero; further down one is 20 and the other still zero.
  TheDiagram().Settings.DiagramGridSpacing = {0, 0};
  ShowDiagramToolBars(true);
  TDiagramForm* f = Shown();
  QApplication::processEvents();
  f->repaint();
  QScrollBar* h = nullptr;
  QScrollBar* v = nullptr;
  // The conditional picks which of the two pointers receives the bar, so h and v end up set by
  // orientation whatever order findChildren returns.
  for (QScrollBar* b : f->findChildren<QScrollBar*>()) (b->orientation() == Qt::Horizontal ? h : v) = b;
  ASSERT_TRUE(h && v);
  ASSERT_TRUE(h->isVisible() && v->isVisible());
  // The range plus the visible part is the picture, no more.
  EXPECT_EQ(h->maximum() + h->pageStep(), 1000);
  EXPECT_EQ(v->maximum() + v->pageStep(), 800);
  // Asks for far more than the range on purpose: the offset has to stop at the maximum of both
  // bars, so that no empty area shows beyond the picture.
  f->SetScrollOffset({10000, 10000});
  EXPECT_EQ(f->ScrollOffset(), QPoint(h->maximum(), v->maximum()));
  TheDiagram().Settings.DiagramGridSpacing = {20, 0};
  f->repaint();
  EXPECT_TRUE(SaveScreenshot(f, "diagram_scrolled_with_grid"));
}

TEST_F(DiagramPaintTest, PicturesAtThreeTimesScreenResolutionByFullPath) {
  // A red box 400 x 300 is the whole drawing.
  DiagramObject box;
  box.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  box.Rec.theRect = R(50, 40, 450, 340);
  box.Rec.LineNo = 0;
  box.Rec.FillStyleNo = 1;
  // Colours hold red in the lowest byte, so this is pure red and not blue.
  box.Rec.FillColor = 0x0000FF;
  TheDiagram().ObjectList.push_back(box);
  ShowDiagramToolBars(false);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString before = QDir::currentPath();
  struct Case {
    const char* name;
    const char* format;
    bool colour, animating;
    QSize size;
  };
  // The box is 400 x 300, so three times the resolution gives 1200 x 900, while a picture for an
  // animation keeps 400 x 300. The names cover upper-case endings, the longer jpeg ending and a
  // name with no ending, which is written as JPEG under exactly that name.
  const Case cases[] = {
      {"a.jpg", "jpeg", true, false, {1200, 900}},   {"b.JPG", "jpeg", false, false, {1200, 900}},
      {"c.jpeg", "jpeg", true, true, {400, 300}},    {"d", "jpeg", true, false, {1200, 900}},
      {"e.BMP", "bmp", false, false, {1200, 900}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(c.name);
    DiagramPictureOptions o;
    o.colour = c.colour;
    o.animating = c.animating;
    ASSERT_TRUE(MakeDiagramPicture(TheDiagram(), 0, path.toStdString(), o));
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), QByteArray(c.format));
    const QImage img = reader.read();
    EXPECT_EQ(img.size(), c.size);
    // The middle lies well inside the filled box. The bounds below leave room for the small colour
    // errors of JPEG compression.
    const QColor mid = img.pixelColor(img.width() / 2, img.height() / 2);
    // Turning colour off affects the JPEG files but not the bitmap: b.JPG must come out grey, with
    // three equal channels, while e.BMP stays red.
    if (c.colour || QByteArray(c.format) == "bmp") {
      EXPECT_GT(mid.red(), 200);
      EXPECT_LT(mid.green(), 60);
    } else {
      EXPECT_EQ(mid.red(), mid.green());
      EXPECT_EQ(mid.green(), mid.blue());
    }
  }
  // Files are written by their full path, so the process's current directory must be the same
  // after the five pictures as before them.
  EXPECT_EQ(QDir::currentPath(), before);
  // Too large for memory: scale 1, then message 199 and no file.
  DiagramPictureOptions small;
  // The limit is 120,000 pixels. Scale 3 would need 1200 x 900 = 1,080,000 and even scale 2 would
  // need 480,000, so the renderer has to come down to 1, which fits exactly.
  small.maxPixels = 400 * 300;
  int scale = 0;
  EXPECT_EQ(RenderDiagramImage(TheDiagram(), 0, small, &scale).size(), QSize(400, 300));
  EXPECT_EQ(scale, 1);
  small.maxPixels = 100;
  EXPECT_FALSE(MakeDiagramPicture(TheDiagram(), 0, dir.filePath("f.jpg").toStdString(), small));
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("f.jpg")));
  EXPECT_NE(alerts.last_text.find("not enough resource memory"), std::string::npos);
}

// Whether the rectangle r of img holds a pixel that is not white or near it.
bool Inked(const QImage& img, const QRect& r, int darkerThan = 160) {
  // The area is cut to the image first, so a rectangle reaching outside is allowed and one wholly
  // outside counts as empty. The default limit of 160 passes over pale fills such as silver, whose
  // grey value is 192; callers looking for faint marks raise the limit.
  for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
      if (qGray(img.pixel(x, y)) < darkerThan) return true;
  return false;
}

TEST_F(DiagramPaintTest, PicturesAndPrintsDrawButtonsCheckBoxesRadioGroupsAndSliders) {
  DiagramModel& m = TheDiagram();
  m.TextList.push_back(Text("Controls", 20, 20));
  DiagramCheckBoxRec box;
  box.Caption = "Insulated";
  box.Checked = true;
  box.HoldLeft = 20;
  box.HoldTop = 100;
  m.CheckButtonList.push_back(box);
  DiagramRadioGroupRec group;
  group.Caption = "Fluid";
  group.Items = {"Water", "Air"};
  group.ItemIndex = 0;
  group.HoldLeft = 200;
  group.HoldTop = 100;
  group.Width = 160;
  group.Height = 80;
  group.Color = 0x0080FFFF;  // yellow
  m.RadioGroupList.push_back(group);
  DiagramTextRec input = Text("300", 20, 220);
  input.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
  // The slider belongs to the input text item and has no position of its own here. The checks
  // below look for it just under the text, from y = 240.
  input.Slider = DiagramSlider{};
  m.TextList.push_back(input);
  DiagramButtonRec calc = NewDiagramButton(TButtonType::CalcBButton, 0);
  calc.Caption = "Calculate";
  calc.HoldLeft = 400;
  calc.HoldTop = 300;
  calc.Width = 110;
  calc.Height = 30;
  SetButtonFace(calc, kFaceIcon);
  m.ButtonList.push_back(calc);
  ShowDiagramToolBars(false);
  Shown();

  // The picture reaches the lowest and rightmost control.
  int scale = 0;
  const QImage img = RenderDiagramImage(m, 0, DiagramPictureOptions{}, &scale);
  ASSERT_EQ(scale, 3);
  // The extent gives the origin of the picture, which is cropped to the drawing. The button
  // reaches 400 + 110 = 510 and 300 + 30 = 330, and the top is the first text item at 20.
  const CanvasRect e = MeasureDiagram(m, 0);
  EXPECT_EQ(e.top, 20);
  EXPECT_GE(e.bottom, 330);
  EXPECT_GE(e.right, 510);
  img.save(QString(ZOR_SCREENSHOT_DIR) + "/diagram_picture_controls.png");
  // Turns a Diagram rectangle into picture pixels: the extent's corner is subtracted, then the
  // scale of 3 applied. A top of 300 becomes (300 - 20) * 3 = 840.
  auto at = [&](int x, int y, int w, int h) { return QRect((x - e.left) * 3, (y - e.top) * 3, w * 3, h * 3); };
  EXPECT_TRUE(Inked(img, at(20, 100, 16, 20)));     // the check box's mark
  EXPECT_TRUE(Inked(img, at(40, 100, 60, 20)));     // its caption
  // The group's colour 0x0080FFFF has red 255, green 255 and blue 128, so blue needs a range with
  // both a lower and an upper bound to tell it from white and from pure yellow.
  auto yellow = [](QColor c) { return c.red() > 235 && c.green() > 235 && c.blue() > 100 && c.blue() < 150; };
  EXPECT_TRUE(yellow(img.pixelColor(at(340, 160, 1, 1).topLeft())));  // the group's colour
  EXPECT_TRUE(Inked(img, at(205, 115, 40, 60)));    // its radio buttons
  // The limit is raised to 230 because a slider may be drawn in light greys that the default would
  // miss.
  EXPECT_TRUE(Inked(img, at(20, 240, 150, 22), 230));  // the slider
  const QRect face = at(400, 300, 110, 30);
  EXPECT_EQ(img.pixelColor(face.right() - 6, face.center().y()), QColor(192, 192, 192));  // silver face
  // The limit of 100 keeps the silver face, at 192, from counting as ink, so only dark caption
  // pixels pass.
  EXPECT_TRUE(Inked(img, face.adjusted(70, 15, -40, -15), 100));  // the caption
  EXPECT_TRUE(Inked(img, QRect(face.left() + 15, face.top() + 15, 48, 48), 200));  // the icon

  // Printing draws the same at the printer's scale.
  const double k = 300.0 / 96;
  QImage page(static_cast<int>(600 * k), static_cast<int>(400 * k), QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished with the page before pixels are
    // read from it.
    QPainter p(&page);
    // PaintDiagram draws in Diagram coordinates, so the caller scales the painter. outputScale
    // below carries the same factor for fonts and pens, and the two must agree.
    p.scale(k, k);
    DiagramPaintOptions o;
    o.editMode = false;
    o.printing = true;
    // The target is an image, but raster is off so that the drawing takes the printer's path.
    o.raster = false;
    o.outputScale = k;
    PaintDiagram(p, m, 0, o);
  }
  // Unlike the picture, the page is not cropped to the drawing, so no corner is subtracted: (20,
  // 240) becomes (62, 750).
  auto on = [k](int x, int y, int w, int h) {
    return QRect(static_cast<int>(x * k), static_cast<int>(y * k), static_cast<int>(w * k), static_cast<int>(h * k));
  };
  EXPECT_TRUE(Inked(page, on(20, 100, 16, 20)));
  EXPECT_TRUE(yellow(page.pixelColor(on(340, 160, 1, 1).topLeft())));
  EXPECT_TRUE(Inked(page, on(20, 240, 150, 22), 230));
  const QRect printed = on(400, 300, 110, 30);
  EXPECT_EQ(page.pixelColor(printed.right() - 8, printed.center().y()), QColor(192, 192, 192));
  // The caption is of the button's size, not a glyph filling the face.
  EXPECT_TRUE(Inked(page, printed.adjusted(printed.width() / 3, printed.height() / 3, -printed.width() / 4, -printed.height() / 3), 100));
  // The printed button is 93 pixels high, and this strip covers 8 rows starting 3 below its top
  // edge. A caption of normal size leaves it free of dark pixels, whereas one blown up to fill the
  // face would reach into it.
  EXPECT_FALSE(Inked(page, QRect(printed.left() + 2, printed.top() + 3, printed.width() - 4, 8), 100));
  page.save(QString(ZOR_SCREENSHOT_DIR) + "/diagram_print_controls.png");
}

TEST_F(DiagramPaintTest, ADistributableDocumentsDiagramFitsTheMaximisedWindowOnce) {
  DiagramObject box;
  box.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  box.Rec.theRect = R(0, 0, 2000, 1000);
  box.Rec.LineNo = 1;
  ShowDiagramToolBars(false);
  TDiagramForm* f = Shown();
  // This call leaves only a request behind; a later paint carries it out. It has to survive paints
  // that come too early, first with the window not maximised and then with nothing drawn.
  FitDiagramToScreenOnce();
  f->repaint();  // not maximised: waits
  EXPECT_TRUE(TheDiagram().ObjectList.empty());
  f->Frame()->showMaximized();
  QApplication::processEvents();
  f->repaint();  // no drawing yet: waits
  TheDiagram().ObjectList.push_back(box);
  f->repaint();
  const SmallRect& r = TheDiagram().ObjectList[0].Rec.theRect;
  EXPECT_LE(r.Right, f->width());
  EXPECT_LE(r.Bottom, f->height());
  // The box is 2000 wide at the start. The upper bounds show that it was brought inside the
  // window, and this lower one that it was fitted to the window and not shrunk to something tiny.
  EXPECT_GT(r.Right, f->width() / 2);
  // Once only.
  TheDiagram().ObjectList[0].Rec.theRect = R(0, 0, 3000, 1000);
  f->repaint();
  // A request still pending would have brought the 3000 down to the window's width, so the
  // unchanged value shows that the first fit used it up.
  EXPECT_EQ(TheDiagram().ObjectList[0].Rec.theRect.Right, 3000);
  f->Frame()->showNormal();
}

TEST_F(DiagramPaintTest, PrintsThroughTheLinePrinterToPdf) {
  FillSample(TheDiagram());
  ShowDiagramToolBars(false);
  QTemporaryDir dir;
  const QString path = dir.filePath("diagram.pdf");
  {
    // The surface and the printer go out of scope before the file's size is read, so that the PDF
    // is complete by then.
    QtPdfSurface surface(path);
    LinePrinter lp(surface);
    ASSERT_TRUE(lp.BeginPrintJob("Diagram", 1));
    const int line = lp.LineNo();
    ASSERT_TRUE(PrintDiagramWindow(lp, 0, false));
    // Printing the window has to move the printer's line on past the drawing; otherwise whatever
    // is printed next would land on top of it.
    EXPECT_GT(lp.LineNo(), line + 3);
    lp.EndPrintJob();
  }
  EXPECT_GT(QFileInfo(path).size(), 1000);
}

// Where a drawing of the Diagram lies on an output: a green square drawn
// over the Diagram's (10, 10)-(40, 40) gives the output's origin and scale.
struct Placement {
  QPointF origin;
  double scale = 0;
  // An output rectangle in Diagram pixels, and back.
  QRectF ToDiagram(const QRect& r) const {
    // Subtracts the origin, then divides by the scale. With scale 3 and origin -30, an output left
    // of 150 gives (150 + 30) / 3 = 60. The default scale of 0 must not get here, and FindMark
    // returns a Placement only with a scale of at least a third.
    return QRectF((r.left() - origin.x()) / scale, (r.top() - origin.y()) / scale, (r.width()) / scale,
                  (r.height()) / scale);
  }
  // The inverse of ToDiagram, except that fractions are cut off, so a position can be up to one
  // output pixel out.
  QRect ToOutput(const QRect& r) const {
    return QRect(QPoint(static_cast<int>(origin.x() + r.left() * scale), static_cast<int>(origin.y() + r.top() * scale)),
                 QSize(static_cast<int>(r.width() * scale), static_cast<int>(r.height() * scale)));
  }
};

// Uses ranges instead of an exact colour, so that edge smoothing and the conversion through PDF
// still leave the mark recognisable.
bool Green(QRgb c) { return qGreen(c) > 200 && qRed(c) < 90 && qBlue(c) < 90; }

// Finds the bounding box of the green pixels, starting from a null rectangle, which a union simply
// replaces. Any other green in the image would stretch the box and spoil the result, so the
// drawing under test must hold none.
std::optional<Placement> FindMark(const QImage& img) {
  QRect box;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (Green(img.pixel(x, y))) box |= QRect(x, y, 1, 1);
  if (box.width() < 10) return std::nullopt;
  Placement p;
  // The mark is 30 Diagram pixels wide and begins at 10, so a box 90 wide at the left edge gives
  // scale 3 and origin 0 - 10 * 3 = -30. The width alone sets the scale, which is then used for
  // both directions.
  p.scale = box.width() / 30.0;
  p.origin = QPointF(box.left() - 10 * p.scale, box.top() - 10 * p.scale);
  return p;
}

// The box around the ink (neither white nor the green mark) inside r.
QRect InkBox(const QImage& img, const QRect& r) {
  QRect box;
  for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
      const QRgb c = img.pixel(x, y);
      // Pure green has a grey value of 127 and would pass as ink, so the mark is excluded by name.
      // Red text, at about 87, does count. With no ink the box stays null.
      if (qGray(c) < 160 && !Green(c)) box |= QRect(x, y, 1, 1);
    }
  return box;
}

bool HasRed(const QImage& img, const QRect& r) {
  for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
    for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x) {
      const QRgb c = img.pixel(x, y);
      if (qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90) return true;
    }
  return false;
}

// The window, its picture and its printed page draw a rich-text block alike,
// through one routine: the text at the same place and size in Diagram
// pixels. In run mode no edit lies over the block on the screen.
TEST_F(DiagramPaintTest, RichTextPrintsAndPicturesAsTheWindowShowsIt) {
  DiagramModel& m = TheDiagram();
  const int t = FindOrAddVariable("T_1");
  MainBlock().Var(t).Value = 300;
  MainBlock().Var(t).Units = "K";
  // T_1 is a solved value: a stale one would be greyed on the screen and
  // starred on the page.
  SolveReport solved;
  solved.ran = solved.available = solved.converged = true;
  RecordSolveReport(solved);
  DiagramObject mark;
  mark.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Box);
  mark.Rec.theRect = R(10, 10, 40, 40);
  mark.Rec.LineNo = 0;
  mark.Rec.FillStyleNo = 1;
  mark.Rec.FillColor = 0x0000FF00;
  mark.Rec.LineColor = 0x0000FF00;
  m.ObjectList.push_back(mark);
  DiagramObject rtf;
  rtf.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::RichText);
  const QRect block(60, 10, 300, 90);
  // The edges are left plus width and top plus height, 360 and 100, because QRect's right() and
  // bottom() give the last pixel inside, 359 and 99.
  rtf.Rec.theRect = R(block.left(), block.top(), block.left() + block.width(), block.top() + block.height());
  // The marker #3T_1 sits inside the red group, so the value put in its place is red too. HasRed
  // can then find it in run mode, and the marker itself when the text stands as written.
  const std::string text =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "\\pard\\fs28 Inlet {\\cf1 #3T_1} of the heater\\par}";
  rtf.RichText.assign(text.begin(), text.end());
  m.ObjectList.push_back(rtf);

  for (bool edit : {false, true}) {
    SCOPED_TRACE(edit ? "edit mode" : "run mode");
    ShowDiagramToolBars(edit);
    TDiagramForm* f = Shown();
    AttachRunView(f)->Sync();
    QApplication::processEvents();
    f->repaint();
    std::vector<std::pair<std::string, QRectF>> drawn;  // the text's box in Diagram pixels

    // The screen. In run mode the painter's block alone, with the value in
    // red (the edit overlay that lets the mouse through paints in edit mode
    // only); in edit mode the text as written, where it prints.
    if (!edit)
      for (QWidget* w : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && !w->testAttribute(Qt::WA_TransparentForMouseEvents))
          EXPECT_FALSE(w->geometry().intersects(block))
              << w->metaObject()->className() << " " << w->objectName().toStdString() << " at " << w->x() << ","
              << w->y() << " " << w->width() << "x" << w->height();
    // Grabs the window with its child widgets, so an overlay that painted over the block would
    // show up in the measurements too.
    const QImage shot = f->grab().toImage();
    const std::optional<Placement> on = FindMark(shot);
    ASSERT_TRUE(on.has_value());
    EXPECT_TRUE(HasRed(shot, on->ToOutput(block)));
    // The area is drawn in by 5 pixels on each side so that a line along the block's edge is not
    // taken for text. The printed page and the picture are measured over the full block.
    drawn.push_back({"screen", on->ToDiagram(InkBox(shot, on->ToOutput(block).adjusted(5, 5, -5, -5)))});
    EXPECT_TRUE(SaveScreenshot(f, edit ? "diagram_rich_text_screen_edit" : "diagram_rich_text_screen"));

    // The picture, at three times the screen's resolution.
    const QImage img = RenderDiagramImage(m, 0, DiagramPictureOptions{});
    const std::optional<Placement> at = FindMark(img);
    ASSERT_TRUE(at.has_value());
    // The rounding of the mark's edges by one pixel changes the scale by 1/30, about 0.03, which
    // the tolerance of 0.1 allows.
    EXPECT_NEAR(at->scale, 3, 0.1);
    EXPECT_TRUE(HasRed(img, at->ToOutput(block)));
    drawn.push_back({"picture", at->ToDiagram(InkBox(img, at->ToOutput(block)))});
    img.save(QString(ZOR_SCREENSHOT_DIR) + (edit ? "/diagram_rich_text_picture_edit.png" : "/diagram_rich_text_picture.png"));

    // The printed page, seen at 96 pixels per inch.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("diagram.pdf");
    {
      QtPdfSurface surface(pdf);
      LinePrinter lp(surface);
      ASSERT_TRUE(lp.BeginPrintJob("Diagram", 1));
      ASSERT_TRUE(PrintDiagramWindow(lp, 0, false));
      lp.EndPrintJob();
    }
    QProcess tool;
    // At 96 pixels per inch the page is comparable with the screen. The singlefile option leaves
    // out the page number, so the result is named page.png.
    tool.start("pdftoppm", {"-png", "-r", "96", "-singlefile", pdf, dir.filePath("page")});
    // The skip leaves the whole test, not just this pass of the loop: without the tool, run mode's
    // screen and picture are drawn but the comparisons below and edit mode are not reached.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0) GTEST_SKIP() << "pdftoppm is not available";
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    const std::optional<Placement> printed = FindMark(page);
    ASSERT_TRUE(printed.has_value());
    drawn.push_back({"print", printed->ToDiagram(InkBox(page, printed->ToOutput(block)))});
    page.save(QString(ZOR_SCREENSHOT_DIR) + (edit ? "/diagram_rich_text_print_edit.png" : "/diagram_rich_text_print.png"));

    // The text begins 5 pixels inside the block, on one line of 14-point text.
    for (const auto& [where, box] : drawn) {
      SCOPED_TRACE(where);
      EXPECT_NEAR(box.left(), block.left() + 5, 3);
      EXPECT_GE(box.top(), block.top() + 5);
      EXPECT_LT(box.top(), block.top() + 12);
      EXPECT_GT(box.width(), 150);
      EXPECT_LT(box.right(), block.right() - 5);
      EXPECT_GT(box.height(), 10);
      // Text of 14 points is about 19 pixels high at 96 per inch, so a height under 30 also shows
      // that the text did not wrap onto a second line.
      EXPECT_LT(box.height(), 30);
    }
    // The screen, the first entry, is the reference for the picture and the page. Positions may
    // differ by 2 Diagram pixels and sizes by a little more, since glyph widths are rounded
    // differently at each resolution.
    for (size_t k = 1; k < drawn.size(); ++k) {
      SCOPED_TRACE(drawn[k].first);
      EXPECT_NEAR(drawn[k].second.left(), drawn[0].second.left(), 2);
      EXPECT_NEAR(drawn[k].second.top(), drawn[0].second.top(), 2);
      EXPECT_NEAR(drawn[k].second.width(), drawn[0].second.width(), 4);
      EXPECT_NEAR(drawn[k].second.height(), drawn[0].second.height(), 3);
    }
  }
}

TEST_F(DiagramPaintTest, ObjectAloneAsATransparentGifAndSaveAsNamesTheFormat) {
  DiagramObject arrow;
  arrow.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
  arrow.Rec.theRect = R(50, 60, 150, 60);
  arrow.Rec.LineNo = 1;
  arrow.Rec.ArrowHead = 1;
  arrow.Rec.SingleArrow = true;
  // The object is selected and the whole record compared afterwards, so a selection cleared for
  // the drawing has to be restored.
  arrow.Rec.Selected = true;
  TheDiagram().ObjectList.push_back(arrow);
  const DiagramObject before = TheDiagram().ObjectList[0];
  QTemporaryDir dir;
  const QString path = dir.filePath("arrow.gif");
  ASSERT_TRUE(MakeObjectGif(TheDiagram(), 0, path.toStdString()));
  const QImage img(path);
  // The line's own rectangle is 100 x 0. The image is 5 wider and 6 high, so it has room for the
  // arrow head and the pen, which reach beyond that rectangle.
  EXPECT_EQ(img.size(), QSize(105, 6));
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);  // transparent background
  int ink = 0;
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y) ink += qAlpha(img.pixel(x, y)) == 255 ? 1 : 0;
  EXPECT_GT(ink, 90);
  EXPECT_EQ(TheDiagram().ObjectList[0], before);  // the object is as it was
  // The list holds one object, so index 3 is out of range and has to be refused, not read.
  EXPECT_FALSE(MakeObjectGif(TheDiagram(), 3, path.toStdString()));

  // Saving the window under a name that is neither .jpg nor .bmp writes
  // nothing and says so.
  const QString gif = dir.filePath("window.gif");
  EXPECT_FALSE(SaveDiagramPictureAs(0, gif.toStdString()));
  EXPECT_FALSE(QFileInfo::exists(gif));
  EXPECT_NE(alerts.last_text.find("nothing was written"), std::string::npos);
  EXPECT_TRUE(SaveDiagramPictureAs(0, dir.filePath("window.JPG").toStdString()));
}

TEST_F(DiagramPaintTest, RunModeRichTextShowsMarkersAndTheAnimationBarShows) {
  const int p = FindOrAddVariable("P");
  MainBlock().Var(p).Value = 101.3;
  MainBlock().Var(p).Units = "kPa";
  DiagramObject rtf;
  rtf.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::RichText);
  rtf.Rec.theRect = R(20, 60, 320, 120);
  // One marker names a variable that exists and one a name that was not added, so the screenshot
  // shows both cases side by side.
  const std::string text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\fs28 Pressure: #2P, unknown #2Q\\par}";
  rtf.RichText.assign(text.begin(), text.end());
  TheDiagram().ObjectList.push_back(rtf);
  TheDiagram().Settings.AnimationBarHidden = false;
  ShowDiagramToolBars(false);
  TDiagramForm* f = Shown();
  DiagramAnimationBar* bar = MainAnimationBar(false);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  // A calculation stands paused at its frame: Pause is down.
  bar->State().BeginRun();
  bar->Pause();
  EXPECT_EQ(bar->State().Down(), AnimationButton::Pause);
  f->repaint();
  EXPECT_TRUE(SaveScreenshot(f, "diagram_rich_text_markers_and_animation_bar"));
  bar->Stop();
  bar->State().EndRun();
  // The error state and AbortFlag are shared by the program, so both are cleared before the movie
  // button is tried.
  ClearError();
  AbortFlag = false;
  // Without a media player a movie button says so.
  MoviePlayer* held = Movies().Player();
  Movies().Install(nullptr);
  TheDiagram().ButtonList.push_back(NewDiagramButton(TButtonType::MovieBButton, 0));
  Movies().Click(TheDiagram(), static_cast<int>(TheDiagram().ButtonList.size()) - 1);
  TheDiagram().ButtonList.pop_back();
  Movies().Install(held);
  EXPECT_NE(alerts.last_text.find("not available in this build"), std::string::npos);
}

// An overload beside the Text that builds a text item: it writes a rectangle for failure messages,
// so a 300 x 60 one at (20, 60) reads 20,60 300x60.
std::string Text(const QRect& r) {
  return std::to_string(r.left()) + "," + std::to_string(r.top()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

TEST_F(DiagramPaintTest, ScreenshotOfTheSampleDocument) {
  // Finds the document from this source's own path: what precedes the last /ui/ is the diagram
  // directory, to which testdata/diagram.zor is added.
  const std::string doc = std::string(__FILE__).substr(0, std::string(__FILE__).rfind("/ui/")) + "/testdata/diagram.zor";
  ASSERT_TRUE(ReadDocumentFile(false, doc));
  TDiagramForm* f = nullptr;
  // Edit mode comes first so that the window is left in run mode, which the checks after the loop
  // rely on.
  for (bool edit : {true, false}) {
    ShowDiagramToolBars(edit);
    f = Shown();
    AttachRunView(f)->Sync();
    QApplication::processEvents();
    f->repaint();
    EXPECT_TRUE(SaveScreenshot(f, edit ? "diagram_document_edit_mode" : "diagram_document_run_mode"));
  }
  // Run mode. The radio group's captions read on its background.
  DiagramRunView* v = AttachRunView(f);
  ASSERT_NE(v->RadioGroup(0), nullptr);
  const QPalette pal = v->RadioGroup(0)->palette();
  EXPECT_NE(pal.color(QPalette::Window), pal.color(QPalette::WindowText));
  // The text items as drawn, the rich text and the controls lie apart from
  // each other and from the drawn objects (groups aside; the hot areas lie
  // over the picture on purpose).
  const DiagramModel& m = TheDiagram();
  std::vector<std::pair<std::string, QRect>> items;
  for (const DiagramObject& o : m.ObjectList) {
    const PlotObject& r = o.Rec;
    // Objects of other windows do not share this drawing area, and a group's rectangle encloses
    // its members, so either would report overlaps that mean nothing.
    if (r.WindowNo != 0 || r.ObjectType == static_cast<uint8_t>(PlotObjectKind::Group)) continue;
    items.push_back({"object " + std::to_string(r.ObjectType),
                     QRect(QPoint(r.theRect.Left, r.theRect.Top), QPoint(r.theRect.Right, r.theRect.Bottom))});
  }
  for (const DiagramTextRec& t : m.TextList)
    if (t.WindowNo == 0)
      items.push_back({"text " + t.theText, QRect(QPoint(t.theRect.Left, t.theRect.Top),
                                                  QPoint(t.theRect.Right, t.theRect.Bottom))});
  // Widget positions count from the visible corner of the window while the model's count from the
  // Diagram's, so the scroll offset is added to compare them. Hidden widgets are left out.
  for (QWidget* w : f->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QSlider*>(w)) &&
        !w->isHidden())
      items.push_back({w->metaObject()->className(), w->geometry().translated(f->ScrollOffset())});
  // Tells drawn objects, which may overlap one another, from the items that must stand clear. Type
  // 5 is taken out of the first kind, so it is checked against everything, like texts and
  // controls.
  const auto drawn = [](const std::string& what) { return what.rfind("object ", 0) == 0 && what != "object 5"; };
  // Starting j after i tests each pair once and never an item against itself.
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j)
      if (!drawn(items[i].first) || !drawn(items[j].first)) {
        EXPECT_FALSE(items[i].second.intersects(items[j].second))
          << items[i].first << " " << Text(items[i].second) << " and " << items[j].first << " " << Text(items[j].second);
      }
  // Scrolled to the end, the last button shows whole.
  for (QScrollBar* b : f->findChildren<QScrollBar*>()) b->setValue(b->maximum());
  QApplication::processEvents();
  f->repaint();
  QWidget* last = nullptr;
  // Picks the visible button whose top lies lowest. After scrolling, widget positions are already
  // relative to the visible area, so they can be compared directly with the height below.
  for (QPushButton* b : f->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    if (!b->isHidden() && (last == nullptr || b->y() > last->y())) last = b;
  ASSERT_NE(last, nullptr);
  // A visible horizontal scroll bar covers the bottom of the window, so its height is taken off; a
  // button hidden behind it would not count as whole.
  int client = f->height();
  for (QScrollBar* b : f->findChildren<QScrollBar*>())
    if (b->orientation() == Qt::Horizontal && b->isVisible()) client -= b->height();
  EXPECT_LE(last->geometry().bottom(), client);
  EXPECT_GE(last->y(), 0);
  EXPECT_TRUE(SaveScreenshot(f, "diagram_document_run_mode_scrolled"));
}

}  // namespace
}  // namespace zor
