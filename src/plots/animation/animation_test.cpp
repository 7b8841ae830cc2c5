/*
 * Checks the frame list, the delay formula, the file names and the player on small tabs built in
 * memory, then checks through a recording canvas that drawing obeys the marks. The player tests
 * keep an untouched copy of the tab and compare the lists with it after each way of ending, so a
 * mark left behind shows up as a difference. No timer is involved: the tests call Advance
 * themselves.
 */
#include "plots/animation/animation.h"

#include "plots/draw/plot_objects.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

using Kind = AnimationMember::Kind;

// Symbol and line get different values that are not 0, so a hidden curve reads -3 and -2 and a
// mix-up of the two fields would show.
PlotCurve Curve(int16_t order) {
  PlotCurve c;
  c.AnimateOrder = order;
  c.SymbolNo = 3;
  c.LineNo = 2;
  return c;
}

// Curves of orders 0, 1, 2, a text of order -1 and an object of order 2.
PlotTab ExampleTab() {
  PlotTab t;
  t.Curves = {Curve(0), Curve(1), Curve(2)};
  PlotText text;
  text.AnimateOrder = -1;
  t.Texts.push_back(text);
  PlotObject o;
  o.AnimateOrder = 2;
  t.Objects.push_back(o);
  return t;
}

TEST(Animation, FramesAndTheirMembers) {
  // The text of order -1 is missing from frame 0 and present in frames 1 and 2, while the curve of
  // order 1 leaves again after frame 1.
  const auto frames = BuildAnimationFrames(ExampleTab());
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].value, 0);
  EXPECT_EQ(frames[0].members, (std::vector<AnimationMember>{{Kind::Curve, 0}}));
  EXPECT_EQ(frames[1].value, 1);
  EXPECT_EQ(frames[1].members, (std::vector<AnimationMember>{{Kind::Curve, 0}, {Kind::Curve, 1}, {Kind::Text, 0}}));
  EXPECT_EQ(frames[2].value, 2);
  EXPECT_EQ(frames[2].members,
            (std::vector<AnimationMember>{{Kind::Curve, 0}, {Kind::Curve, 2}, {Kind::Object, 0}, {Kind::Text, 0}}));

  PlotTab many;
  // The orders are added from 250 down, so the result also proves the sorting: the cut has to keep
  // 1 to 200, not the first 200 added.
  for (int i = 250; i >= 1; --i) many.Curves.push_back(Curve(static_cast<int16_t>(i)));
  const auto capped = BuildAnimationFrames(many);
  ASSERT_EQ(capped.size(), 200u);
  EXPECT_EQ(capped.front().value, 1);
  EXPECT_EQ(capped.back().value, 200);
  EXPECT_TRUE(BuildAnimationFrames(PlotTab{}).empty());
}

TEST(Animation, DelayBySpeed) {
  EXPECT_EQ(AnimationDelayMs(100), 20);
  EXPECT_EQ(AnimationDelayMs(20), 1760);
  EXPECT_EQ(AnimationDelayMs(1), 5000);
  EXPECT_EQ(AnimationDelayMs(0), 27410);
}

TEST(Animation, FrameFileNamesKeepTheRealExtension) {
  EXPECT_EQ(AnimationFrameFileName("x.bmp", 1), "x_00001.bmp");
  EXPECT_EQ(AnimationFrameFileName("x.bmp", 3), "x_00003.bmp");
  EXPECT_EQ(AnimationFrameFileName("cycle.jpeg", 1), "cycle_00001.jpeg");
  // The dot in the directory a.b must not be taken for the start of an extension, neither here nor
  // in the name without one below.
  EXPECT_EQ(AnimationFrameFileName("/tmp/a.b/x.tiff", 12), "/tmp/a.b/x_00012.tiff");
  EXPECT_EQ(AnimationFrameFileName("/tmp/a.b/noext", 2), "/tmp/a.b/noext_00002");
  EXPECT_EQ(FileExtensionLower("C.PNG"), "png");
  EXPECT_EQ(FileExtensionLower("dir.x/file"), "");
}

TEST(Animation, MarksHideAndEveryEndRestores) {
  const PlotTab before = ExampleTab();
  PlotTab t = before;
  AnimationPlayer p;
  ASSERT_TRUE(p.Start(t));
  // Frame 0: only curve 0.
  EXPECT_EQ(t.Curves[0].SymbolNo, 3);
  EXPECT_EQ(t.Curves[1].SymbolNo, -3);
  EXPECT_EQ(t.Curves[1].LineNo, -2);
  EXPECT_EQ(t.Texts[0].MarkIt, -1);
  EXPECT_TRUE(t.Objects[0].AnimateSkip);
  // The speed is set after Start because DelayMs reads it from the tab at each call.
  t.Settings.AnimateInterval = 100;
  EXPECT_EQ(p.DelayMs(), 20);
  ASSERT_TRUE(p.Advance());
  EXPECT_EQ(t.Curves[1].SymbolNo, 3);
  EXPECT_EQ(t.Texts[0].MarkIt, 0);
  p.Pause(true);
  EXPECT_EQ(p.DelayMs(), -1);
  // Stop while paused: the rest of the pass without pauses, then the end.
  p.Stop();
  EXPECT_EQ(p.DelayMs(), 0);
  // Frame 2 is the last of three, so one more step succeeds and the next one ends the run.
  EXPECT_TRUE(p.Advance());
  EXPECT_FALSE(p.Advance());
  EXPECT_FALSE(p.Running());
  EXPECT_EQ(t.Curves, before.Curves);
  EXPECT_EQ(t.Texts, before.Texts);
  EXPECT_EQ(t.Objects, before.Objects);

  // Escape and close end at once; a looping tab goes round until stopped.
  t.Settings.Animate = 2;
  ASSERT_TRUE(p.Start(t));
  // Seven steps from frame 0 through three frames pass the end twice and land on 7 - 6 = frame 1.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(p.Advance());
  EXPECT_EQ(p.CurrentFrame(), 1);
  p.Escape();
  EXPECT_FALSE(p.Running());
  EXPECT_EQ(t.Curves, before.Curves);
  ASSERT_TRUE(p.Start(t));
  p.Close();
  EXPECT_EQ(t.Settings.Animate, 0);
  EXPECT_EQ(t.Texts, before.Texts);

  // Writing files: one pass, no pauses, Escape ignored.
  t.Settings.Animate = 2;
  // Animate is 2, yet a run to files does not loop: after the first frame two steps succeed and
  // the third ends it.
  ASSERT_TRUE(p.Start(t, true));
  EXPECT_EQ(p.DelayMs(), 0);
  p.Escape();
  EXPECT_TRUE(p.Advance());
  EXPECT_TRUE(p.Advance());
  EXPECT_FALSE(p.Advance());
  EXPECT_EQ(t.Curves, before.Curves);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

TEST(Animation, DrawingHonoursTheMarks) {
  PlotTab t;
  PlotObject line;
  line.ObjectType = static_cast<uint8_t>(PlotObjectKind::Line);
  line.LineNo = 1;
  line.theRect = {10, 10, 110, 10};
  line.AnimateOrder = 1;
  t.Objects = {line, line};
  t.Objects[1].AnimateOrder = 0;
  // The frame is written by hand with the second object alone, so the first one, of order 1, is
  // the one skipped.
  ShowAnimationFrame(t, AnimationFrame{0, {{Kind::Object, 1}}});
  ObjectDrawOptions animating;
  animating.Animating = true;
  RecordingCanvas rc;
  DrawPlotObjects({}, rc, t, animating);
  EXPECT_EQ(rc.Of(RecordingCanvas::Op::Line).size(), 1u);
  RestoreAnimationMarks(t);
  RecordingCanvas all;
  // The animating option stays on: both lines come back because the marks are gone, not because
  // the drawing ignores them.
  DrawPlotObjects({}, all, t, animating);
  EXPECT_EQ(all.Of(RecordingCanvas::Op::Line).size(), 2u);
}

}  // namespace
}  // namespace zor
