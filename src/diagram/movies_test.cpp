// Movie buttons driven against a fake media player: what a click, the end of
// the film, the properties dialog, the movie tool, a mode switch and the
// removal of buttons do with the film the player holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document_state.h"
#include "core/host.h"
#include "core/model.h"
#include "diagram/buttons.h"
#include "diagram/control_dialogs.h"
#include "diagram/diagram_model.h"
#include "diagram/movies.h"
#include "documents/doc_test_support.h"
#include "equations/vartable.h"

namespace zor {
namespace {

// Keeps a log of every request and plays "instantly": Play sets playing,
// Pause and Stop clear it.
struct FakePlayer : MoviePlayer {
  bool Available() const override { return available; }
  void Load(int index, const std::string& path) override { Log("load " + std::to_string(index) + " " + path); }
  void Close() override {
    playing = false;
    Log("close");
  }
  void Play(bool sound) override {
    playing = true;
    Log(sound ? "play sound" : "play muted");
  }
  void Pause() override {
    playing = false;
    Log("pause");
  }
  void Stop() override {
    playing = false;
    Log("stop");
  }
  bool Playing() const override { return playing; }
  void ShowFirstFrame() override { Log("first frame"); }
  void TakeFace() override { Log("face"); }
  void ShowControls(bool shown, int left, int top) override {
    Log(shown ? "controls at " + std::to_string(left) + "," + std::to_string(top) : "controls hidden");
  }
  int ControlsWidth() const override { return 100; }
  void Log(const std::string& s) { calls.push_back(s); }
  std::vector<std::string> Take() {
    std::vector<std::string> c;
    c.swap(calls);
    return c;
  }
  bool available = true, playing = false;
  std::vector<std::string> calls;
};

// Answers the movie dialog from a script.
struct MovieDialogs : DiagramButtonDialogs {
  int EditButton(TButtonType t, ButtonDialogFields& f) override {
    kind = t;
    given = f;
    if (edit) edit(f);
    return result;
  }
  int result = kModalOk;
  std::function<void(ButtonDialogFields&)> edit;
  TButtonType kind = TButtonType::CalcBButton;
  ButtonDialogFields given;
};

// No picture reads.
struct NoPictures : ButtonFaceMetrics {
  int TextWidth(const std::string& text) const override { return 6 * static_cast<int>(text.size()); }
  bool ReadPicture(const std::string&, const std::string&, int&, int&) const override { return false; }
};

class MovieButtonsTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ResetDiagram(m);
    InstallAlertHost(&alerts);
    Movies().Install(&player);
    MarkDocumentSaved();
  }
  void TearDown() override {
    Movies().Install(nullptr);
    ResetDiagram(m);
    DocumentTest::TearDown();
  }
  int AddMovie(const std::string& file, bool sound = true, bool repeat = false, bool buttons = false) {
    DiagramButtonRec b = NewDiagramButton(TButtonType::MovieBButton, 0);
    b.LinkButtonFileName = file;
    b.WithSound = sound;
    b.AutoRepeat = repeat;
    b.ShowButtons = buttons;
    b.HoldLeft = 40;
    b.HoldTop = 20;
    b.Width = 160;
    b.Height = 120;
    m.ButtonList.push_back(b);
    return static_cast<int>(m.ButtonList.size()) - 1;
  }
  using Calls = std::vector<std::string>;
  DiagramModel& m = TheDiagram();
  FakePlayer player;
  HeadlessAlertHost alerts;
  NoPictures metrics;
};

TEST_F(MovieButtonsTest, ClicksPlayPauseAndSwitchFilms) {
  const int a = AddMovie("a.mp4", /*sound=*/false);
  const int b = AddMovie("b.mp4");
  // The first click loads the film and plays it without sound.
  Movies().Click(m, a);
  EXPECT_EQ(player.Take(), (Calls{"close", "load 0 a.mp4", "controls hidden", "play muted"}));
  // A second click on the playing film pauses it on its frame.
  Movies().Click(m, a);
  EXPECT_EQ(player.Take(), (Calls{"pause", "face"}));
  // A third resumes it without loading again.
  Movies().Click(m, a);
  EXPECT_EQ(player.Take(), (Calls{"controls hidden", "play muted"}));
  // Another button's film replaces it, with sound.
  Movies().Click(m, b);
  EXPECT_EQ(player.Take(), (Calls{"close", "load 1 b.mp4", "controls hidden", "play sound"}));
  EXPECT_EQ(Movies().Current(), b);
}

TEST_F(MovieButtonsTest, ShowButtonsPlacesThePlayerControlsInsteadOfPlaying) {
  const int a = AddMovie("a.mp4", true, false, /*buttons=*/true);
  Movies().Click(m, a);
  // Centred under the button: 40 + (160 - 100) / 2 = 70; top 20 + 120 + 2.
  EXPECT_EQ(player.Take(), (Calls{"close", "load 0 a.mp4", "controls at 70,142"}));
  // The player's own Play button plays the current film.
  Movies().ControlsPlay(m);
  EXPECT_EQ(player.Take(), (Calls{"controls at 70,142", "play sound"}));
  // A left variable with a value moves the reference; never left of 0.
  m.ButtonList[0].VarNo[0] = static_cast<int16_t>(FindOrAddVariable("M.left"));
  MainBlock().Var(m.ButtonList[0].VarNo[0]).Value = -200;
  EXPECT_EQ(MovieControlsPlace(m.ButtonList[0], 100).left, 0);
  MainBlock().Var(m.ButtonList[0].VarNo[0]).Value = 300;
  EXPECT_EQ(MovieControlsPlace(m.ButtonList[0], 100).left, 330);
}

TEST_F(MovieButtonsTest, AutoRepeatReplaysAtTheEndOtherwiseTheFilmStops) {
  const int once = AddMovie("once.mp4");
  const int loop = AddMovie("loop.mp4", true, /*repeat=*/true);
  Movies().Click(m, once);
  player.Take();
  Movies().Ended(m);
  EXPECT_EQ(player.Take(), (Calls{"stop"}));
  EXPECT_FALSE(player.playing);
  Movies().Click(m, loop);
  player.Take();
  for (int pass = 0; pass < 3; ++pass) {
    Movies().Ended(m);
    EXPECT_EQ(player.Take(), (Calls{"stop", "controls hidden", "play sound"}));
  }
}

TEST_F(MovieButtonsTest, WithoutAPlayerOrBackendAClickSaysSoOnce) {
  const int a = AddMovie("a.mp4");
  for (bool installed : {false, true}) {
    Movies().Install(installed ? &player : nullptr);
    player.Take();
    player.available = false;
    alerts.count = 0;
    Movies().Click(m, a);
    EXPECT_EQ(alerts.count, 1);
    EXPECT_EQ(alerts.last_text, kMoviesUnavailable);
    // Loading on a document read says nothing.
    Movies().Step(m, a);
    EXPECT_EQ(alerts.count, 1);
  }
  EXPECT_TRUE(player.calls.empty());
  // A film the player cannot open is told after a click, not after a load.
  player.available = true;
  alerts.count = 0;
  Movies().Step(m, a);
  Movies().Failed("format not supported");
  EXPECT_EQ(alerts.count, 0);
  Movies().Click(m, a);
  Movies().Failed("format not supported");
  Movies().Failed("format not supported");
  EXPECT_EQ(alerts.count, 1);
  EXPECT_NE(alerts.last_text.find("a.mp4 cannot be played"), std::string::npos);
}

TEST_F(MovieButtonsTest, RemovingButtonsKeepsTheHeldFilmOrClosesIt) {
  AddMovie("a.mp4");
  const int b = AddMovie("b.mp4");
  Movies().Click(m, b);
  player.Take();
  MovieDialogs del;
  del.result = kButtonDelete;
  // A deletion before it renumbers the current button.
  ASSERT_TRUE(EditButtonProperties(m, 0, {}, metrics, del, DiagramButtons()));
  EXPECT_EQ(Movies().Current(), 0);
  EXPECT_EQ(player.Take(), Calls{});
  // Deleting the playing one closes the player first.
  ASSERT_TRUE(EditButtonProperties(m, 0, {}, metrics, del, DiagramButtons()));
  EXPECT_EQ(Movies().Current(), -1);
  EXPECT_EQ(player.Take(), (Calls{"pause", "face", "close"}));
  EXPECT_TRUE(m.ButtonList.empty());
  EXPECT_FALSE(DocumentSaved());
}

TEST_F(MovieButtonsTest, ModeSwitchPausesAndHidesThenShowsTheControls) {
  const int a = AddMovie("a.mp4", true, false, true);
  Movies().PlayMovie(m, a);
  player.Take();
  EXPECT_TRUE(Movies().ShowsButtons(m));
  Movies().ModeSwitched(m, /*toEdit=*/true);
  EXPECT_EQ(player.Take(), (Calls{"pause", "face", "controls hidden"}));
  Movies().ModeSwitched(m, false);
  EXPECT_EQ(player.Take(), (Calls{"controls at 70,142"}));
}

TEST_F(MovieButtonsTest, ToolAndPropertiesCarryTheDialogFields) {
  MovieDialogs dialogs;
  dialogs.result = kModalCancel;
  EXPECT_EQ(MovieButtonTool(m, 0, dialogs), -1);
  EXPECT_TRUE(m.ButtonList.empty());
  // A new button's defaults: sound on, aspect locked, at 25, 25, no size.
  EXPECT_TRUE(dialogs.given.IsNew);
  EXPECT_TRUE(dialogs.given.WithSound);
  EXPECT_TRUE(dialogs.given.LockAspect);
  EXPECT_EQ(dialogs.given.Left, 25);
  EXPECT_EQ(dialogs.given.Width, 0);

  dialogs.result = kModalOk;
  dialogs.edit = [](ButtonDialogFields& f) {
    f.FileName = "clip.avi";
    f.WithSound = false;
    f.AutoRepeat = true;
    f.Width = 320;
    f.Height = 240;
    f.NativeW = 320;
    f.NativeH = 240;
  };
  const int i = MovieButtonTool(m, 0, dialogs);
  ASSERT_EQ(i, 0);
  const DiagramButtonRec& b = m.ButtonList[0];
  EXPECT_EQ(b.ButtonType, TButtonType::MovieBButton);
  EXPECT_EQ(b.LinkButtonFileName, "clip.avi");
  EXPECT_FALSE(b.WithSound);
  EXPECT_TRUE(b.AutoRepeat);
  EXPECT_EQ(b.HoldLeft, 25);
  EXPECT_EQ(b.Width, 320);
  EXPECT_EQ(b.GlyphInd, kFacePlain);  // a film shows its first frame
  EXPECT_EQ(player.Take(), (Calls{"load 0 clip.avi", "first frame", "controls hidden"}));
  EXPECT_FALSE(DocumentSaved());

  // The properties: what the button holds goes to the dialog, a sound file
  // comes back with the movie icon, and the new file is loaded.
  MarkDocumentSaved();
  dialogs.edit = [](ButtonDialogFields& f) {
    f.FileName = "beep.wav";
    f.NativeW = f.NativeH = 0;
    f.ShowButtons = true;
  };
  ASSERT_TRUE(EditButtonProperties(m, 0, {}, metrics, dialogs, DiagramButtons()));
  EXPECT_EQ(dialogs.kind, TButtonType::MovieBButton);
  EXPECT_EQ(dialogs.given.FileName, "clip.avi");
  EXPECT_FALSE(dialogs.given.WithSound);
  EXPECT_TRUE(dialogs.given.AutoRepeat);
  EXPECT_EQ(dialogs.given.NativeW, 320);
  EXPECT_EQ(b.LinkButtonFileName, "beep.wav");
  EXPECT_TRUE(b.ShowButtons);
  EXPECT_EQ(b.GlyphInd, kFaceIcon);
  EXPECT_EQ(player.Take(), (Calls{"load 0 beep.wav", "first frame", "controls at 135,267"}));
  EXPECT_FALSE(DocumentSaved());
}

TEST_F(MovieButtonsTest, DialogModelReadsAndWritesTheFilmName) {
  const int a = AddMovie("a.mp4");
  m.ButtonList[static_cast<size_t>(a)].Caption = "Watch";
  MovieDialogModel d;
  d.LoadFrom(m.ButtonList[static_cast<size_t>(a)]);
  EXPECT_EQ(d.FileName, "a.mp4");
  d.FileName = "b.mp4";
  d.StoreTo(m.ButtonList[static_cast<size_t>(a)]);
  EXPECT_EQ(m.ButtonList[static_cast<size_t>(a)].LinkButtonFileName, "b.mp4");
  EXPECT_EQ(m.ButtonList[static_cast<size_t>(a)].Caption, "Watch");
}

}  // namespace
}  // namespace zor
