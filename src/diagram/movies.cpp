/*
 * Drives one media player on behalf of the movie buttons in a diagram's ButtonList. A click, a new
 * button or the end of a film arrives as a list index, is checked against the list, and becomes
 * load, play, pause and placing calls on the player. The held film is known by current_ and
 * loaded_ together, so those two must change whenever another film is loaded. announce_ records
 * whether a failure reported later should reach the user. Install has to supply a player before
 * any film can load.
 */
#include "diagram/movies.h"

#include <algorithm>
#include <cmath>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/varupkeep.h"
#include "diagram/editing.h"

namespace zor {

// When the controls are wider than the button the offset is negative: width 100 at left 40 with
// controls 150 wide gives 40 + (-50) / 2 = 15, while the same button at left 10 would give -15 and
// is held at 0.
ControlsPlace MovieControlsPlace(const DiagramButtonRec& b, int controlsWidth) {
  int reference = b.HoldLeft;
  const int var = b.VarNo[0];
  // Variable numbers start at 1, so 0, a number past NVars or a variable without a value leaves
  // HoldLeft as the reference.
  if (var >= 1 && var <= MainBlock().NVars() && MainVariableHasValue(var)) {
    const double v = MainBlock().Var(var).Value;
    // lround has no defined result for NaN or infinity, so such values are ignored.
    if (std::isfinite(v)) reference = static_cast<int>(std::lround(v));
  }
  ControlsPlace p;
  p.left = std::max(0, reference + (b.Width - controlsWidth) / 2);
  p.top = b.HoldTop + b.Height + 2;
  return p;
}

// The previous player is closed here, so it must still exist at this call. Installing the same
// player again only forgets the held film.
void MovieButtons::Install(MoviePlayer* player) {
  if (player_ != nullptr && player_ != player) player_->Close();
  player_ = player;
  current_ = -1;
  loaded_.clear();
  announce_ = false;
}

// The pointer goes into ButtonList and is good only until the list grows or shrinks. Null means a
// bad index or a button of another type.
DiagramButtonRec* MovieButtons::Button(DiagramModel& m, int index) const {
  if (index < 0 || index >= static_cast<int>(m.ButtonList.size())) return nullptr;
  DiagramButtonRec& b = m.ButtonList[static_cast<size_t>(index)];
  return b.ButtonType == TButtonType::MovieBButton ? &b : nullptr;
}

bool MovieButtons::Usable(bool tell) const {
  if (player_ != nullptr && player_->Available()) return true;
  if (tell) Alert(kMoviesUnavailable, kAlertInformation, false);
  return false;
}

void MovieButtons::Step(DiagramModel& m, int index) {
  DiagramButtonRec* b = Button(m, index);
  if (b == nullptr || !Usable(false)) return;
  // Cleared before Load so that a failure while loading stays silent; index and file name are also
  // set first, so Failed has the right name.
  announce_ = false;
  current_ = index;
  loaded_ = b->LinkButtonFileName;
  player_->Load(index, loaded_);
  player_->ShowFirstFrame();
  const ControlsPlace at = MovieControlsPlace(*b, player_->ControlsWidth());
  player_->ShowControls(b->ShowButtons, at.left, at.top);
}

void MovieButtons::PlayMovie(DiagramModel& m, int index) {
  DiagramButtonRec* b = Button(m, index);
  if (b == nullptr || !Usable(true)) return;
  announce_ = true;
  // Must be worked out before current_ is overwritten. The file name counts too, so a button whose
  // file was edited loads again.
  const bool held = index == current_ && loaded_ == b->LinkButtonFileName;
  current_ = index;
  const ControlsPlace at = MovieControlsPlace(*b, player_->ControlsWidth());
  player_->ShowControls(b->ShowButtons, at.left, at.top);
  if (!held) {
    loaded_ = b->LinkButtonFileName;
    player_->Load(index, loaded_);
  }
  player_->Play(b->WithSound);
}

void MovieButtons::Click(DiagramModel& m, int index) {
  DiagramButtonRec* b = Button(m, index);
  if (b == nullptr || !Usable(true)) return;
  announce_ = true;
  // After this block the film counts as held, so PlayMovie below plays it without a second Load.
  if (index != current_ || loaded_ != b->LinkButtonFileName) {
    player_->Close();
    current_ = index;
    loaded_ = b->LinkButtonFileName;
    player_->Load(index, loaded_);
  }
  if (b->ShowButtons) {
    const ControlsPlace at = MovieControlsPlace(*b, player_->ControlsWidth());
    player_->ShowControls(true, at.left, at.top);
  } else if (player_->Playing()) {
    player_->Pause();
    player_->TakeFace();
  } else {
    PlayMovie(m, index);
  }
}

void MovieButtons::EditPress(DiagramModel& m, int index) {
  if (player_ == nullptr || index != current_ || Button(m, index) == nullptr) return;
  if (player_->Playing()) {
    player_->Pause();
    player_->TakeFace();
  }
}

void MovieButtons::Ended(DiagramModel& m) {
  if (player_ == nullptr || current_ < 0) return;
  // Stopping rewinds, so a repeat starts from the beginning; the film is still held and is not
  // loaded again.
  player_->Stop();
  const DiagramButtonRec* b = Button(m, current_);
  if (b != nullptr && b->AutoRepeat) PlayMovie(m, current_);
}

void MovieButtons::Failed(const std::string& reason) {
  if (!announce_) return;
  // One request gives at most one message; PlayMovie or Click arms it again.
  announce_ = false;
  std::string text = "The audio-visual file " + loaded_ + " cannot be played.";
  if (!reason.empty()) text += "\n" + reason;
  Alert(text, kAlertError, true);
}

bool MovieButtons::ShowsButtons(const DiagramModel& m) const {
  if (current_ < 0 || current_ >= static_cast<int>(m.ButtonList.size())) return false;
  const DiagramButtonRec& b = m.ButtonList[static_cast<size_t>(current_)];
  return b.ButtonType == TButtonType::MovieBButton && b.ShowButtons;
}

void MovieButtons::ModeSwitched(DiagramModel& m, bool toEdit) {
  if (player_ == nullptr || current_ < 0) return;
  if (toEdit) {
    if (player_->Playing()) {
      player_->Pause();
      player_->TakeFace();
    }
    player_->ShowControls(false, 0, 0);
  } else if (ShowsButtons(m)) {
    // ShowsButtons has already checked the range of current_, so indexing is within the list.
    const ControlsPlace at = MovieControlsPlace(m.ButtonList[static_cast<size_t>(current_)], player_->ControlsWidth());
    player_->ShowControls(true, at.left, at.top);
  }
}

// With button 3 held, removing button 1 makes it 2, and removing button 5 changes nothing.
void MovieButtons::Removed(int index) {
  if (index < 0 || current_ < 0) return;
  if (index == current_) {
    Reset();
  } else if (index < current_) {
    --current_;
  }
}

void MovieButtons::Reset() {
  if (player_ != nullptr && current_ >= 0) player_->Close();
  current_ = -1;
  loaded_.clear();
  announce_ = false;
}

MovieButtons& Movies() {
  static MovieButtons movies;  // the one media player of the Diagram windows
  return movies;
}

void TakeMovieFields(DiagramButtonRec& b, const ButtonDialogFields& f) {
  b.LinkButtonFileName = f.FileName;
  b.WithSound = f.WithSound;
  b.AutoRepeat = f.AutoRepeat;
  b.ShowButtons = f.ShowButtons;
  b.LockAspect = f.LockAspect;
  b.NativeW = static_cast<int16_t>(f.NativeW);
  b.NativeH = static_cast<int16_t>(f.NativeH);
  b.GlyphFileName.clear();
  // A film shows its first frame; a sound file the movie icon.
  SetButtonFace(b, b.NativeW <= 0 || b.NativeH <= 0 ? kFaceIcon : kFacePlain);
}

int MovieButtonTool(DiagramModel& m, int windowNo, DiagramButtonDialogs& dialogs) {
  if (!RoomInDiagram(m, 1, 0)) return -1;
  // Runs before the dialog opens, so it takes effect even when the user cancels, as does the
  // clearing of the selection below.
  DisposeBackup(m);
  ButtonDialogFields f;
  f.IsNew = true;
  f.WindowNo = windowNo;
  f.PlotWindowNo = -1;
  f.Face = kFacePlain;
  f.WithSound = true;
  f.LockAspect = true;
  f.Left = f.Top = 25;
  f.Width = f.Height = 0;
  const int result = dialogs.EditButton(TButtonType::MovieBButton, f);
  for (DiagramButtonRec& o : m.ButtonList) o.Selected = false;
  if (result != kModalOk) return -1;
  DiagramButtonRec b = NewDiagramButton(TButtonType::MovieBButton, windowNo);
  b.Tag = windowNo;
  b.Caption = f.Caption;
  b.HoldLeft = f.Left;
  b.HoldTop = f.Top;
  b.Width = f.Width;
  b.Height = f.Height;
  b.VarNo = f.VarNo;
  TakeMovieFields(b, f);
  m.ButtonList.push_back(b);
  const int index = static_cast<int>(m.ButtonList.size()) - 1;
  // Step finds the button through the list, so it must follow push_back.
  Movies().Step(m, index);
  MarkDocumentChanged();
  return index;
}

}  // namespace zor
