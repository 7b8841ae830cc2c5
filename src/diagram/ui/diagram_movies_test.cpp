// The Diagram window's movie buttons (tool, properties dialog, the player
// over the button with a real film), its editable rich-text items across the
// edit/run switch, and the animation bar's characteristics and dragging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QPushButton>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVideoWidget>
#include <fstream>
#include <algorithm>
#include <functional>

#include "app/child_windows.h"
#include "core/document_state.h"
#include "core/host.h"
#include "core/model.h"
#include "core/ui/screenshot.h"
#include "diagram/diagram_model.h"
#include "diagram/movies.h"
#include "diagram/rich_items.h"
#include "diagram/ui/diagram_animation_bar.h"
#include "diagram/ui/diagram_buttons.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_movies.h"
#include "diagram/ui/diagram_rich_items.h"
#include "diagram/ui/diagram_run.h"
#include "diagram/ui/rich_text_menu.h"
#include "documents/ui/rich_text_qt.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "plots/model/plot_records.h"
#include "shell/program.h"
#include "shell/ui/main_frame.h"

namespace zor {
namespace {

// An uncompressed AVI of `frames` frames of w x h pixels at 25 frames a
// second (planar YUV 4:2:0, as films mostly are), every pixel of frame k
// coloured colour(k).
std::vector<uint8_t> RawAvi(int w, int h, int frames, const std::function<QRgb(int)>& colour) {
  std::vector<uint8_t> out;
  auto u32 = [](std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  auto u16 = [](std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
  };
  auto id = [](std::vector<uint8_t>& v, const char* s) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(s[i]));
  };
  auto chunk = [&](const char* name, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> c;
    id(c, name);
    u32(c, static_cast<uint32_t>(body.size()));
    c.insert(c.end(), body.begin(), body.end());
    if (body.size() % 2) c.push_back(0);
    return c;
  };
  auto list = [&](const char* kind, const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> body;
    id(body, kind);
    for (const auto& p : parts) body.insert(body.end(), p.begin(), p.end());
    return chunk("LIST", body);
  };
  const uint32_t luma = static_cast<uint32_t>(w * h);
  const uint32_t size = luma + 2 * (luma / 4);
  std::vector<uint8_t> avih;
  for (uint32_t v : {40000u, 0u, 0u, 0x10u, static_cast<uint32_t>(frames), 0u, 1u, size, static_cast<uint32_t>(w),
                     static_cast<uint32_t>(h), 0u, 0u, 0u, 0u})
    u32(avih, v);
  std::vector<uint8_t> strh;
  id(strh, "vids");
  id(strh, "I420");
  for (uint32_t v : {0u, 0u, 0u, 1u, 25u, 0u, static_cast<uint32_t>(frames), size, 0xFFFFFFFFu, 0u}) u32(strh, v);
  for (uint16_t v : {uint16_t{0}, uint16_t{0}, static_cast<uint16_t>(w), static_cast<uint16_t>(h)}) u16(strh, v);
  std::vector<uint8_t> strf;
  u32(strf, 40);
  u32(strf, static_cast<uint32_t>(w));
  u32(strf, static_cast<uint32_t>(h));
  u16(strf, 1);
  u16(strf, 12);
  id(strf, "I420");
  for (uint32_t v : {size, 0u, 0u, 0u, 0u}) u32(strf, v);
  std::vector<std::vector<uint8_t>> frameChunks;
  std::vector<uint8_t> idx;
  uint32_t offset = 4;
  for (int k = 0; k < frames; ++k) {
    const QRgb c = colour(k);
    const double r = qRed(c), g = qGreen(c), b = qBlue(c);
    const auto y = static_cast<uint8_t>(16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256);
    const auto u = static_cast<uint8_t>(128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256);
    const auto v = static_cast<uint8_t>(128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256);
    std::vector<uint8_t> pixels(size, u);
    std::fill(pixels.begin(), pixels.begin() + luma, y);
    std::fill(pixels.begin() + luma + luma / 4, pixels.end(), v);
    frameChunks.push_back(chunk("00db", pixels));
    id(idx, "00db");
    u32(idx, 0x10);
    u32(idx, offset);
    u32(idx, size);
    offset += 8 + size;
  }
  std::vector<uint8_t> body;
  id(body, "AVI ");
  const std::vector<uint8_t> hdrl = list("hdrl", {chunk("avih", avih), list("strl", {chunk("strh", strh), chunk("strf", strf)})});
  body.insert(body.end(), hdrl.begin(), hdrl.end());
  const std::vector<uint8_t> movi = list("movi", frameChunks);
  body.insert(body.end(), movi.begin(), movi.end());
  const std::vector<uint8_t> index = chunk("idx1", idx);
  body.insert(body.end(), index.begin(), index.end());
  return chunk("RIFF", body);
}

SmallRect R(int l, int t, int r, int b) {
  return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

// Runs `act` on the modal dialog titled `title` once it shows.
void OnDialog(const QString& title, std::function<void(QDialog*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, title, act] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (d == nullptr || d->windowTitle() != title) return;
    timer->stop();
    timer->deleteLater();
    act(d);
  });
  timer->start();
}

QPushButton* ButtonNamed(QWidget* w, const QString& text) {
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text().remove('&') == text) return b;
  return nullptr;
}

// The limit is generous: a film's reader and player start slowly on a
// loaded machine.
bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QTest::qWait(20);
  return done();
}

class DiagramMoviesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSetup setup;
    setup.Engine.Hosts.Alerts = &alerts;
    StartProgram(setup);
    InstallQtDiagramButtonDialogs();
    frame = std::make_unique<MainFrame>("ZOR", 1024);
    frame->resize(900, 620);
    frame->Children().SetForm(kSlotDiagram, AttachDiagramWindow(frame.get()));
    frame->show();
  }
  void TearDown() override {
    Movies().Reset();
    frame->Children().SetForm(kSlotDiagram, nullptr);
    frame.reset();
    ResetDiagram(TheDiagram());
    InstallAlertHost(nullptr);
    ResetProgramState();
  }
  TDiagramForm* Shown(bool edit) {
    ShowDiagramToolBars(edit);
    ChildWindows().ShowChild(kSlotDiagram);
    QApplication::processEvents();
    QTest::qWait(10);
    TDiagramForm* f = MainDiagramForm();
    AttachRunView(f)->Sync();
    f->repaint();
    return f;
  }
  std::string Film(const QTemporaryDir& dir, const char* name, int frames, const std::function<QRgb(int)>& c) {
    const std::string path = dir.filePath(name).toStdString();
    const std::vector<uint8_t> avi = RawAvi(32, 24, frames, c);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(avi.data()), static_cast<long>(avi.size()));
    return path;
  }
  HeadlessAlertHost alerts;
  std::unique_ptr<MainFrame> frame;
};

TEST_F(DiagramMoviesTest, MovieToolAndPropertiesDialog) {
  QTemporaryDir dir;
  const std::string film = Film(dir, "clip.avi", 3, [](int) { return qRgb(200, 0, 0); });
  TDiagramForm* f = Shown(true);
  // The tool's dialog: the film's own size fills Width and Height.
  OnDialog("Audio-Visual File properties", [film](QDialog* d) {
    auto edits = d->findChildren<QLineEdit*>();
    ASSERT_FALSE(edits.empty());
    edits[0]->setText(QString::fromStdString(film));
    EXPECT_FALSE(ButtonNamed(d, "Delete")->isVisible());  // a new button
    for (QCheckBox* c : d->findChildren<QCheckBox*>())
      if (c->text() == "Auto repeat") c->setChecked(true);
    ButtonNamed(d, "OK")->click();
  });
  MarkDocumentSaved();
  const int i = RunDiagramButtonTool(f, DiagramButtonTool::Movie);
  ASSERT_EQ(i, 0);
  const DiagramButtonRec& b = TheDiagram().ButtonList[0];
  EXPECT_EQ(b.ButtonType, TButtonType::MovieBButton);
  EXPECT_EQ(b.LinkButtonFileName, film);
  EXPECT_EQ(b.Width, 32);
  EXPECT_EQ(b.Height, 24);
  EXPECT_EQ(b.HoldLeft, 25);
  EXPECT_TRUE(b.WithSound);
  EXPECT_TRUE(b.AutoRepeat);
  EXPECT_FALSE(DocumentSaved());
  QApplication::processEvents();
  EXPECT_NE(DiagramButtonWidget(f, 0), nullptr);

  // The properties show what the button holds; Delete removes it.
  QString shownFile;
  OnDialog("Audio-Visual File properties", [&shownFile](QDialog* d) {
    shownFile = d->findChildren<QLineEdit*>()[0]->text();
    ButtonNamed(d, "Delete")->click();
  });
  EditDiagramButton(f, 0);
  EXPECT_EQ(shownFile.toStdString(), film);
  EXPECT_TRUE(TheDiagram().ButtonList.empty());
  EXPECT_EQ(Movies().Current(), -1);
}

TEST_F(DiagramMoviesTest, PlayerShowsTheFirstFrameAndRepeatsAFilm) {
  QtMoviePlayer* player = InstallQtMoviePlayer();
  if (!player->Available()) GTEST_SKIP() << "no multimedia backend";
  QTemporaryDir dir;
  // Red frames, then green ones: the face is the first (red) frame. A
  // second long, so that the press that pauses it below never meets its end
  // (a press at the very end would be followed by the automatic repeat).
  const std::string film = Film(dir, "colours.avi", 25, [](int k) { return k < 4 ? qRgb(220, 0, 0) : qRgb(0, 200, 0); });
  DiagramButtonRec b = NewDiagramButton(TButtonType::MovieBButton, 0);
  b.LinkButtonFileName = film;
  b.HoldLeft = 40;
  b.HoldTop = 40;
  b.Width = 96;
  b.Height = 72;
  b.NativeW = 32;
  b.NativeH = 24;
  b.AutoRepeat = true;
  b.WithSound = false;
  TheDiagram().ButtonList.push_back(b);
  TDiagramForm* f = Shown(false);
  SyncDiagramButtons(f);
  Movies().Step(TheDiagram(), 0);
  ASSERT_TRUE(WaitFor([&] { return !DiagramMovieFace(film).isNull(); }));
  const QImage face = DiagramMovieFace(film);
  const QRgb mid = face.pixel(face.width() / 2, face.height() / 2);
  EXPECT_GT(qRed(mid), 150);
  EXPECT_LT(qGreen(mid), 80);
  f->repaint();
  EXPECT_TRUE(SaveScreenshot(f, "diagram_movie_button_first_frame"));

  // A run-mode press plays the film over the button; at its end it starts
  // again (AutoRepeat).
  int ends = 0;
  QObject::connect(player->MediaPlayer(), &QMediaPlayer::mediaStatusChanged,
                   [&ends](QMediaPlayer::MediaStatus s) { ends += s == QMediaPlayer::EndOfMedia ? 1 : 0; });
  DiagramPushButton* w = DiagramButtonWidget(f, 0);
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return player->Playing(); }));
  ASSERT_NE(player->Video(), nullptr);
  EXPECT_TRUE(player->Video()->isVisible());
  EXPECT_EQ(player->Video()->geometry(), w->geometry());
  ASSERT_TRUE(WaitFor([&] { return ends >= 2; }, 40000));
  EXPECT_TRUE(WaitFor([&] { return player->Playing(); }));
  // A press on the picture pauses the film there.
  QTest::mouseClick(player->Video(), Qt::LeftButton);
  EXPECT_TRUE(WaitFor([&] { return !player->Playing(); }));
  EXPECT_EQ(alerts.count, 0);

  // A file that is no film is told after a press, once.
  const std::string bad = dir.filePath("bad.avi").toStdString();
  std::ofstream(bad) << "not a film";
  TheDiagram().ButtonList[0].LinkButtonFileName = bad;
  Movies().Click(TheDiagram(), 0);
  EXPECT_TRUE(WaitFor([&] { return alerts.count > 0; }));
  EXPECT_NE(alerts.last_text.find("cannot be played"), std::string::npos);

  // A button read with a document shows its film's first frame without
  // the film being loaded into the player.
  const std::string green = Film(dir, "green.avi", 2, [](int) { return qRgb(0, 200, 0); });
  DiagramButtonRec g = b;
  g.LinkButtonFileName = green;
  g.HoldLeft = 200;
  TheDiagram().ButtonList.push_back(g);
  SyncDiagramButtons(f);
  f->repaint();
  ASSERT_TRUE(WaitFor([&] { return !DiagramMovieFace(green).isNull(); }));
  EXPECT_GT(qGreen(DiagramMovieFace(green).pixel(5, 5)), 150);
  EXPECT_EQ(Movies().Current(), 0);
}

TEST_F(DiagramMoviesTest, RichTextItemsEditMarkersAndShowValues) {
  const int t = FindOrAddVariable("T_1");
  MainBlock().Var(t).Value = 300;
  MainBlock().Var(t).Units = "K";
  // T_1 is a solved value: before any solve a result shows no value.
  SolveReport solved;
  solved.ran = solved.available = solved.converged = true;
  RecordSolveReport(solved);
  DiagramObject rtf;
  rtf.Rec.ObjectType = static_cast<uint8_t>(PlotObjectKind::RichText);
  rtf.Rec.theRect = R(20, 60, 380, 140);
  const std::string text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\fs28 Inlet: #3T_1.\\par}";
  rtf.RichText.assign(text.begin(), text.end());
  TheDiagram().ObjectList.push_back(rtf);

  // Edit mode: the markers as written, editable, with the pop-up menu.
  TDiagramForm* f = Shown(true);
  DiagramRichEdit* e = RichTextItemEdit(f, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->isVisible());
  EXPECT_FALSE(e->isReadOnly());
  EXPECT_TRUE(e->toPlainText().startsWith("Inlet: #3T_1."));
  ASSERT_NE(e->Menu()->Entry("Insert Variable"), nullptr);
  MarkDocumentSaved();
  QTextCursor c = e->textCursor();
  c.movePosition(QTextCursor::Start);
  c.movePosition(QTextCursor::EndOfBlock);
  e->setTextCursor(c);
  e->insertPlainText(" then ");
  e->Menu()->InsertMarker(2, "T_1");
  const std::string stored(TheDiagram().ObjectList[0].RichText.begin(), TheDiagram().ObjectList[0].RichText.end());
  EXPECT_NE(stored.find("#2T_1"), std::string::npos);
  EXPECT_FALSE(DocumentSaved());

  // A right click on the text opens the item's own menu and no other (the
  // press used to reach the Diagram window, which opened its item menu too).
  const QPoint at = e->viewport()->rect().center();
  QTest::mousePress(e->viewport(), Qt::RightButton, {}, at);
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, e->viewport()->mapToGlobal(at));
  QApplication::sendEvent(e->viewport(), &menuEvent);
  QTest::mouseRelease(e->viewport(), Qt::RightButton, {}, at);
  QApplication::processEvents();
  std::vector<QMenu*> open;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* menu = qobject_cast<QMenu*>(w); menu != nullptr && menu->isVisible()) open.push_back(menu);
  EXPECT_EQ(open.size(), 1u);
  EXPECT_TRUE(e->Menu()->Menu()->isVisible());
  for (QMenu* menu : open) menu->close();

  // Run mode: the edit is hidden and the window's painter draws the values.
  auto shown = [] {
    QTextDocument doc;
    RichTextToDocument(ShownRichText(TheDiagram().ObjectList[0], false, MainBlockMarkerLookup()), doc);
    return doc.toPlainText();
  };
  auto blockInk = [&f] {
    const QImage shot = f->grab().toImage();
    int ink = 0;
    for (int y = 60; y < 140; ++y)
      for (int x = 20; x < 380; ++x) ink += qGray(shot.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
  };
  AttachRunView(f)->ToggleMode();
  QApplication::processEvents();
  EXPECT_FALSE(e->isVisible());
  EXPECT_TRUE(shown().startsWith("Inlet: T1=300 [K]."));
  EXPECT_TRUE(shown().contains("then 300 [K]"));
  EXPECT_FALSE(shown().contains('#'));
  f->repaint();
  EXPECT_GT(blockInk(), 50);
  // A new value shows after the windows are redrawn, without an edit.
  MainBlock().Var(t).Value = 350;
  RedrawDiagramWindows();
  QTest::qWait(20);
  EXPECT_TRUE(shown().startsWith("Inlet: T1=350 [K]."));
  f->repaint();
  EXPECT_TRUE(SaveScreenshot(f, "diagram_rich_text_item_run_mode"));

  // Back in edit mode the markers come back, edits kept.
  AttachRunView(f)->ToggleMode();
  QApplication::processEvents();
  EXPECT_FALSE(e->isReadOnly());
  EXPECT_TRUE(e->toPlainText().startsWith("Inlet: #3T_1."));
  EXPECT_TRUE(e->toPlainText().contains("#2T_1"));
  f->repaint();
  EXPECT_TRUE(SaveScreenshot(f, "diagram_rich_text_item_edit_mode"));
  // A hidden item shows in edit mode only.
  TheDiagram().ObjectList[0].Rec.Hide = true;
  AttachRunView(f)->Sync();
  EXPECT_TRUE(e->isVisible());
  AttachRunView(f)->ToggleMode();
  QApplication::processEvents();
  EXPECT_FALSE(e->isVisible());
  f->repaint();
  EXPECT_EQ(blockInk(), 0);
}

TEST_F(DiagramMoviesTest, AnimationBarCharacteristicsAndDragging) {
  TheDiagram().Settings.AnimationBarHidden = false;
  TheDiagram().Settings.AnimationBarLeft = 10;
  TheDiagram().Settings.AnimationBarTop = 10;
  ShowAnimationBar(true);
  TDiagramForm* f = Shown(true);
  DiagramAnimationBar* bar = MainAnimationBar(false);
  ASSERT_NE(bar, nullptr);
  // Edit mode: a left drag on a control moves the bar and does not press it.
  MarkDocumentSaved();
  QToolButton* play = nullptr;
  for (QToolButton* b : bar->findChildren<QToolButton*>())
    if (b->text() == "Play") play = b;
  ASSERT_NE(play, nullptr);
  QTest::mousePress(play, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(play, QPoint(45, 35));
  QTest::mouseRelease(play, Qt::LeftButton, {}, QPoint(45, 35));
  EXPECT_EQ(bar->pos(), QPoint(50, 40));
  EXPECT_EQ(TheDiagram().Settings.AnimationBarLeft, 50);
  EXPECT_EQ(TheDiagram().Settings.AnimationBarTop, 40);
  EXPECT_EQ(bar->State().Down(), AnimationButton::Stop);
  EXPECT_FALSE(DocumentSaved());

  // A right press opens the characteristics: OK takes the place.
  MarkDocumentSaved();
  OnDialog("Animation Bar Characteristics", [](QDialog* d) {
    auto edits = d->findChildren<QLineEdit*>();
    ASSERT_GE(edits.size(), 2);
    edits[0]->setText("120");
    edits[1]->setText("30");
    EXPECT_TRUE(SaveScreenshot(d, "diagram_animation_bar_characteristics"));
    ButtonNamed(d, "OK")->click();
  });
  QTest::mousePress(bar, Qt::RightButton, {}, QPoint(2, 2));
  ASSERT_TRUE(WaitFor([&] { return bar->pos() == QPoint(120, 30); }));
  // The button comes up again: a press left down would hold the next drag.
  QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(2, 2));
  EXPECT_EQ(TheDiagram().Settings.AnimationBarLeft, 120);
  EXPECT_FALSE(DocumentSaved());
  // Delete hides the bar and releases the loop toggle.
  bar->SetLoop(true);
  OnDialog("Animation Bar Characteristics", [](QDialog* d) { ButtonNamed(d, "Delete")->click(); });
  bar->OpenCharacteristics();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(TheDiagram().Settings.AnimationBarHidden);
  EXPECT_FALSE(bar->State().Loop());

  // Run mode: presses on the bar itself do nothing, its controls act.
  ShowAnimationBar(true);
  Shown(false);
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseMove(bar, QPoint(40, 40));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(40, 40));
  EXPECT_EQ(bar->pos(), QPoint(120, 30));
  // Save Movie asks for the folder; Cancel saves and runs nothing.
  QToolButton* movie = nullptr;
  for (QToolButton* b : bar->findChildren<QToolButton*>())
    if (b->text() == "Save Movie") movie = b;
  ASSERT_NE(movie, nullptr);
  bool asked = false;
  OnDialog("Save Diagram Window Animation Files", [&asked](QDialog* d) {
    asked = true;
    d->reject();
  });
  movie->click();
  EXPECT_TRUE(asked);
  EXPECT_FALSE(bar->State().Frames().Saving());
  EXPECT_FALSE(movie->isChecked());
  EXPECT_EQ(bar->State().Down(), AnimationButton::Stop);
  (void)f;
}

}  // namespace
}  // namespace zor
