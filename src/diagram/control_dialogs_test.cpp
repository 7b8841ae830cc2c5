// The check box, radio group, movie, animation bar and frame-saving dialog
// models, and the bounded reader of a film's frame size.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/binio.h"
#include "diagram/control_dialogs.h"
#include "diagram/film_format.h"
#include "diagram/install.h"
#include "documents/doc_test_support.h"
#include "equations/vartable.h"

namespace zor {
namespace {

// Gives each test a document with the diagram model installed on top. Teardown runs in the reverse
// order, so the model is removed while the document still exists.
class ControlDialogsTest : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallDiagramModel();
  }
  void TearDown() override {
    UninstallDiagramModel();
    DocumentTest::TearDown();
  }
  // The tests read 0 as "no such variable".
  int Var(const char* name) { return VariableIndexByName(MainBlock(), name); }
};

// Walks one model through the refusals and then an accepted name, to show that a refused OK binds
// nothing and that the name survives storing and reopening.
TEST_F(ControlDialogsTest, CheckBoxLocationNameAndReopening) {
  CheckBoxDialogModel d;
  d.ActivateNew();
  d.Caption = "Insulated";
  // One is a number with the wrong sign, the other no number at all.
  for (const char* bad : {"-5", "abc"}) {
    d.Left = bad;
    EXPECT_EQ(d.Ok(), DialogField::Left) << bad;
  }
  d.Left = "1000";
  // A dot inside the name is refused, since the binding adds its own suffixes.
  d.Name = "a.b";
  EXPECT_EQ(d.Ok(), DialogField::Name);
  EXPECT_EQ(Var("a.left"), 0);  // nothing bound
  // With an indexed name the suffix goes before the index: "S[2]" binds "S.left[2]".
  d.Name = "S[2]";
  ASSERT_EQ(d.Ok(), DialogField::None);
  EXPECT_EQ(d.theLeft, 1000);
  ASSERT_GT(Var("S.left[2]"), 0);
  EXPECT_EQ(d.VarNo[0], Var("S.left[2]"));
  EXPECT_EQ(d.VarNo[1], Var("S.top[2]"));
  ASSERT_EQ(d.HideVarNo, Var("S.hide[2]"));
  EXPECT_EQ(MainBlock().Var(d.HideVarNo).Guess, 0);
  EXPECT_EQ(MainBlock().Var(d.HideVarNo).Value, 0);
  DiagramCheckBoxRec c;
  d.StoreTo(c);
  // A second model can know the name just through the stored variable numbers.
  CheckBoxDialogModel again;
  again.LoadFrom(c);
  EXPECT_EQ(again.Name, "S[2]");
  EXPECT_EQ(again.Caption, "Insulated");
  // The name is still valid here, so the refusal comes from the caption check ahead of the
  // binding.
  d.Caption.clear();
  EXPECT_EQ(d.Ok(), DialogField::Caption);
}

TEST_F(ControlDialogsTest, RadioPreviewAndStatementsPerButton) {
  RadioDialogModel d;
  d.ActivateNew();
  EXPECT_EQ(d.Memo, std::vector<std::string>{RadioStatementHint(1)});
  d.SetColumns(2);
  d.SetButtonCount(5);
  // (5 + 1) / 2 = 3 rows of 10 / 2 + 18 = 23, plus 20.
  EXPECT_EQ(d.Height, 89);
  d.Memo = {"a=1"};
  // The same call saves "a=1" for the first button before it shows the hint of the second.
  d.SelectButton(1);
  EXPECT_EQ(d.Memo, std::vector<std::string>{"{add ZOR commands that will be executed when button 2 is clicked}"});
  d.Memo = {"a=2"};
  d.SelectButton(0);
  EXPECT_EQ(d.Memo, std::vector<std::string>{"a=1"});
  d.SelectButton(1);
  EXPECT_EQ(d.Memo, std::vector<std::string>{"a=2"});
  d.Name = "R";
  // The second button's memo is still open; OK has to save it for the check on DowhenChecked[1] to
  // hold.
  ASSERT_EQ(d.Ok(), DialogField::None);
  EXPECT_EQ(d.FillColorVarNo, Var("R.color"));
  DiagramRadioGroupRec g;
  d.StoreTo(g);
  EXPECT_EQ(g.Items.size(), 5u);
  EXPECT_EQ(g.DowhenChecked[0], std::vector<std::string>{"a=1"});
  EXPECT_EQ(g.DowhenChecked[1], std::vector<std::string>{"a=2"});
  EXPECT_TRUE(g.DowhenChecked[2].empty());  // the hint line is not a statement
  // Three buttons after five: three items, three lists.
  RadioDialogModel e;
  e.LoadFrom(g);
  EXPECT_EQ(e.Name, "R");
  e.SetButtonCount(3);
  ASSERT_EQ(e.Ok(), DialogField::None);
  e.StoreTo(g);
  EXPECT_EQ(g.Items.size(), 3u);
  EXPECT_EQ(g.DowhenChecked.size(), 3u);
  // Above the limit the count is clamped, not refused.
  e.SetButtonCount(12);
  EXPECT_EQ(e.Buttons.size(), 8u);
}

// An AVI's header: RIFF, hdrl with avih, one audio and one video stream list.
std::vector<uint8_t> Avi(int w, int h) {
  // An id, the body's length and the body. No pad byte is written, which RIFF asks for after odd
  // lengths; the bodies here are all even.
  auto chunk = [](const char* id, const std::vector<uint8_t>& body) {
    ByteWriter c;
    c.Bytes(reinterpret_cast<const uint8_t*>(id), 4);
    c.I32(static_cast<int32_t>(body.size()));
    c.Bytes(body.data(), body.size());
    return c.data();
  };
  // The length of a LIST covers its four-letter kind as well as the parts.
  auto list = [&](const char* kind, const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> body(kind, kind + 4);
    for (const auto& p : parts) body.insert(body.end(), p.begin(), p.end());
    return chunk("LIST", body);
  };
  std::vector<uint8_t> auds(56, 0), vids(56, 0), fmt(40, 0), avih(56, 0);
  std::memcpy(auds.data(), "auds", 4);
  std::memcpy(vids.data(), "vids", 4);
  // The first three fields of a bitmap header: its own size, the width and the height. The rest
  // stays zero.
  ByteWriter f;
  f.I32(40);
  f.I32(w);
  f.I32(h);
  std::memcpy(fmt.data(), f.data().data(), 12);
  // The audio stream comes first, so the reader has to pass over a stream without a frame to reach
  // the video.
  std::vector<uint8_t> hdrl = list("hdrl", {chunk("avih", avih), list("strl", {chunk("strh", auds), chunk("strf", std::vector<uint8_t>(18, 0))}),
                                            list("strl", {chunk("strh", vids), chunk("strf", fmt)})});
  std::vector<uint8_t> body{'A', 'V', 'I', ' '};
  body.insert(body.end(), hdrl.begin(), hdrl.end());
  std::vector<uint8_t> movi = list("movi", {chunk("00dc", std::vector<uint8_t>(100, 7))});
  body.insert(body.end(), movi.begin(), movi.end());
  return chunk("RIFF", body);
}

TEST(FilmFormat, BoundedRiffReader) {
  const std::vector<uint8_t> avi = Avi(320, 240);
  EXPECT_EQ(AviFrameSize(avi, avi.size()), (FilmSize{320, 240}));
  EXPECT_EQ(AviFrameSize(Avi(640, -480), avi.size()), (FilmSize{640, 480}));  // top-down frames
  // Truncated anywhere: no size, no crash.
  for (size_t n = 0; n < avi.size(); n += 7) {
    // The stated size shrinks with the bytes, so even cuts in the movi data, past the complete
    // format, must be refused.
    const std::vector<uint8_t> part(avi.begin(), avi.begin() + static_cast<long>(n));
    EXPECT_FALSE(AviFrameSize(part, part.size())) << n;
  }
  // A chunk claiming more than its list holds.
  std::vector<uint8_t> bad = avi;
  // Bytes 16 to 19 hold the length of the hdrl list, after the 12-byte RIFF header and "LIST". The
  // two low bytes make it 65535.
  bad[16] = 0xFF;
  bad[17] = 0xFF;
  EXPECT_FALSE(AviFrameSize(bad, bad.size()));
}

TEST_F(ControlDialogsTest, MovieDialog) {
  const std::string film = Path("clip.avi");
  const std::vector<uint8_t> avi = Avi(320, 240);
  std::ofstream(film, std::ios::binary).write(reinterpret_cast<const char*>(avi.data()), static_cast<long>(avi.size()));
  MovieDialogModel d;
  d.ActivateNew();
  d.FileName = film;
  d.FileNameChanged();
  EXPECT_EQ(d.Width, "320");
  EXPECT_EQ(d.Height, "240");
  d.Width = "640";
  // 240 * 640 / 320 = 480.
  EXPECT_TRUE(d.WidthExit());
  EXPECT_EQ(d.Height, "480");
  // "X.left" as Left: the variable is added with the current left.
  d.Left = "X.left";
  // Left is read before Top, so X.left is added although this OK is refused.
  d.Top = "12 5";
  EXPECT_EQ(d.Ok(1024, 768), DialogField::Top);
  ASSERT_GT(Var("X.left"), 0);
  EXPECT_EQ(MainBlock().Var(Var("X.left")).Value, 25);
  d.Top = "30";
  d.Width = "0";
  ASSERT_EQ(d.Ok(1024, 768), DialogField::None);
  EXPECT_EQ(d.VarNo[0], Var("X.left"));
  EXPECT_EQ(d.Values[2], 25);  // width 0 stored as 25

  // A truncated film: 352 x 240 and the lock disabled.
  const std::string cut = Path("cut.avi");
  // The avih body runs from byte 32 to 88, so 60 bytes end inside it, before any stream format.
  std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(avi.data()), 60);
  MovieDialogModel t;
  t.FileName = cut;
  t.FileNameChanged();
  EXPECT_EQ(t.Width, "352");
  EXPECT_EQ(t.Height, "240");
  EXPECT_FALSE(t.LockAspectEnabled);
  // A sound file has no frame.
  const std::string wav = Path("beep.wav");
  std::ofstream(wav) << "RIFF";
  MovieDialogModel s;
  s.FileName = wav;
  // For a .wav the name and its existence are enough; the content is not read.
  ASSERT_EQ(s.Ok(1024, 768), DialogField::None);
  EXPECT_EQ(s.NativeW, 0);
  EXPECT_EQ(s.NativeH, 0);
  s.FileName = Path("missing.avi");
  EXPECT_EQ(s.Ok(1024, 768), DialogField::FileName);
}

TEST(AnimationDialogs, TableListAndFrameFiles) {
  AnimationDialogModel a;
  DiagramSettings s;
  s.AnimationAction = 1;
  // Solve Table is asked for, but without tables the single entry is forced.
  a.Activate(s, {}, -1);
  EXPECT_EQ(a.Entries, std::vector<std::string>{"No Parametric Table"});
  EXPECT_FALSE(a.ListEnabled);
  EXPECT_EQ(a.TableID, 0);
  a.Activate(s, {"T1", "T2"}, 1);
  EXPECT_EQ(a.Entries, (std::vector<std::string>{"All Parametric Tables", "T1", "T2"}));
  EXPECT_TRUE(a.ListEnabled);
  a.Left = "-3";
  EXPECT_FALSE(a.Ok());

  // The kept type outlives a test, so it is set here and put back at the end.
  FrameTypeSetting() = FrameFileType::Emf;
  SaveMovieDialogModel m;
  m.Activate();
  m.TypeChanged(FrameFileType::Bmp);
  EXPECT_NE(m.Label.find("Frame_XX.BMP files"), std::string::npos);
  m.Close();
  // A new model starts as Jpg, so Bmp can come just from what Close kept.
  SaveMovieDialogModel again;
  again.Activate();
  EXPECT_EQ(again.Type, FrameFileType::Bmp);
  EXPECT_NE(again.Label.find("Frame_XX.BMP"), std::string::npos);
  EXPECT_EQ(FrameFileName("/tmp/movie/Frame.jpg", 1, FrameFileType::Jpg), "/tmp/movie/Frame_00001.jpg");
  FrameTypeSetting() = FrameFileType::Emf;
}

}  // namespace
}  // namespace zor
