/*
 * Holds the working copy of one item's format and units while the dialog is open, and writes it
 * back on Apply. The constructor finds the item and copies its fields, the menu methods change
 * only that copy, and Apply checks the units before any record is touched. For a block variable, a
 * negative Show marks it as selected, and differences from the opening snapshot selVar_ decide
 * what the other selected variables receive. Routine parameters use their own Selected flag and
 * take nearly all fields outright. Undo, refresh and key descriptions go through the installed
 * host.
 */
#include "units/dialogs/variable_format.h"

#include <algorithm>
#include <cstdlib>

#include "core/display_style.h"
#include "core/document_state.h"
#include "core/errors.h"
#include "core/numformat.h"
#include "core/textutil.h"
#include "equations/routines.h"
#include "equations/varinfo_directive.h"
#include "equations/vartable.h"
#include "units/unitexpr.h"

namespace zor {

namespace {

// g_host starts at this object and returns to it when nullptr is installed, so callers can
// dereference it without a check. An installed host is not owned here and must outlive its
// installation.
VariableFormatHost g_defaultHost;
VariableFormatHost* g_host = &g_defaultHost;

constexpr int kMaxUnitsChars = 30;
// A string rather than a char, because the dot takes two bytes in UTF-8.
constexpr char kMiddleDot[] = "\u00B7";

// The variables of a set in the order of its display list.
std::vector<int> DisplayList(const BlockRec& b) {
  // Numbers outside 1..NVars are skipped. Once AlphaVar has entries, a variable missing from it is
  // not visited, so a change to the selection does not reach it.
  std::vector<int> out;
  if (!b.AlphaVar.empty()) {
    for (int16_t v : b.AlphaVar)
      if (v >= 1 && v <= b.NVars()) out.push_back(v);
  } else {
    for (int v = 1; v <= b.NVars(); ++v) out.push_back(v);
  }
  return out;
}

// The other part of a complex pair: X_R for X_I and the other way round.
int ComplexPartner(const BlockRec& b, int varNo) {
  // Works on the upper-case name: Z_I looks for Z_R. Returns 0 when there is no such suffix or no
  // such variable, which cannot clash with a variable number because those start at 1.
  const std::string& uc = b.Var(varNo).UCName;
  std::string other;
  if (EndsWith(uc, "_R")) other = uc.substr(0, uc.size() - 2) + "_I";
  else if (EndsWith(uc, "_I")) other = uc.substr(0, uc.size() - 2) + "_R";
  else return 0;
  for (int k = 1; k <= b.NVars(); ++k)
    if (b.Var(k).UCName == other) return k;
  return 0;
}

std::string MemoFromDescription(const std::string& d) {
  std::string m = d;
  std::replace(m.begin(), m.end(), '|', '\n');
  return m;
}

// The cut comes first, so a CR LF pair still counts in full towards the limit. The pair must be
// replaced before the single characters, or "a\r\nb" would become "a||b" instead of "a|b".
std::string DescriptionFromMemo(std::string_view memo) {
  std::string d = CutToChars(memo, kMaxKeyDescription);
  ReplaceAll(d, "\r\n", "|");
  std::replace(d.begin(), d.end(), '\n', '|');
  std::replace(d.begin(), d.end(), '\r', '|');
  return d;
}

bool IsTab(const std::string& tab) { return tab == "Main" || tab == "Key Variables"; }

}  // namespace

std::string VariableFormatHost::KeyDescription(int varNo) {
  if (varNo < 0) return {};
  if (static_cast<int>(VariableComments.size()) <= varNo) {
    // The list cannot deliver it: rebuilt with one entry per Main variable.
    if (VariableComments.size() < static_cast<size_t>(MainBlock().NVars()) + 1)
      VariableComments.resize(static_cast<size_t>(MainBlock().NVars()) + 1);
    // The list grows only as far as the Main set. With 3 variables it has 4 entries, since index 0
    // is not a variable, and asking for number 4 ends here with an empty text.
    if (static_cast<int>(VariableComments.size()) <= varNo) return {};
  }
  return VariableComments[static_cast<size_t>(varNo)];
}

void VariableFormatHost::SetKeyDescription(int varNo, const std::string& text) {
  if (varNo < 0) return;
  // Unlike reading, storing grows the list to whatever number is given, so the text is not lost.
  if (static_cast<int>(VariableComments.size()) <= varNo) VariableComments.resize(static_cast<size_t>(varNo) + 1);
  VariableComments[static_cast<size_t>(varNo)] = text;
}

VariableFormatHost& VariableFormatWindow() { return *g_host; }
void InstallVariableFormatHost(VariableFormatHost* host) { g_host = host != nullptr ? host : &g_defaultHost; }

// Trimming first keeps blanks at the ends from turning into dots. Each inner blank gives its own
// dot, so two blanks in a row give two.
std::string StoredUnitsText(std::string_view typed) {
  std::string s = TrimBlanks(typed);
  std::string out;
  for (char c : s) {
    if (c == ' ') out += kMiddleDot;
    else out += c;
  }
  return CutToChars(out, kMaxUnitsChars);
}

// ---- Opening ----

BlockRec* VariableFormatModel::Block() const {
  // Looked up again on each call instead of keeping a pointer, so a position that is out of range
  // gives null.
  BlockList& bl = Blocks();
  if (request_.block < 0 || request_.block >= static_cast<int>(bl.blocks.size())) return nullptr;
  return bl.blocks[static_cast<size_t>(request_.block)].get();
}

ParRec* VariableFormatModel::Parameter() const {
  FuncProcRec* r = Routine(request_.routine);
  if (r == nullptr || request_.local < 0 || request_.local >= static_cast<int>(r->Pars.size())) return nullptr;
  return &r->Pars[static_cast<size_t>(request_.local)];
}

// valid_ becomes true only after the item is found. On an early return the fields keep their
// defaults and Apply refuses to run.
VariableFormatModel::VariableFormatModel(const VariableFormatRequest& request) : request_(request) {
  if (ForRoutine()) {
    ParRec* p = Parameter();
    if (p == nullptr) return;
    valid_ = true;
    form_ = p->DisplayF;
    units_ = p->Units;
    altUnits_ = p->AltUnits;
    // The sign is not part of the style, so it is dropped before unpacking.
    const DisplayStyle st = UnpackDisplayStyle(std::abs(p->Show));
    fc_ = st.textColor;
    bc_ = st.background;
    hilite_ = st.hilite;
    cs_ = 0;
    return;
  }
  BlockRec* b = Block();
  if (b == nullptr || request_.varNo < 1 || request_.varNo > b->NVars()) return;
  valid_ = true;
  VariableRec& v = b->Var(request_.varNo);
  form_ = v.DisplayF;
  // Opening the dialog already changes the record: the selection mark of the shown variable is
  // removed. ApplyToVariables therefore has to recognise this variable by block and number, not by
  // its sign.
  if (v.Show < 0) v.Show = static_cast<int16_t>(-v.Show);
  const DisplayStyle st = UnpackDisplayStyle(v.Show);
  fc_ = st.textColor;
  bc_ = st.background;
  cs_ = st.complexStyle;
  hilite_ = st.hilite;
  // Taken after the sign is cleared. Apply compares against this copy to learn what the user
  // changed, so it must not be updated while the dialog is open.
  selVar_ = v;
  units_ = v.Units;
  altUnits_ = v.AltUnits;
  // From the Equations window the Solution window's tab does not matter, and the key box is
  // offered as on Main.
  const std::string tab = request_.fromEqnWindow ? std::string("Main") : VariableFormatWindow().CurrentTab();
  mainTab_ = IsTab(tab);
  const bool mainSet = b == &MainBlock();
  keyVisible_ = mainTab_;
  keyChecked_ = mainSet && v.KeyVarNo > 0 && mainTab_;
  if (keyChecked_) memo_ = MemoFromDescription(VariableFormatWindow().KeyDescription(request_.varNo));
  complex_ = b->doComplex;
  // A complex set has no alternate units, and a set that is not complex has no complex style, so
  // the unused field is reset.
  if (complex_) altUnits_.clear();
  else cs_ = 0;
}

std::string VariableFormatModel::Caption() const {
  return request_.caption.empty() ? std::string("Specify Format and Units") : request_.caption;
}

// ---- Menus ----

void VariableFormatModel::ChooseStyle(int style) {
  if (IsString()) return;  // a string variable keeps its style
  if (style != DecStyle::Auto && style != DecStyle::FixedDecimal && style != DecStyle::FloatDecimal &&
      style != DecStyle::EngDecimal && style != DecStyle::TimeForm)
    return;
  form_.Style = static_cast<uint8_t>(style);
  // Time knows only 1 and 2: 4 digits become 2 and 0 becomes 1. The old number is not restored
  // when another style is chosen later.
  if (style == DecStyle::TimeForm) form_.Digits = static_cast<int16_t>(std::clamp<int>(form_.Digits, 1, 2));
}

void VariableFormatModel::ChooseDigits(int digits) {
  // Out-of-range digits are moved to the nearest limit: 12 gives 9, or 2 under Time. The other
  // menu methods ignore a bad value instead.
  const int hi = form_.Style == DecStyle::TimeForm ? 2 : 9;
  const int lo = form_.Style == DecStyle::TimeForm ? 1 : 0;
  form_.Digits = static_cast<int16_t>(std::clamp(digits, lo, hi));
}

void VariableFormatModel::ChooseHilite(int hilite) {
  if (hilite >= kHiliteHidden && hilite <= kHiliteBox) hilite_ = hilite;
}
void VariableFormatModel::ChooseComplex(int style) {
  if (style >= 0 && style <= 2) cs_ = style;
}
void VariableFormatModel::SetFC(int index) {
  if (index >= 0 && index <= 9) fc_ = index;
}
void VariableFormatModel::SetBC(int index) {
  if (index >= 0 && index <= 9) bc_ = index;
}

void VariableFormatModel::SetKeyVariable(bool checked) {
  keyChecked_ = checked;
  // Checking reloads the stored description and replaces memo_. Apply uses its own keyChecked and
  // memo arguments, not these fields.
  if (checked) memo_ = MemoFromDescription(VariableFormatWindow().KeyDescription(request_.varNo));
}

std::string VariableFormatModel::StyleText() const {
  switch (form_.Style) {
    case DecStyle::Auto: return "Auto format";
    case DecStyle::FixedDecimal: return "Fixed decimal";
    case DecStyle::FloatDecimal: return "Exponential";
    case DecStyle::EngDecimal: return "Engineering";
    case DecStyle::TimeForm: return "Time";
    case DecStyle::StrVar: return "String Var";
    default: return std::to_string(form_.Style);
  }
}

std::string VariableFormatModel::DigitsText() const {
  // Clamped again here because a record may open with Time and digits outside 1..2.
  if (form_.Style == DecStyle::TimeForm) return std::clamp<int>(form_.Digits, 1, 2) == 1 ? "Hr:Min" : "Hr:Min:Sec";
  return std::to_string(form_.Digits);
}

std::string VariableFormatModel::HiliteText() const {
  switch (hilite_) {
    case kHiliteHidden: return "Hidden";
    case kHiliteUnderline: return "Underline";
    case kHiliteBold: return "Bold";
    case kHiliteBox: return "Box";
    default: return "Normal";
  }
}

std::string VariableFormatModel::ComplexText() const {
  return cs_ == 1 ? "Polar (deg)" : cs_ == 2 ? "Polar (rad)" : "Rectangular";
}

bool VariableFormatModel::StyleEnabled() const { return hilite_ != kHiliteHidden && !IsString(); }
bool VariableFormatModel::DigitsEnabled() const {
  return hilite_ != kHiliteHidden && form_.Style != DecStyle::Auto && !IsString();
}
bool VariableFormatModel::ComplexEnabled() const { return hilite_ != kHiliteHidden && complex_; }

// ---- Apply ----

bool VariableFormatModel::Apply(std::string_view unitsTyped, std::string_view altTyped, bool keyChecked,
                                std::string_view memo) {
  if (!valid_) return false;
  const std::string units = StoredUnitsText(unitsTyped);
  std::string alt = complex_ ? std::string() : StoredUnitsText(altTyped);
  // The conversion is tested only when both texts are present and the units do not end in '$'.
  if (!units.empty() && !alt.empty() && units.back() != '$') {
    // An error left from earlier would otherwise be taken for a failed conversion.
    ClearError();
    double factor = 1;
    std::string text;
    ConversionFactor(units, alt, factor, text);
    if (ErrorState != 0) {
      ClearError();
      return false;
    }
  }
  // Alternate units mean nothing without units. "F" beside empty units skips the check above and
  // is dropped here.
  if (units.empty()) alt.clear();
  // Reached only after the check has passed, so a refused Apply leaves the previous undo list as
  // it was.
  VariableFormatWindow().ClearUndo();
  if (ForRoutine()) ApplyToRoutine(units, alt);
  else ApplyToVariables(units, alt, keyChecked, memo);
  MarkDocumentChanged();
  VariableFormatWindow().Refresh();
  return true;
}

void VariableFormatModel::ApplyToRoutine(const std::string& units, const std::string& alt) {
  FuncProcRec* r = Routine(request_.routine);
  ParRec* shown = Parameter();
  if (r == nullptr || shown == nullptr) return;
  // A copy, because the loop overwrites the shown parameter. With X and Y both "m" and "ft" typed,
  // comparing with the live X would find "ft" equal once X is done and leave Y at "m".
  const std::string shownUnits = shown->Units;
  const int16_t word = static_cast<int16_t>(PackDisplayStyle(fc_, bc_, hilite_, 0));
  for (size_t i = 0; i < r->Pars.size(); ++i) {
    ParRec& p = r->Pars[i];
    if (!p.Selected && static_cast<int>(i) != request_.local) continue;
    VariableFormatWindow().AddUndo({nullptr, request_.routine, static_cast<int>(i),
                                    static_cast<int16_t>(std::abs(p.Show)), p.DisplayF, p.Units, p.AutoSetUnits, 0,
                                    p.AltUnits});
    // Units are written only when they differ from those shown, so other selected items keep their
    // own. The remaining fields are written regardless.
    if (units != shownUnits) p.Units = units;
    p.AltUnits = alt;
    p.AutoSetUnits = false;
    p.DisplayF = form_;
    p.SetUnits = true;
    p.Show = word;
  }
  for (auto& e : r->Eqns)
    if (e) e->UnitsOK = -9;
}

void VariableFormatModel::ApplyToVariables(const std::string& units, const std::string& alt, bool keyChecked,
                                           std::string_view memo) {
  BlockRec* own = Block();
  const int ownNo = request_.varNo;
  // The undo list: every item the change reaches, as it was.
  for (const auto& bp : Blocks().blocks) {
    if (bp == nullptr) continue;
    for (int k : DisplayList(*bp)) {
      const VariableRec& v = bp->Var(k);
      // This pass must finish before any write, since the writes below replace the old values and
      // can clear the negative marks that select the items.
      if (v.Show >= 0 && !(bp.get() == own && k == ownNo)) continue;
      VariableFormatWindow().AddUndo({bp.get(), 0, k, static_cast<int16_t>(std::abs(v.Show)), v.DisplayF, v.Units,
                                      v.AutoSetUnits, v.KeyVarNo, v.AltUnits});
    }
  }

  VariableRec& v = own->Var(ownNo);
  const int16_t word = static_cast<int16_t>(PackDisplayStyle(fc_, bc_, hilite_, cs_));
  v.DisplayF = form_;
  v.Show = word;
  v.Units = units;
  if (!complex_) v.AltUnits = alt;
  v.AutoSetUnits = false;
  // Both parts of a complex number share one unit. Only Units is copied here; the format and style
  // follow in the loop below through PVarNo.
  if (complex_)
    if (int partner = ComplexPartner(*own, ownNo); partner > 0) own->Var(partner).Units = units;

  const bool mainSet = own == &MainBlock();
  const bool keyWas = selVar_.KeyVarNo > 0;
  // With the key box hidden the argument is ignored and the variable stays key or not, as it was.
  const bool keyNow = keyVisible_ ? keyChecked : keyWas;
  // An existing key number is kept; a new one is drawn only when there is none.
  if (keyNow && v.KeyVarNo < 1) v.KeyVarNo = static_cast<int16_t>(NextKeyVariableNumber());
  if (!keyNow) v.KeyVarNo = 0;
  if (mainSet && v.KeyVarNo > 0 && keyVisible_) VariableFormatWindow().SetKeyDescription(ownNo, DescriptionFromMemo(memo));

  // What the user changed goes to every other selected variable.
  const DisplayStyle was = UnpackDisplayStyle(std::abs(selVar_.Show));
  // If the box still holds "m" as at opening, a selected variable in kPa keeps kPa.
  const bool unitsChanged = units != selVar_.Units || (!complex_ && alt != selVar_.AltUnits);
  const bool keyChanged = keyNow != keyWas;
  for (const auto& bp : Blocks().blocks) {
    if (bp == nullptr) continue;
    BlockRec& b = *bp;
    for (int k : DisplayList(b)) {
      VariableRec& o = b.Var(k);
      if (&b == own && k == ownNo) {
        if (b.doComplex && o.PVarNo > 0 && o.PVarNo <= b.NVars()) {
          b.Var(o.PVarNo).DisplayF = o.DisplayF;
          b.Var(o.PVarNo).Show = o.Show;
        }
        continue;
      }
      if (o.Show >= 0) continue;
      if (unitsChanged) {
        o.Units = units;
        if (!complex_) o.AltUnits = alt;
      }
      o.AutoSetUnits = false;
      // Style and digits are compared separately, so changing only the digits leaves each
      // variable's style alone. A string variable keeps its style in any case.
      if (form_.Style != selVar_.DisplayF.Style && o.DisplayF.Style != DecStyle::StrVar) o.DisplayF.Style = form_.Style;
      if (form_.Digits != selVar_.DisplayF.Digits) o.DisplayF.Digits = form_.Digits;
      // Starts from the variable's own style and replaces only the parts that the user changed.
      DisplayStyle st = UnpackDisplayStyle(std::abs(o.Show));
      if (fc_ != was.textColor) st.textColor = fc_;
      if (bc_ != was.background) st.background = bc_;
      if (hilite_ != was.hilite) st.hilite = hilite_;
      if (cs_ != was.complexStyle) st.complexStyle = cs_;
      const int16_t newWord = static_cast<int16_t>(PackDisplayStyle(st));
      // When the word stays the same the negative value remains, so the variable is still selected
      // for the next change.
      if (newWord != std::abs(o.Show)) o.Show = newWord;  // also clears the selection mark
      if (&b == &MainBlock() && keyChanged) {
        if (!keyNow) o.KeyVarNo = 0;
        else if (o.KeyVarNo < 1) o.KeyVarNo = static_cast<int16_t>(NextKeyVariableNumber());
      }
    }
    // Done for the equations of every block, including blocks where no variable was selected.
    for (auto& e : b.Equations)
      if (e) e->UnitsOK = -9;
  }
}

}  // namespace zor
