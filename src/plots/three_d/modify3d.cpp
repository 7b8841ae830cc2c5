/*
 * Edits a 3-D plot tab in place while a full copy waits for Cancel. Open takes that copy, makes
 * the undo copy and fills the controls from the last curve; Ok or Cancel ends the session by
 * clearing the tab pointer. The control fields belong to the curve at shown_, so Choose writes
 * them back with Apply before it moves shown_. Lines count from 0, but tab numbers and the curve
 * numbers held in texts count from 1.
 */
#include "plots/three_d/modify3d.h"

#include <algorithm>
#include <cstdlib>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/message_ids.h"

namespace zor {

bool Modify3DModel::Open(PlotList& list) {
  list_ = &list;
  tab_ = nullptr;
  backup_.reset();
  shown_ = -1;
  caption_.clear();
  const int number = list.Current + 1;
  if (number < 1 || number > list.Count()) return false;
  number_ = number;
  // Cancel brings back exactly this.
  backup_ = *list.Tab(number);
  // The steps from here on alter the list and the text marks, so the copy has to be taken first.
  list.Freshen(number);
  list.ClearUndo();
  tab_ = list.Tab(number);
  for (PlotText& t : tab_->Texts) t.MarkIt = 0;
  list.MakeUndo(PlotUndo::Texts | PlotUndo::Objects | PlotUndo::Curves);
  Fill();
  Title = tab_->UserCaption;
  {
    SavedErrorState keep;
    SetPlaceholder(1, std::to_string(number));
    caption_ = LoadMessage(kMsgModifyPlot) + ": " + tab_->UserCaption;
    keep.Restore();
  }
  return true;
}

std::string Modify3DModel::LineText(const PlotCurve& c) {
  std::string s = c.ContourVarAxisName + " vs " + c.AxisName[0] + " and " + c.AxisName[1];
  switch (c.TableNo) {
    case 1: s += " (Parametric table)"; break;
    case 2: s += " (Lookup table)"; break;
    case 3: s += " (Arrays table)"; break;
    case 4: s += " (Integral table)"; break;
    default: break;
  }
  if (s.size() > 255) s.resize(255);
  return s;
}

std::vector<std::string> Modify3DModel::Lines() const {
  std::vector<std::string> out;
  if (tab_)
    for (const PlotCurve& c : tab_->Curves) out.push_back(LineText(c));
  return out;
}

// Renumbers the curves 1..n, which closes gaps after a deletion, and shows the last one. With no
// curve left shown_ is -1 and the controls keep their values.
void Modify3DModel::Fill() {
  int i = 0;
  for (PlotCurve& c : tab_->Curves) c.PlotNo = static_cast<int16_t>(++i);
  shown_ = tab_->Curves.empty() ? -1 : static_cast<int>(tab_->Curves.size()) - 1;
  ShowCurve();
}

void Modify3DModel::ShowCurve() {
  if (!tab_ || shown_ < 0) return;
  const PlotCurve& c = tab_->Curves[static_cast<size_t>(shown_)];
  LineNo = c.LineNo;
  ColorNo = c.ColorNo;
  SymbolSize = c.SymbolSize;
  ShowEvery = c.SymbolShowEvery;
  ShowEveryText = std::to_string(ShowEvery);
  SymbolNo = c.SymbolNo;
}

void Modify3DModel::Apply() {
  if (!tab_) return;
  for (PlotText& t : tab_->Texts) t.MarkIt = 0;
  if (shown_ < 0) return;
  PlotCurve& c = tab_->Curves[static_cast<size_t>(shown_)];
  c.LineNo = static_cast<int16_t>(LineNo);
  c.SymbolNo = static_cast<int16_t>(SymbolNo);
  c.ColorNo = static_cast<int16_t>(ColorNo);
  c.SymbolSize = static_cast<int16_t>(SymbolSize);
  c.SymbolShowEvery = static_cast<int16_t>(ShowEvery);
  c.DoSpline = 0;
}

void Modify3DModel::Choose(int line) {
  if (!tab_) return;
  Apply();
  if (line < 0 || line >= static_cast<int>(tab_->Curves.size())) return;
  shown_ = line;
  ShowCurve();
}

void Modify3DModel::Delete(const std::vector<int>& selected) {
  if (!tab_ || tab_->Curves.empty()) return;
  // Read from the first curve, which may itself be deleted; the value goes to whichever curve
  // comes first afterwards.
  const auto gridLines = tab_->Curves[0].GridLines;
  std::vector<int> lines = selected;
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  // From the last line to the first, so that each number is the curve's own
  // at the moment its texts are adjusted.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const int line = *it;
    if (line < 0 || line >= static_cast<int>(tab_->Curves.size())) continue;
    const int c = line + 1;
    std::vector<PlotText> kept;
    for (PlotText& t : tab_->Texts) {
      bool remove = false;
      // A text belongs to curve c by VarNo = -c or, when VarNo is not negative, by LegendPlotNo =
      // c or -c. Deleting curve 2 drops its texts and turns VarNo -3 into -2, LegendPlotNo 3 into
      // 2 and -3 into -2; a LegendPlotNo of 0 matches no curve and stays.
      if (t.VarNo < 0) {
        const int b = -t.VarNo;
        if (b == c) remove = true;
        else if (b > c) t.VarNo = static_cast<int16_t>(-(b - 1));
      } else {
        const int L = t.LegendPlotNo;
        if (std::abs(L) == c) {
          remove = true;
        } else if (std::abs(L) > c) {
          t.LegendPlotNo = static_cast<int16_t>(L > 0 ? L - 1 : L + 1);
        }
      }
      if (!remove) kept.push_back(std::move(t));
    }
    tab_->Texts = std::move(kept);
    tab_->Curves.erase(tab_->Curves.begin() + line);
  }
  Fill();
  if (!tab_->Curves.empty()) tab_->Curves[0].GridLines = gridLines;
}

int Modify3DModel::MaxSpacing() const {
  if (!tab_ || shown_ < 0) return 1;
  // 50 points allow a spacing up to 49. The floor of 1 covers curves with 0 or 1 point and keeps
  // the bounds of std::clamp in ShowEveryExit in order.
  return std::max(1, tab_->Curves[static_cast<size_t>(shown_)].NPts - 1);
}

void Modify3DModel::SpinDown() {
  if (ShowEvery > 1) --ShowEvery;
  ShowEveryText = std::to_string(ShowEvery);
}

void Modify3DModel::SpinUp() {
  if (shown_ < 0) return;
  if (ShowEvery < MaxSpacing()) ++ShowEvery;
  ShowEveryText = std::to_string(ShowEvery);
}

void Modify3DModel::ShowEveryExit(const std::string& text) {
  ShowEveryText = text;
  if (shown_ < 0) return;
  // Separators are dropped, so "1,000" reads as 1000 and, with 50 points, becomes 49; 0 becomes 1.
  // Empty text or "12x" leaves ShowEvery alone.
  std::string digits;
  for (char ch : text)
    if (ch != ' ' && ch != ',' && ch != '.') digits += ch;
  if (digits.empty()) return;
  char* end = nullptr;
  const long v = std::strtol(digits.c_str(), &end, 10);
  if (end == digits.c_str() || *end != '\0') return;
  ShowEvery = static_cast<int>(std::clamp<long>(v <= 0 ? 1 : v, 1, MaxSpacing()));
}

Modify3DModel::Outcome Modify3DModel::Ok() {
  if (!tab_) return Outcome::Kept;
  Apply();
  tab_->UndoType |= PlotUndo::Texts | PlotUndo::Objects | PlotUndo::Curves;
  Outcome out = Outcome::Kept;
  MarkDocumentChanged();
  if (tab_->Curves.empty()) {
    list_->Freshen(number_);
    list_->Dispose(number_);
    tab_ = nullptr;
    if (list_->Count() == 0) {
      backup_.reset();
      return Outcome::LastTabDeleted;
    }
    list_->Select(0);
    number_ = 1;
    tab_ = list_->Tab(1);
    // The first tab's own title replaces the deleted tab's, since the common end below writes
    // Title into tab_.
    Title = tab_->UserCaption;
    out = Outcome::TabDeleted;
  }
  tab_->UserCaption = Title.size() > 80 ? Title.substr(0, 80) : Title;
  list_->Freshen(number_);
  backup_.reset();
  tab_ = nullptr;
  return out;
}

// After Ok the tab pointer is null, so a late Cancel restores nothing.
void Modify3DModel::Cancel() {
  if (tab_ && backup_) *tab_ = *backup_;
  backup_.reset();
  tab_ = nullptr;
}

}  // namespace zor
