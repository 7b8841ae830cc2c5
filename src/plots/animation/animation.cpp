/*
 * Turns the animation orders stored in a plot tab into a sorted list of frames and steps through
 * them by setting and clearing marks on the tab's own records. A player builds the frames once at
 * the start, and each step first hides the ordered items and then reveals the frame's members by
 * list index. The waiting is left to the caller, who asks for the delay after a frame and then
 * advances. The marks live in the tab itself, so a run has to finish through End for them to be
 * taken away.
 */
#include "plots/animation/animation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plots/draw/plot_draw.h"

namespace zor {

// Frames exist just for orders that occur: orders -1 and 3 give frames 1 and 3, and the item of
// order -1 is in both. An order of 0 adds a frame 0 of its own, so a tab with nothing but zero
// orders still has one frame.
std::vector<AnimationFrame> BuildAnimationFrames(const PlotTab& tab) {
  std::vector<int> values;
  auto note = [&](int order) {
    const int v = std::abs(order);
    // The binary search keeps the list sorted and free of duplicates as it grows, which the cut
    // below relies on to keep the lowest values.
    const auto at = std::lower_bound(values.begin(), values.end(), v);
    if (at == values.end() || *at != v) values.insert(at, v);
  };
  for (const PlotCurve& c : tab.Curves) note(c.AnimateOrder);
  for (const PlotObject& o : tab.Objects) note(o.AnimateOrder);
  for (const PlotText& t : tab.Texts) note(t.AnimateOrder);
  if (values.size() > kMaxAnimationFrames) values.resize(kMaxAnimationFrames);

  std::vector<AnimationFrame> frames;
  // With order -2 the tests give false for frame 1 and true for frames 2 and 3; with order 2 just
  // frame 2 matches.
  auto in = [](int order, int value) { return std::abs(order) == value || (order < 0 && -order < value) || order == 0; };
  for (int v : values) {
    AnimationFrame f;
    f.value = v;
    for (size_t i = 0; i < tab.Curves.size(); ++i)
      if (in(tab.Curves[i].AnimateOrder, v)) f.members.push_back({AnimationMember::Kind::Curve, static_cast<int>(i)});
    for (size_t i = 0; i < tab.Objects.size(); ++i)
      if (in(tab.Objects[i].AnimateOrder, v)) f.members.push_back({AnimationMember::Kind::Object, static_cast<int>(i)});
    for (size_t i = 0; i < tab.Texts.size(); ++i)
      if (in(tab.Texts[i].AnimateOrder, v)) f.members.push_back({AnimationMember::Kind::Text, static_cast<int>(i)});
    frames.push_back(std::move(f));
  }
  return frames;
}

int AnimationDelayMs(int interval) {
  // The product is taken in single precision before rounding (halves to even).
  const float x = interval > 0 ? static_cast<float>(interval) : 1e-9f;
  // For a speed of 100 the logarithm is 2, so the delay is (5 - 4.98) * 1000 = 20 ms. A speed of 0
  // enters as 1E-9, logarithm -9, and gives 27410 ms.
  const float lg = static_cast<float>(std::log(static_cast<double>(x)) / 2.3025851);
  const float d = (5.0f - 2.49f * lg) * 1000.0f;
  return static_cast<int>(std::nearbyint(d));
}

std::string FileExtensionLower(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  const size_t dot = fileName.rfind('.');
  // A dot before the last separator belongs to a directory, as in dir.x/file, and starts no
  // extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string e = fileName.substr(dot + 1);
  for (char& ch : e) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return e;
}

std::string AnimationFrameFileName(const std::string& fileName, int frame) {
  const size_t slash = fileName.find_last_of("/\\");
  size_t dot = fileName.rfind('.');
  if (dot != std::string::npos && slash != std::string::npos && dot < slash) dot = std::string::npos;
  const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  // The extension keeps its dot here, so the number can go between the two parts without adding
  // one.
  const std::string ext = dot == std::string::npos ? "" : fileName.substr(dot);
  char number[16];
  std::snprintf(number, sizeof number, "%05d", frame);
  return stem + "_" + number + ext;
}

namespace {

void HideEverything(PlotTab& tab) {
  for (PlotCurve& c : tab.Curves) {
    // Negating the absolute value makes hiding repeatable: a curve already at -3 stays at -3 when
    // the next frame hides it again.
    c.SymbolNo = static_cast<int16_t>(-std::abs(c.SymbolNo));
    c.LineNo = static_cast<int16_t>(-std::abs(c.LineNo));
  }
  // Items of order 0 are left visible here; for objects and texts, being a member of the frame
  // matters just when the order is not 0.
  for (PlotObject& o : tab.Objects) o.AnimateSkip = o.AnimateOrder != 0;
  for (PlotText& t : tab.Texts) t.MarkIt = t.AnimateOrder != 0 ? -1.0f : 0.0f;
}

void Reveal(PlotCurve& c) {
  c.SymbolNo = static_cast<int16_t>(std::abs(c.SymbolNo));
  c.LineNo = static_cast<int16_t>(std::abs(c.LineNo));
}

}  // namespace

void ShowAnimationFrame(PlotTab& tab, const AnimationFrame& frame) {
  HideEverything(tab);
  for (const AnimationMember& m : frame.members) {
    // The frames hold positions, not pointers, so they survive a move of the tab's lists. An index
    // past the end of its list is passed over.
    const size_t i = static_cast<size_t>(m.index);
    switch (m.kind) {
      case AnimationMember::Kind::Curve:
        if (i < tab.Curves.size()) Reveal(tab.Curves[i]);
        break;
      case AnimationMember::Kind::Object:
        if (i < tab.Objects.size()) tab.Objects[i].AnimateSkip = false;
        break;
      case AnimationMember::Kind::Text:
        if (i < tab.Texts.size()) tab.Texts[i].MarkIt = 0;
        break;
    }
  }
}

void RestoreAnimationMarks(PlotTab& tab) {
  for (PlotCurve& c : tab.Curves) Reveal(c);
  for (PlotObject& o : tab.Objects) o.AnimateSkip = false;
  for (PlotText& t : tab.Texts) t.MarkIt = 0;
}

std::vector<CanvasPoint> RunMarkers(const PlotTab& tab, int run) {
  std::vector<CanvasPoint> out;
  if (run < 1) return out;
  const SmallRect& r = tab.Settings.PlotClipRect;
  for (const PlotCurve& c : tab.Curves) {
    if (!c.HotWire || c.NPts < run) continue;
    const size_t k = static_cast<size_t>(run - 1);
    // NPts is a count kept apart from the arrays, so both sizes are tested before X and Y are
    // read. The scale test comes before the mapping to pixels.
    if (k >= c.X.size() || k >= c.Y.size() || !PointOnScale(c, k)) continue;
    const int px = MapToPixel(tab, c, 1, c.X[k]), py = MapToPixel(tab, c, 2, c.Y[k]);
    if (px >= r.Left && px <= r.Right && py >= r.Top && py <= r.Bottom) out.push_back({px, py});
  }
  return out;
}

bool AnimationPlayer::Start(PlotTab& tab, bool toFile) {
  // A run still going is ended while tab_ points to its old tab; after the assignment below, that
  // tab's marks could no longer be reached.
  if (Running()) End();
  tab_ = &tab;
  toFile_ = toFile;
  stopping_ = false;
  frames_ = BuildAnimationFrames(tab);
  if (frames_.empty()) {
    End();
    return false;
  }
  state_ = State::Running;
  current_ = 0;
  ShowAnimationFrame(tab, frames_[0]);
  return true;
}

int AnimationPlayer::DelayMs() const {
  // This test comes before the paused one, so a stopping or file-writing run gets 0 even in the
  // paused state.
  if (!Running() || toFile_ || stopping_) return 0;
  if (state_ == State::Paused) return -1;
  return AnimationDelayMs(tab_->Settings.AnimateInterval);
}

bool AnimationPlayer::Advance() {
  if (!Running()) return false;
  // The paused state is not looked at here: the caller must hold back while DelayMs gives -1.
  ++current_;
  if (current_ >= FrameCount()) {
    // Another pass only for a looping tab on screen that was not stopped.
    if (!toFile_ && !stopping_ && tab_->Settings.Animate == 2) {
      current_ = 0;
    } else {
      End();
      return false;
    }
  }
  ShowAnimationFrame(*tab_, frames_[static_cast<size_t>(current_)]);
  return true;
}

void AnimationPlayer::Pause(bool down) {
  if (!Running()) return;
  state_ = down ? State::Paused : State::Running;
}

void AnimationPlayer::Stop() {
  if (!Running()) return;
  stopping_ = true;
  // Leaving the paused state matters to callers that read state(); the missing delay itself comes
  // from stopping_.
  state_ = State::Running;
}

void AnimationPlayer::Escape() {
  if (!Running() || toFile_) return;
  End();
}

void AnimationPlayer::Close() {
  // End leaves tab_ set, so on an idle player this still reaches the tab of the last run. The
  // pointer therefore has to be kept right with Rebind or Abandon between runs too.
  if (tab_) tab_->Settings.Animate = 0;
  End();
}

void AnimationPlayer::End() {
  // Calling End twice does no harm to the marks, since restoring works on absolute values. After
  // Abandon the pointer is null and no tab is touched.
  if (tab_) RestoreAnimationMarks(*tab_);
  frames_.clear();
  state_ = State::Idle;
  current_ = -1;
  stopping_ = false;
}

namespace {
PlotAnimationService g_noAnimation;
// The pointer is never null, so PlotAnimation can return a reference without a test. An installed
// service is not owned and must be taken out with nullptr before it is destroyed.
PlotAnimationService* g_animation = &g_noAnimation;
}  // namespace

PlotAnimationService& PlotAnimation() { return *g_animation; }
void InstallPlotAnimation(PlotAnimationService* s) { g_animation = s != nullptr ? s : &g_noAnimation; }

}  // namespace zor
