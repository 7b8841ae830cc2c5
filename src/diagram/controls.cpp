/*
 * Carries out what the user does with the diagram's live controls: slider moves, drop-down
 * choices, check boxes and radio buttons become changes to item records and main-block variables.
 * The check box and radio handlers change the record, mark the document changed and call
 * UpdateAfterDiagramInput, which has the installed host update the equations while the shown
 * values are carried across by name. A drop-down change does the same when an entry has statements
 * after "//", and otherwise just passes on its value. SliderMoved writes the new value and returns
 * the text to show. A separate part splits an entry's markup into runs of text with their own
 * face, size, rise and accent.
 */
#include "diagram/controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>

#include "core/charsets.h"
#include "core/document_state.h"
#include "core/greek_names.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "diagram/diagram_draw_rules.h"
#include "diagram/run_items.h"
#include "equations/compile_state.h"
#include "equations/solution_state.h"

namespace zor {
namespace {

DiagramControlHost g_defaultHost;
// Points at the default host until another is installed, so callers need no null test.
DiagramControlHost* g_host = &g_defaultHost;  // the installed host

bool ValidMain(int n) { return n >= 1 && n <= MainBlock().NVars(); }

bool IsInput(const DiagramTextRec& t) { return t.TextType == static_cast<uint8_t>(DiagTextType::inputvar); }
bool IsOutput(const DiagramTextRec& t) { return t.TextType == static_cast<uint8_t>(DiagTextType::outputvar); }

// The statements after "//" of an entry; "" when it has none.
std::string AfterSlashes(std::string_view s) {
  // Cuts at the first "//"; a later one stays in the result. An entry ending in "//" also gives
  // "", so callers that care must look for the slashes themselves.
  const size_t p = s.find("//");
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p + 2));
}

}  // namespace

void UpdateAfterDiagramInput() {
  // The values shown now, by name: the compile may renumber the variables.
  std::map<std::string, double> shown;
  BlockRec& before = MainBlock();
  for (int n = 1; n <= before.NVars(); ++n) {
    const VariableRec& v = before.Var(n);
    // Cleared and unset values are left out, so they cannot overwrite what the update gives. Keys
    // are upper case because names match without regard to case.
    if (!v.isStringVar && v.Value != kCleared && !IsNotSet(v.Value)) shown[UpperCase(v.Name)] = v.Value;
  }
  DiagramControls().DiagramUpdate();
  // The block is fetched again, as nothing read before the update may be relied on.
  BlockRec& after = MainBlock();
  for (int n = 1; n <= after.NVars(); ++n) {
    VariableRec& v = after.Var(n);
    if (v.InUse <= 0) continue;  // not used, or fixed by the update itself
    // If T was variable 3 showing 25 and is variable 5 now, it is found as "T" and shows 25 again.
    // Names new since the update keep what it gave them.
    if (auto it = shown.find(UpperCase(v.Name)); it != shown.end()) v.Value = it->second;
  }
  // The values the single-unknown equations gave are current; the unknowns
  // keep the last results, out of date. A failed update leaves none current.
  if (EquationsCompiled) RecordDiagramUpdate();
  else ForgetSolution();
}

bool DiagramControlHidden(const DiagramControlRec& c) {
  // The 0.99 leaves room for a calculated 1 that comes out slightly low. An invalid variable
  // number leaves the decision to the flag.
  return c.Hidden || (ValidMain(c.HideVarNo) && MainBlock().Var(c.HideVarNo).Value > 0.99);
}

DiagramControlHost& DiagramControls() { return *g_host; }
// The host is not owned: it must stay alive until another is installed. Null brings back the
// default one.
void InstallDiagramControlHost(DiagramControlHost* host) { g_host = host != nullptr ? host : &g_defaultHost; }

// ---- Sliders -------------------------------------------------------------------

double SliderValue(int pos, double lower, double upper, bool integersOnly) {
  // The cast keeps the division from being a whole-number one. Halfway between limits 10 and 20
  // gives 15.
  const double v = static_cast<double>(pos - kSliderMin) / (kSliderMax - kSliderMin) * (upper - lower) + lower;
  return integersOnly ? std::round(v) : v;
}

int SliderPosition(double value, double lower, double upper) {
  // Equal limits would divide by zero, and a value that is not finite has no position; both put
  // the thumb at the start.
  if (!(upper != lower) || !std::isfinite(value)) return kSliderMin;
  const double p = (value - lower) / (upper - lower) * (kSliderMax - kSliderMin) + kSliderMin;
  // A value outside the limits parks the thumb at an end: with 0 to 10, a value of 12 gives
  // kSliderMax.
  return std::clamp(static_cast<int>(std::lround(p)), kSliderMin, kSliderMax);
}

bool SliderLimits(const DiagramModel& m, int item, double& lower, double& upper) {
  if (item < 0 || static_cast<size_t>(item) >= m.TextList.size()) return false;
  const DiagramTextRec& t = m.TextList[static_cast<size_t>(item)];
  if (!ValidMain(t.VarNo)) return false;
  VariableRec& v = MainBlock().Var(t.VarNo);
  // Limits given by other variables are copied into the slider's own variable on each call, so
  // SliderMoved works with their present values.
  if (ValidMain(v.LowerVarNo)) v.Lower = MainBlock().Var(v.LowerVarNo).Value;
  if (ValidMain(v.UpperVarNo)) v.Upper = MainBlock().Var(v.UpperVarNo).Value;
  lower = v.Lower;
  upper = v.Upper;
  return std::isfinite(lower) && std::isfinite(upper);
}

std::string SliderMoved(DiagramModel& m, int item, int pos) {
  double lower = 0, upper = 0;
  // An empty result here means nothing was changed; with SliderShowValue set it comes after a move
  // that did take effect.
  if (!SliderLimits(m, item, lower, upper)) return {};
  DiagramTextRec& t = m.TextList[static_cast<size_t>(item)];
  VariableRec& v = MainBlock().Var(t.VarNo);
  const bool integers = t.Slider && t.Slider->IntegerOnly;
  v.Value = SliderValue(pos, lower, upper, integers);
  t.Value = v.Value;
  // The item keeps the number without digit grouping, while the text returned for display has it.
  t.theText = FormatNumberUngrouped(v.Value, v.DisplayF);
  if (t.SliderShowValue) return {};
  return FormatNumber(v.Value, v.DisplayF);
}

// ---- Drop-down lists ------------------------------------------------------------

std::vector<std::string> ParseEntriesText(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  // Runs up to and including the end, so a last line without a line break is taken too. "\r\n"
  // gives an empty line between the two characters, which is skipped like any blank line.
  while (i <= text.size()) {
    size_t e = text.find_first_of("\r\n", i);
    if (e == std::string_view::npos) e = text.size();
    std::string line(text.substr(i, e - i));
    if (!line.empty()) {
      // Quotes come off just as a pair, and a lone one stays. The line '' becomes an empty entry,
      // which is kept, so quoting is the way to get a blank choice.
      if (line.size() > 1 && line.front() == '\'' && line.back() == '\'') line = line.substr(1, line.size() - 2);
      out.push_back(line);
    }
    if (e == text.size()) break;
    i = e + 1;
  }
  return out;
}

bool RefreshDropDownEntries(DiagramTextRec& t) {
  if (t.FileNo <= 0) return false;
  bool read = false;
  std::string name = StringByIndex(t.FileNo);
  if (name.empty()) name = t.theText;
  const std::optional<std::string> path = LocateFile(Trim(name));
  if (!path) {
    // A missing file ends the link, but the entries read earlier stay usable.
    t.FileNo = 0;
  } else {
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(*path, ec);
    const int64_t stamp = ec ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
    // Any difference in the file time counts, older or newer, so a restored older file is read as
    // well.
    if (stamp != t.EntriesFileTime) {
      std::string data;
      // Reads at most 4 MiB. When reading fails the stamp is not taken over, so the next call
      // tries again.
      if (ReadWholeFile(*path, data, std::size_t{4} << 20)) {
        if (!t.DropDown) t.DropDown.emplace();
        t.DropDown->Items = ParseEntriesText(data);
        t.EntriesFileTime = stamp;
        read = true;
      }
    }
  }
  // Checked even when nothing was read: an index outside the list falls back to the first entry.
  if (t.DropDown && !t.DropDown->Items.empty() &&
      (t.DropDownIndex < 0 || static_cast<size_t>(t.DropDownIndex) >= t.DropDown->Items.size()))
    t.DropDownIndex = 0;
  return read;
}

std::string DropDownTextForm(const std::vector<std::string>& entries) {
  std::string s;
  // Writes string numbers rather than texts, so entries may contain blanks. Strings 12 and 40 give
  // "12 40 ", with a blank after the last.
  for (const std::string& e : entries) s += std::to_string(InternString(e)) + " ";
  return s;
}

std::vector<std::string> DropDownEntriesFromTextForm(std::string_view text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t e = text.find(' ', i);
    if (e == std::string_view::npos) e = text.size();
    if (e > i) {
      // Pieces that are not numbers are skipped, so the result can be shorter than the text.
      if (std::optional<int32_t> n = GroupedStrToInt(text.substr(i, e - i))) out.push_back(StringByIndex(*n));
    }
    i = e;
  }
  return out;
}

// Acts on statements of the form "T=?" and passes over the rest. With enter the variable's output
// item becomes an input, without it the input goes back to an output. Returns the number of items
// switched.
int SwitchDropDownInputs(DiagramModel& m, int windowNo, std::string_view statements, bool enter) {
  const char sep = StatementSeparator;
  int changed = 0;
  size_t i = 0;
  while (i <= statements.size()) {
    size_t e = statements.find(sep, i);
    if (e == std::string_view::npos) e = statements.size();
    std::string part(statements.substr(i, e - i));
    RemoveBlanks(part);
    const size_t q = part.find("=?");
    // Blanks are gone by now, so "T = ?" matches too; q > 0 asks for a name before the sign.
    if (q != std::string::npos && q > 0) {
      const int var = VariableIndexByName(MainBlock(), UpperCase(part.substr(0, q)));
      if (ValidMain(var)) {
        for (DiagramTextRec& t : m.TextList) {
          if (t.WindowNo != windowNo || t.VarNo != var) continue;
          if (enter && IsOutput(t)) {
            const VariableRec& v = MainBlock().Var(var);
            t.TextType = static_cast<uint8_t>(DiagTextType::inputvar);
            // The new input starts from the variable's present value, so the switch itself does
            // not alter the number.
            t.theText = FormatNumberUngrouped(v.Value, v.DisplayF);
            t.Value = v.Value;
            DiagramEdit().ChangingEdit = true;
            DiagramEdit().Text = t.theText;
            DiagramEdit().ChangingEdit = false;
            ++changed;
            // One item per statement: further items of the same variable in this window are left
            // as they are.
            break;
          }
          if (!enter && IsInput(t)) {
            t.TextType = static_cast<uint8_t>(DiagTextType::outputvar);
            ++changed;
            break;
          }
        }
      }
    }
    if (e == statements.size()) break;
    i = e + 1;
  }
  return changed;
}

std::string DropDownCaption(std::string_view entry) {
  const size_t cut = entry.find("//");
  if (cut == std::string_view::npos) return std::string(entry);
  // "Water // T=?" shows as "Water"; the blanks before the slashes go as well.
  return TrimRightBlanks(entry.substr(0, cut));
}

void DropDownChanged(DiagramModel& m, int item, int newIndex) {
  if (item < 0 || static_cast<size_t>(item) >= m.TextList.size()) return;
  DiagramTextRec* t = &m.TextList[static_cast<size_t>(item)];
  if (!t->DropDown || newIndex < 0 || static_cast<size_t>(newIndex) >= t->DropDown->Items.size()) return;
  DiagramEditBox& box = DiagramEdit();
  box.Item = item;
  ForgetSolution();
  // theText still holds the entry chosen before. Both entries are copied, because the switching
  // below can rewrite item texts.
  const std::string before = t->theText;
  const std::string entry = t->DropDown->Items[static_cast<size_t>(newIndex)];
  const std::string leave = AfterSlashes(before), enter = AfterSlashes(entry);
  // Tested apart from leave and enter, since those are also empty when nothing follows the
  // slashes.
  const bool hadSlashes = before.find("//") != std::string::npos;
  const bool hasSlashes = entry.find("//") != std::string::npos;
  const int windowNo = t->WindowNo;
  t->DropDownIndex = static_cast<int16_t>(newIndex);
  // Leaving goes before entering. From "A//T=?" to "B//T=?" T turns into an output and back into
  // an input; the other way round it would end as an output.
  if (hadSlashes) SwitchDropDownInputs(m, windowNo, leave, false);
  if (hasSlashes) SwitchDropDownInputs(m, windowNo, enter, true);
  // Looked up again by index, so the code below does not lean on a pointer taken before the
  // switching.
  t = &m.TextList[static_cast<size_t>(item)];
  box.Item = item;
  UnloadHide(m, box);
  box.Item = -1;
  box.Visible = false;
  MarkDocumentChanged();
  // Neither entry switches inputs, so the equations stand and passing the item's value to its
  // variable is enough.
  if (!hadSlashes && !hasSlashes) {
    if (ValidMain(t->VarNo)) MainBlock().Var(t->VarNo).Value = t->Value;
    DiagramControls().RedrawAll();
    return;
  }
  UpdateAfterDiagramInput();
  DiagramControls().CheckShowWindow();
  DiagramControls().RedrawAll();
}

// ---- Formatted entries ------------------------------------------------------------

namespace {

// Builds the runs character by character.
class RunBuilder {
 public:
  explicit RunBuilder(double size) : normal_(size), size_(size) {}
  void Put(std::string_view s, bool symbol = false) {
    if (s.empty()) return;
    const bool sym = symbol || symbolFace_;
    // Text joins the last run while face, size and rise agree, so characters put one at a time
    // still form one run. After an accent sealed_ forces a new run.
    if (!sealed_ && !runs_.empty() && runs_.back().symbol == sym && runs_.back().size == size_ &&
        runs_.back().rise == rise_) {
      runs_.back().text += s;
      return;
    }
    EntryRun r;
    r.text = std::string(s);
    r.symbol = sym;
    r.size = size_;
    r.rise = rise_;
    runs_.push_back(std::move(r));
    sealed_ = false;
  }
  // Ends the current part first, so scripts do not nest and sizes start from the normal one. At
  // size 12 the script is 10 high and raised by 2.5.
  void StartRaised() {
    EndPart();
    part_ = 1;
    size_ = ScriptSize();
    rise_ = size_ / 4;
  }
  void StartLowered() {
    EndPart();
    part_ = -1;
    size_ = ScriptSize();
    // Measured on the normal size: 12 gives -4.5.
    rise_ = -normal_ * 3 / 8;
  }
  void EndPart() {
    part_ = 0;
    size_ = normal_;
    rise_ = 0;
  }
  // Also leaves the symbol face, which EndPart keeps.
  void Normal() {
    EndPart();
    symbolFace_ = false;
  }
  // The next accent covers what is drawn from here on.
  void SpanStartsHere() {
    span_ = runs_.size();
    spanOffset_ = 0;
    // Later text may be joined to the last run, so the mark is that run and an offset into it, not
    // just the next run's index.
    if (!runs_.empty()) {
      span_ = runs_.size() - 1;
      spanOffset_ = runs_.back().text.size();
    }
  }
  void Accent(AccentKind k) {
    size_t from = span_;
    if (from < runs_.size() && spanOffset_ > 0) {
      EntryRun& r = runs_[from];
      // For "a b" marked after the blank the offset is 2: the run splits into "a " and "b", and
      // the accent goes on "b". The text is cut before the insert, because inserting may
      // invalidate r.
      if (spanOffset_ < r.text.size()) {
        EntryRun tail = r;
        tail.text = r.text.substr(spanOffset_);
        r.text.resize(spanOffset_);
        runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(from) + 1, tail);
      }
      // Moves past the unaccented part; if the mark was at the run's end, the span begins with the
      // next run.
      ++from;
    }
    for (size_t i = from; i < runs_.size(); ++i) runs_[i].accent = k;
    sealed_ = true;  // what follows is not under the accent
  }
  int Part() const { return part_; }
  void SetSymbolFace(bool on) { symbolFace_ = on; }
  std::vector<EntryRun> Take() { return std::move(runs_); }

 private:
  // Small sizes lose 2, larger ones a quarter: 12 gives 10 and 20 gives 15.
  double ScriptSize() const { return normal_ < 16 ? normal_ - 2 : normal_ * 3 / 4; }
  std::vector<EntryRun> runs_;
  double normal_, size_, rise_ = 0;
  int part_ = 0;  // 1 raised, -1 lowered
  bool symbolFace_ = false, sealed_ = false;
  size_t span_ = 0, spanOffset_ = 0;
};

// A Greek letter name at the start of s (letters only): its length, and the
// letter as Unicode; 0 when s does not begin with one.
size_t GreekPrefix(std::string_view s, std::string& letter) {
  size_t n = 0;
  while (n < s.size() && std::isalpha(static_cast<unsigned char>(s[n]))) ++n;
  if (n == 0) return 0;
  std::string name(s.substr(0, n));
  bool greek = false;
  GreekName(name, -1, greek);
  // The whole stretch of letters has to be the name: "alpha1" gives 5, while "alphabet" is not
  // taken as alpha with more letters behind it.
  if (!greek) return 0;
  letter = SymbolTextToUtf8(name);
  return n;
}

}  // namespace

// Works in stages: the statements after "//" are cut off, a leading Greek name is drawn, suffix
// codes in the remainder are converted, and the result is read character by character.
std::vector<EntryRun> FormattedEntryRuns(std::string_view entry, const EntryRunOptions& o) {
  RunBuilder b(o.size);
  std::string s(entry);
  if (const size_t cut = s.find("//"); cut != std::string::npos) s.resize(cut);
  if (s == "??") {
    b.Put(" ");
    return b.Take();
  }
  size_t i = 0;
  // A leading Greek letter name (the part before the first "_").
  if (o.formattedNames) {
    const size_t us = s.find('_');
    std::string letter;
    const size_t n = GreekPrefix(std::string_view(s).substr(0, us), letter);
    // The name must be the whole entry or end right at the "_": "alpha_1" starts with the letter,
    // "alpha 1" stays plain text.
    if (n > 0 && (us == std::string::npos ? n == s.size() : n == us)) {
      b.Put(letter, true);
      i = n;
    }
  }
  std::string rest = s.substr(i);
  // Done after the Greek name has been taken off, so i starts again at 0 on the converted
  // remainder.
  ConvertNameSuffixCodes(rest);
  s = rest;
  bool quoted = false;
  for (i = 0; i < s.size(); ++i) {
    const char c = s[i];
    // Quote marks switch literal text on and off and are not drawn themselves; between them "_"
    // and "^" are ordinary characters.
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted) {
      b.Put(std::string_view(&s[i], 1));
      continue;
    }
    switch (c) {
      case '\x01':
        b.Normal();
        break;
      case ' ':
      case '/':
      case ']':
        b.EndPart();
        b.Put(std::string_view(&s[i], 1));
        // An accent code further on reaches back to here. "-" and "=" below end a script too but
        // set no mark, so in "a-b\^" the hat covers all three characters.
        b.SpanStartsHere();
        break;
      case '-':
      case '=':
        b.EndPart();
        b.Put(std::string_view(&s[i], 1));
        break;
      case '^':
      case '|':
        b.StartRaised();
        break;
      case '_': {
        // A second "_" within a subscript is drawn as a comma, so "1_2" in the lowered part reads
        // "1,2".
        if (b.Part() < 0) {
          b.Put(",");
          break;
        }
        // "_@" ends the script and draws nothing.
        if (i + 1 < s.size() && s[i + 1] == '@') {
          b.EndPart();
          ++i;
          break;
        }
        b.StartLowered();
        std::string_view after = std::string_view(s).substr(i + 1);
        if (UpperCase(after.substr(0, 8)) == "INFINITY") {
          b.Put("\u221E", true);
          // Lands on the last letter of the word; the loop's own step moves past it.
          i += 8;
          break;
        }
        std::string letter;
        if (o.formattedNames) {
          if (const size_t n = GreekPrefix(after, letter)) {
            b.Put(letter, true);
            i += n;
          }
        }
        break;
      }
      case '\\': {
        // A backslash at the very end is dropped.
        if (i + 1 >= s.size()) break;
        const char d = s[++i];
        switch (d) {
          case 's': b.SetSymbolFace(true); break;
          case 'n': b.SetSymbolFace(false); break;
          case '_': b.Accent(AccentKind::Bar); break;
          case '^': b.Accent(AccentKind::Hat); break;
          case '.': b.Accent(AccentKind::Dot); break;
          case ':': b.Accent(AccentKind::DoubleDot); break;
          case '~': b.Accent(AccentKind::Tilde); break;
          case 'u': b.StartRaised(); break;
          case 'd': b.StartLowered(); break;
          // An unknown code draws the character itself, at normal size.
          default:
            if (b.Part() != 0) b.EndPart();
            b.Put(std::string_view(&s[i], 1));
            break;
        }
        break;
      }
      default:
        // In UTF-8 this byte also occurs inside characters, as in "å". It counts as infinity just
        // at the start or after a plain ASCII byte.
        if (static_cast<unsigned char>(c) == 165 && (i == 0 || static_cast<unsigned char>(s[i - 1]) < 0x80)) {
          b.Put("\u221E", true);
          break;
        }
        // Characters of several bytes arrive a byte at a time and come together again because Put
        // joins them into one run.
        b.Put(std::string_view(&s[i], 1));
        break;
    }
  }
  return b.Take();
}

std::string EntryRunsText(const std::vector<EntryRun>& runs) {
  std::string s;
  for (const EntryRun& r : runs) s += r.text;
  return s;
}

// ---- Check boxes and radio groups --------------------------------------------------

bool CheckBoxClicked(DiagramModel& m, int index, bool editMode) {
  if (editMode || index < 0 || static_cast<size_t>(index) >= m.CheckButtonList.size()) return false;
  DiagramCheckBoxRec& c = m.CheckButtonList[static_cast<size_t>(index)];
  // Flipped ahead of the update, so that the update already sees the new state.
  c.Checked = !c.Checked;
  MarkDocumentChanged();
  UpdateAfterDiagramInput();
  DiagramControls().RedrawAll();
  return true;
}

bool RadioGroupClicked(DiagramModel& m, int index, int button, bool editMode) {
  if (index < 0 || static_cast<size_t>(index) >= m.RadioGroupList.size()) return false;
  DiagramRadioGroupRec& g = m.RadioGroupList[static_cast<size_t>(index)];
  if (editMode) {
    // In edit mode a click chooses nothing: the selection returns to the last button accepted.
    g.ItemIndex = g.LastButtonChecked;
    return false;
  }
  if (button < 0 || static_cast<size_t>(button) >= g.Items.size()) return false;
  g.ItemIndex = button;
  MarkDocumentChanged();
  UpdateAfterDiagramInput();
  // Set after the update, through a fresh lookup rather than the reference taken before the host
  // ran.
  m.RadioGroupList[static_cast<size_t>(index)].LastButtonChecked = button;
  DiagramControls().RedrawAll();
  DiagramControls().CheckShowWindow();
  return true;
}

bool SetRadioButtons(DiagramRadioGroupRec& g, const std::vector<std::string>& captions,
                     const std::vector<std::vector<std::string>>& statements) {
  // Refuses a wrong count outright and leaves the group as it was, where the dialog's
  // SetButtonCount clamps.
  if (captions.size() < 2 || captions.size() > static_cast<size_t>(kMaxRadioButtons)) return false;
  g.Items = captions;
  g.DowhenChecked.assign(captions.size(), {});
  for (size_t i = 0; i < captions.size() && i < statements.size(); ++i) g.DowhenChecked[i] = statements[i];
  // Going from five buttons to three with index 4 checked leaves nothing checked: ItemIndex
  // becomes -1, and a LastButtonChecked of 4 follows it.
  if (g.ItemIndex >= static_cast<int>(captions.size())) g.ItemIndex = -1;
  if (g.LastButtonChecked >= static_cast<int>(captions.size())) g.LastButtonChecked = g.ItemIndex;
  return true;
}

}  // namespace zor
