// The setting directives: unit system, stop criteria, keyboard convention,
// tab stops, integration steps, Integral table, trace, reference states,
// window requests and named constants.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <optional>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/prefs.h"
#include "core/run_context.h"
#include "core/substances.h"
#include "core/textutil.h"
#include "core/varupkeep.h"
#include "core/window_slots.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/propcalls.h"
#include "equations/services.h"
#include "equations/dispatch.h"
#include "equations/routines.h"

namespace zor {

using namespace stmttext;

namespace {

// Gives an empty text when there is no blank, so a directive written without arguments reaches its
// reader with no words at all. Further leading blanks stay in the result; the callers trim or
// split it.
std::string AfterFirstBlank(const std::string& u) {
  size_t b = u.find(' ');
  return b == std::string::npos ? std::string() : u.substr(b + 1);
}

// A run of blanks yields no empty words, so callers can index the result without testing for them.
// Just the space character separates; commas have to be turned into blanks beforehand.
std::vector<std::string> BlankWords(const std::string& s) {
  std::vector<std::string> out;
  std::string w;
  for (char c : s) {
    if (c == ' ') {
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

// Commas become blanks, but not one between two digits: that is a decimal
// comma (or a mistake the value's reading refuses), and a blank there would
// cut the value short ("VAR=0,001" read as 0). The list separator of the
// decimal comma (';') separates as well. "= " and " =" become "=".
std::string KeyValueText(std::string s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ListSeparator && ListSeparator != ',') s[i] = ' ';
    // With ',' as a separator, "IT=100,RES=1E-6" splits because a letter follows the comma, while
    // "VAR=0,001" stays whole because digits stand on both sides.
    if (s[i] == ',' && !(i > 0 && IsDigit(s[i - 1]) && i + 1 < s.size() && IsDigit(s[i + 1]))) s[i] = ' ';
  }
  ReplaceAllAnsi("= ", "=", s);
  ReplaceAllAnsi(" =", "=", s);
  return Trim(s);
}

// A real number written with a point, or in the user's convention.
std::optional<double> PointReal(const std::string& s) {
  double v = 0;
  if (!TryParseRealEitherForm(s, v)) return std::nullopt;
  return v;
}

// A directive that cannot be read as written ends the compilation with its
// statement shown: a setting left as it was, or a value cut short, would
// solve other equations than the text says.
void SyntaxError(const char* directive) {
  // An error that already stands is kept, so the first cause is the one reported and its
  // placeholder is not overwritten.
  if (ErrorState > 0) return;
  SetPlaceholder(1, directive);
  SetError(kMsgDirectiveSyntax);
}


}  // namespace

// Reads into a copy and assigns s at the very end, so one bad word leaves all the criteria as they
// were. On failure bad holds the word at fault, on success it is empty. With keyThenValue set, "IT
// 100" is accepted beside "IT=100". The keys are compared in capitals, so the text must already be
// upper case.
bool ReadStopCriteria(const std::string& text, bool keyThenValue, StopCriteriaRec& s, std::string& bad) {
  StopCriteriaRec read = s;
  const std::vector<std::string> words = BlankWords(KeyValueText(text));
  for (size_t i = 0; i < words.size(); ++i) {
    bad = words[i];
    // Without '=' eq is npos, and substr(0, npos) gives the whole word, so key is right in both
    // forms.
    const size_t eq = words[i].find('=');
    const std::string key = words[i].substr(0, eq);
    std::string v;
    if (eq != std::string::npos) {
      v = Trim(words[i].substr(eq + 1));
    } else if (keyThenValue && i + 1 < words.size() && words[i + 1].find('=') == std::string::npos) {
      // Advancing i here uses up the value word; otherwise the next round would take it for a key
      // and refuse it.
      v = words[++i];
      bad += " " + v;
    } else {
      return false;  // a key without its value, or a word on its own
    }
    // The keys and the words they begin (IT, ITER, ITERATIONS, RES,
    // RESIDUALS, VAR, VARCHANGE, TIME).
    const bool iter = key == "IT" || StartsWith(key, "ITER");
    const bool res = StartsWith(key, "RES"), var = StartsWith(key, "VAR"), time = StartsWith(key, "TIME");
    if (!(iter || res || var || time) || v.empty()) return false;
    if (iter || time) {
      const auto n = GroupedStrToInt(v);
      // Iterations is stored as a 16-bit integer, hence the limit of 32767, which does not apply
      // to Time.
      if (!n || *n < 1 || (iter && *n > 32767)) return false;
      if (iter)
        read.Iterations = static_cast<int16_t>(*n);
      else
        read.Time = *n;
    } else {
      const auto r = PointReal(v);
      // A tolerance of zero asks for as close as the arithmetic goes.
      if (!r || !std::isfinite(*r) || *r < 0 || *r > 1) return false;
      (res ? read.ResidTol : read.VarChangeTol) = *r;
    }
  }
  bad.clear();
  s = read;
  return true;
}

void ParseStopCriteriaDirective(const std::string& u) {
  std::string bad;
  if (!ReadStopCriteria(AfterFirstBlank(u), false, StopCriteria(), bad)) SyntaxError("$StopCriteria");
}

// Applies the words from left to right to the unit settings. The same enum value serves both
// systems: kP is kPa in SI and psia in English units, CF is C or F, KR is K or R, so the letter
// written does not itself choose the system. A word that fits no case changes nothing.
void ParseUnitSystemDirective(const std::string& u) {
  if (CurrentRoutineNo > 0) {
    SetError(kMsgUnitSystemInRoutine);
    return;
  }
  PropertyFactory().InvalidateCaches();
  std::string text = Trim(AfterFirstBlank(u));
  std::replace(text.begin(), text.end(), ',', ' ');
  UnitInfoRec& r = UnitInfo();
  const UnitInfoRec held = r;
  for (const std::string& w : BlankWords(text)) {
    // Taken afresh for each word, because an earlier word may have switched the system: in "SI PA"
    // the pressure unit is accepted, in "ENG PA" it is not.
    const bool si = r.Units == UnitType::SI;
    if (w == "SI") {
      r.Units = UnitType::SI;
    } else if (StartsWith(w, "ENG")) {
      r.Units = UnitType::Eng;
    } else if (w == "MASS") {
      r.Specific = SpecificType::Mass;
    } else if (StartsWith(w, "MOL")) {
      r.Specific = SpecificType::Molar;
    } else if (StartsWith(w, "DEG")) {
      r.Trig = TrigType::Degrees;
      // Factor from an angle in the chosen unit to radians: 30 degrees give 30 * 0.01745 = 0.5236.
      // It has to change together with Trig.
      r.RDConv = 0.0174532925199433;
    } else if (StartsWith(w, "RAD")) {
      r.Trig = TrigType::Radians;
      r.RDConv = 1.0;
    } else if (w == "KPA" || w == "PSIA" || w == "PSI") {
      r.PUnits = PUnitType::kP;
    } else if (w == "BAR" || w == "ATM") {
      r.PUnits = PUnitType::baratm;
    } else if (w == "PA" && si) {
      r.PUnits = PUnitType::Pa;
    } else if (w == "MPA" && si) {
      r.PUnits = PUnitType::MPa;
    } else if (w == "C" || w == "F") {
      r.TUnits = TUnitType::CF;
    } else if (w == "K" || w == "R") {
      r.TUnits = TUnitType::KR;
    } else if (w == "J" && si) {
      r.EUnits = EnergyType::Joule;
    } else if (w == "KJ" && si) {
      r.EUnits = EnergyType::kJoule;
    }
  }
  const bool changed = r.Units != held.Units || r.Specific != held.Specific || r.TUnits != held.TUnits ||
                       r.PUnits != held.PUnits || r.Trig != held.Trig || r.EUnits != held.EUnits;
  // Statements above the directive were compiled under the former units, so a real change in the
  // first pass asks for another pass and drops the routines to have them compiled again. The
  // comparison is with the settings on entry, so words that cancel each other out cause no extra
  // pass.
  if (changed && CompilePass == 1) {
    SecondPassNeeded = true;
    DropRoutinesForSecondPass();
  }
}

// The first two letters after the eight of KEYBOARD choose the convention. The character sets are
// switched when the decimal separator really differs, and the second pass then reads the text from
// its start in the new convention. A repeat of the convention in force asks for nothing.
void ParseKeyboardDirective(const std::string& u) {
  std::string k = TrimLeft(u.size() > 8 ? u.substr(8) : std::string()).substr(0, 2);
  if (k == "US" && DecimalSeparator != '.') {
    SetDecimalPointCharsets();
    SecondPassNeeded = true;
  } else if (k == "EU" && DecimalSeparator != ',') {
    SetDecimalCommaCharsets();
    SecondPassNeeded = true;
  }
}

void ParseTabStopsDirective(const std::string& u) {
  FormatInfoRec& f = FormatInfo();
  const auto held = f.TabWidth;
  std::array<double, 5> pos{0, 0, 0, 0, 0};
  double factor = UnitInfo().Units == UnitType::SI ? 1.0 : 1.0 / 2.54;
  size_t b = u.find(' ');
  // With no blank the directive word itself becomes the text; it is neither a number nor CM or IN,
  // so a directive without arguments ends as a syntax error.
  std::string text = b == std::string::npos ? u : u.substr(b + 1);
  int count = 0;
  bool bad = false;
  std::string tok;
  // Called at each separator and once more after the loop for the last word, which no separator
  // follows. Empty tokens from repeated separators are passed over. A sixth number or an unknown
  // word sets bad, and then no tab width is touched.
  auto takeToken = [&]() {
    if (tok.empty()) return;
    std::string t = tok;
    tok.clear();
    if ((t[0] >= '0' && t[0] <= '9') || t[0] == '.' || t[0] == DecimalSeparator) {
      auto v = PointReal(t);
      if (!v || count >= 5) {
        bad = true;
        return;
      }
      // The positions are kept as written and scaled after the loop, so CM or IN applies to all of
      // them wherever it stands in the list.
      pos[static_cast<size_t>(count++)] = *v;
    } else if (t == "CM") {
      factor = 1.0 / 2.54;
    } else if (t == "IN") {
      factor = 1.0;
    } else {
      bad = true;
    }
  };
  for (char c : text) {
    if (bad) break;
    if (c == ' ' || (c == ListSeparator && DecimalSeparator != ',')) {
      takeToken();
    } else if (c == ListSeparator) {
      takeToken();
    } else {
      tok += c;
    }
  }
  if (!bad) takeToken();
  if (bad) {
    SetPlaceholder(1, "TABSTOPS");
    SetError(kMsgDirectiveSyntax);
    return;
  }
  const double ppi = EquationsWindow().PixelsPerInch();
  for (size_t i = 0; i < 5; ++i) {
    // Widths are held in hundredths of a pixel: 0.5 inch at 96 pixels per inch gives 0.5 * 96 *
    // 100 = 4800. Positions not given stay 0. The cap keeps the conversion within a 32-bit
    // integer.
    double v = std::round(pos[i] * factor * ppi * 100.0);
    f.TabWidth[i] = v > 2e9 ? 2000000000 : static_cast<int32_t>(v);
  }
  // The window is told when the widths differ from those held on entry, so compiling the same text
  // again does not set the tabs anew.
  if (f.TabWidth != held) EquationsWindow().ApplyTabStops();
}

void ParseIntegralAutoStepDirective(const std::string& u) {
  std::string text = KeyValueText(AfterFirstBlank(u));
  IntegralStepSettingsRec& s = IntegralStepSettings();
  const char* dir = "$INTEGRALAUTOSTEP";
  // A word that cannot be read is said at once, as a warning (the solution
  // that follows stands); the setting it names takes its fallback (or
  // stays), and the other words and the compilation go on.
  auto badWord = [&]() {
    if (ErrorState > 0) return;
    SetPlaceholder(1, dir);
    Alert(LoadMessage(kMsgDirectiveSyntax), kAlertWarning, true);
  };
  bool minGiven = false, maxGiven = false, reduceGiven = false, increaseGiven = false;
  for (const std::string& w : BlankWords(text)) {
    static const char* const keys[] = {"FIXED", "RICHARDSON", "VARY", "MIN", "MAX", "REDUCE", "INCREASE"};
    int key = -1;
    for (int i = 0; i < 7; ++i)
      if (StartsWith(w, keys[i])) key = i;
    // Every word is a key of these with its value (RICHARDSON alone, or
    // =ON or =OFF); a misspelt key or an empty value is no setting to pass over.
    size_t eq = w.find('=');
    if (key < 0 || (eq == std::string::npos && key != 1)) {
      badWord();
      continue;
    }
    if (eq == std::string::npos) continue;  // RICHARDSON alone, as it has always been read
    std::string v = Trim(w.substr(eq + 1));
    if (key == 1 && v != "ON" && v != "OFF") {
      badWord();
      continue;
    }
    auto n = GroupedStrToInt(v);
    // A whole count may be written as a number with an exponent (1E5).
    if (!n) {
      // "1E5" is no integer text but reads as the real 100000, which is whole and in range, so it
      // counts; 2.5 does not. The range test comes before the cast because converting a larger
      // real to int is undefined.
      const auto r = PointReal(v);
      if (r && std::isfinite(*r) && *r == std::floor(*r) && *r >= 1 && *r <= 2147483647.0)
        n = static_cast<int>(*r);
    }
    // A count that is not a whole number above 0 gives the setting its
    // fallback: the default fixed step of 1/250, one step between changes,
    // a largest step of 1/50, a smallest step of 1/2000.
    const bool good = n && *n >= 1;
    switch (key) {
      case 0:
        // Counts are stored as their reciprocal, a fraction of the whole interval: FIXED=100 gives
        // a step of 0.01.
        s.IntegralFixedStep = good ? 1.0 / *n : 1.0 / 250;
        break;
      case 1:
        s.IntegralRichardson = v == "ON";
        break;
      case 2:
        s.IntegralCutEveryNSteps = good ? *n : 1;
        // VARY makes the step negative and keeps its size, while FIXED writes a positive one. When
        // both words are given, the later one therefore decides the sign.
        if (good) s.IntegralFixedStep = -std::fabs(s.IntegralFixedStep);
        break;
      case 3:
        // The names cross over here: the least number of steps sets the largest step, and the
        // greatest number sets the smallest. MIN=50 gives a maximum step of 0.02, and MAX=2000 a
        // minimum step of 0.0005.
        s.IntegralMaxStep = good ? 1.0 / *n : 1.0 / 50;
        minGiven = true;
        break;
      case 4:
        s.IntegralMinStep = good ? 1.0 / *n : 1.0 / 2000;
        maxGiven = true;
        break;
      case 5:
      case 6: {
        auto r = PointReal(v);
        if (!r || !std::isfinite(*r) || *r <= 0) {
          badWord();  // the tolerance stays as it was
          // Inside the switch this continues the loop over the words, so the general check after
          // the switch does not warn a second time.
          continue;
        }
        (key == 5 ? s.IntegralHalve : s.IntegralDouble) = *r;
        (key == 5 ? reduceGiven : increaseGiven) = true;
        break;
      }
    }
    // REDUCE and INCREASE take real tolerances such as 0.001, for which good is false although the
    // value is fine; RICHARDSON takes ON or OFF. These three have had their own checks above.
    if (key != 5 && key != 6 && key != 1 && !good) badWord();
  }
  // More steps at the least than at the most: the stepping takes the two the
  // other way round, and says so.
  if ((minGiven || maxGiven) && s.IntegralMaxStep < s.IntegralMinStep && s.IntegralMaxStep > 0)
    AddMessageWarning(kMsgIntegralStepCountsSwapped, {std::to_string(std::lround(1.0 / s.IntegralMaxStep)),
                                                      std::to_string(std::lround(1.0 / s.IntegralMinStep)), ""});
  // A step increased at a relative error above the one at which it is
  // reduced would grow and shrink by turns: the stepping takes the two the
  // other way round, and says so, as for the counts.
  if ((increaseGiven || reduceGiven) && s.IntegralDouble > s.IntegralHalve) {
    AddMessageWarning(kMsgIntegralToleranceSwapped, {FormatNumber(s.IntegralDouble, DecForm{DecStyle::Auto, 6}),
                                                     FormatNumber(s.IntegralHalve, DecForm{DecStyle::Auto, 6}), ""});
  }
  // The document's copy of the settings (saved with it).
  FormatInfoRec& f = FormatInfo();
  f.IntegralFixedStep = s.IntegralFixedStep;
  // The document's field has 16 bits, so a larger count is clamped there, while the working
  // settings keep it whole: VARY=100000 is copied as 32767.
  f.IntegralCutEveryNSteps = static_cast<int16_t>(std::clamp(s.IntegralCutEveryNSteps, -32768, 32767));
  f.IntegralMaxStep = s.IntegralMaxStep;
  f.IntegralMinStep = s.IntegralMinStep;
  f.IntegralHalve = s.IntegralHalve;
  f.IntegralDouble = s.IntegralDouble;
  f.RichardsonExtrap = s.IntegralRichardson;
}

// The table is accepted in the main program and in subprograms. Routines and modules raise an
// error; an external subprogram gets a warning and the compilation goes on. The argument text is
// stored unread, and its being non-empty is also what the INTEGRALT condition of $IF tests.
// BeginDirectivePass clears it at the start of a compilation.
void ParseIntegralTableDirective(const std::string& u) {
  std::string a = TrimLeft(AfterFirstBlank(u));
  if (CurrentRoutineNo > 0) {
    const FuncProcRec* r = Routine(CurrentRoutineNo);
    std::string name = r != nullptr ? r->Name : std::string();
    bool proc = r != nullptr && !r->IsFunction();
    SetPlaceholder(1, std::string(proc ? "Procedure " : "Function ") + name);
    SetError(kMsgIntegralTablePlacement);
    return;
  }
  BlockRec& b = CurrentBlock();
  if (&b != &MainBlock() && !b.isSubProgram) {
    SetPlaceholder(1, "Module " + b.Name);
    SetError(kMsgIntegralTablePlacement);
    return;
  }
  if (b.isExternal) {
    SetPlaceholder(1, "Subprogram " + b.Name);
    Warnings().AddWarning(LoadMessage(kMsgIntegralTableExternal));
    return;
  }
  b.IntegralTableS = a;
}

// Names can be looked up reliably only once the variables exist, so the first pass merely asks for
// a second one. The trace is started in that later pass, and only while a solve command runs.
// Variables are added to those already traced, so several directives accumulate.
void ParseTraceDirective(const std::string& u) {
  SecondPassNeeded = true;
  if (CompilePass == 1 || !ActiveRun().SolveCommandRunning) return;
  std::string text = Trim(u.size() > 5 ? u.substr(5) : std::string());
  std::vector<int> vars = TraceVariables;
  int length = TraceLength;
  BlockRec& b = CurrentBlock();
  while (!text.empty()) {
    std::string tok;
    NextToken(text, tok);
    if (tok.empty()) break;
    if (tok[0] == '/') {
      auto n = GroupedStrToInt(tok.substr(1));
      // A length beyond a million values would only exhaust memory.
      if (n && *n >= 2) length = std::min(*n, 1000000);
      continue;
    }
    int k = VariableIndexByName(b, tok);
    // An unknown name gives no positive index and is passed over, as is a variable already in the
    // list. The list stops growing at 255 variables.
    if (k > 0 && std::find(vars.begin(), vars.end(), k) == vars.end() && vars.size() < 255) vars.push_back(k);
  }
  StartTrace(vars, length);
}

// Expects a substance name and a state code, parted by a blank or the list separator. Without any
// blank after the directive word it does nothing; with a name but no code it reports a format
// error.
void ParseReferenceDirective(const std::string& u) {
  size_t blank = u.find(' ');
  if (blank == std::string::npos) return;
  std::string rest = TrimLeft(u.substr(blank + 1));
  size_t end = rest.find(' ');
  if (end == std::string::npos) end = rest.find(ListSeparator);
  if (end == std::string::npos) {
    SetPlaceholder(1, "$REFERENCE");
    MessageHelpContext = 409;
    SetError(kMsgUnrecognizedDirectiveFormat);
    return;
  }
  std::string name = rest.substr(0, std::min<size_t>(end, 30));
  // In "R134A, NBP" the blank ends the name, leaving the list separator attached to it; in "R134A
  // ,NBP" the separator leads the code instead. Both are stripped, here and just below.
  if (!name.empty() && name.back() == ListSeparator) name.pop_back();
  std::string code = Trim(rest.substr(end + 1));
  if (!code.empty() && code[0] == ListSeparator) code = Trim(code.substr(1));
  // Replaced before the lookup and before the entry is recorded, so R717 and AMMONIA share one
  // entry in ReferenceStates and a later directive under either name updates it.
  if (name == "R744") name = "CARBONDIOXIDE";
  if (name == "R717") name = "AMMONIA";
  if (name == "R600") name = "N-BUTANE";
  if (name == "R290") name = "PROPANE";
  int n = FindSubstance(name);
  if (n < 0) {
    SetPlaceholder(1, name);
    MessageHelpContext = 360;
    SetError(kMsgNotASubstance);
    return;
  }
  SubstanceRec& s = SubstanceTable()[static_cast<size_t>(n)];
  if (s.Kind != kSubstanceHelmholtz) {
    SetPlaceholder(1, s.Name);
    SetError(kMsgReferenceStateFixed);
    return;
  }
  int c;
  if (code == "DFT")
    c = 0;
  else if (code == "NBP")
    c = 1;
  else if (StartsWith(code, "ASH"))
    c = 2;
  else if (code == "IIR")
    c = 3;
  else {
    SetPlaceholder(1, code);
    SetError(kMsgUnknownReferenceState);
    return;
  }
  // The table entry takes effect at once, and ReferenceStates records the choice, one entry per
  // name. BeginDirectivePass resets both, so a directive removed from the text leaves no reference
  // state behind.
  s.ReferenceState = static_cast<uint8_t>(c);
  for (auto& e : ReferenceStates) {
    if (e.first == name) {
      if (e.second != c) {
        e.second = c;
        SecondPassNeeded = true;
      }
      return;
    }
  }
  ReferenceStates.emplace_back(name, c);
  SecondPassNeeded = true;
}

// ---- Window requests ----

namespace {

struct WindowWord {
  const char* word;
  int slot;
};
// In the order they are looked for.
const WindowWord kWindowWords[] = {
    {"SOLUTION", kSlotSolution}, {"PARAMETRIC", kSlotParametric}, {"ARRAYS", kSlotArrays},
    {"INTEGRAL", kSlotIntegral}, {"DIAGRAM", kSlotDiagram},       {"PLOT", kSlotPlot},
    {"LOOKUP", kSlotLookup},     {"EQUATION", kSlotEquations},    {"FORMAT", kSlotFormatted},
    {"COMP", kSlotCompFlow},     {"RESIDUALS", kSlotResiduals},   {"REPORT", kSlotReport},
    {"CALCULATOR", kSlotCalculator}};

// The callers cut off SHOW or HIDE, so the text begins with WINDOW: "WINDOW PLOT FIG 1" becomes
// "PLOT FIG 1".
std::string WindowText(const std::string& text) {
  std::string t = UpperCase(text);
  if (StartsWith(t, "WINDOW")) t = t.substr(6);
  return TrimLeft(t);
}

// Position of a window word in the text (SOLUTION only at its start).
size_t FindWindowWord(const std::string& t, const WindowWord& w) {
  // SOLUTION is looked for first, so finding it anywhere would misread a tab name: "LOOKUP
  // SOLUTION DATA" must still mean the Lookup window.
  if (w.slot == kSlotSolution) return StartsWith(t, "SOLUTION") ? 0 : std::string::npos;
  return t.find(w.word);
}

// The windows for which the text after the window word is taken as a tab name. For the others that
// text is ignored.
bool SlotHasName(int slot) {
  return slot == kSlotSolution || slot == kSlotParametric || slot == kSlotLookup || slot == kSlotDiagram ||
         slot == kSlotArrays || slot == kSlotPlot;
}

}  // namespace

// The first word of the table that is found decides, and one directive requests one window. The
// flag is merely set here; ApplyWindowRequests does the showing. Tab names are kept in capitals,
// since WindowText has converted the text.
void ParseShowWindowDirective(const std::string& text) {
  std::string t = WindowText(text);
  for (const WindowWord& w : kWindowWords) {
    size_t p = FindWindowWord(t, w);
    if (p == std::string::npos) continue;
    ShowWindowFlags[static_cast<size_t>(w.slot)] = true;
    if (SlotHasName(w.slot)) {
      std::string name = Trim(t.substr(p + std::string(w.word).size()));
      if (!name.empty()) ShowWindowTabNames[static_cast<size_t>(w.slot)] = name.substr(0, 255);
    }
    return;
  }
  // Reached when no window word was found, so "PLOT NONE" asks for a plot tab named NONE. On its
  // own, NONE withdraws all the show requests made so far.
  if (t.find("NONE") != std::string::npos) ShowWindowFlags.fill(false);
}

void ParseHideWindowDirective(const std::string& text) {
  std::string t = WindowText(text);
  for (const WindowWord& w : kWindowWords) {
    if (w.slot == kSlotCalculator) break;  // the calculator is not hidden by a directive
    if (FindWindowWord(t, w) == std::string::npos) continue;
    const bool optional = w.slot == kSlotArrays || w.slot == kSlotIntegral || w.slot == kSlotPlot ||
                          w.slot == kSlotFormatted || w.slot == kSlotCompFlow || w.slot == kSlotResiduals ||
                          w.slot == kSlotReport;
    // A window of this kind that does not exist is not flagged, and the search goes on with the
    // later words of the table instead of ending.
    if (optional && !Windows().WindowExists(w.slot)) continue;
    // The window is hidden at once, and the flag lets ApplyWindowRequests hide it again after
    // windows have been shown.
    HideWindowFlags[static_cast<size_t>(w.slot)] = true;
    Windows().HideWindow(WindowSlotName(w.slot));
    return;
  }
}

// Shows first and hides afterwards, so a window named in both kinds of directive ends up hidden.
// Slots count from 1, and those with an empty name are skipped.
void ApplyWindowRequests() {
  for (int s = 1; s <= kWindowTableSize; ++s)
    if (ShowWindowFlags[static_cast<size_t>(s)] && *WindowSlotName(s)) Windows().ShowWindow(WindowSlotName(s));
  for (int s = 1; s <= kLoopedWindowSlots; ++s)
    if (HideWindowFlags[static_cast<size_t>(s)] && *WindowSlotName(s)) Windows().HideWindow(WindowSlotName(s));
}

// ---- Named constants ----

std::vector<ConstantRec>& ConstantList() {
  static std::vector<ConstantRec> list;
  return list;
}

namespace {

// Index into the Value, TextV and Units pairs of a constant: 0 holds the SI entry, 1 the English
// one.
int UnitIndex() { return UnitInfo().Units == UnitType::SI ? 0 : 1; }

// Names match without regard to case. The pointer leads into the vector and is invalid once a
// constant is appended, so it must not be kept across a push_back.
ConstantRec* FindConstant(const std::string& name) {
  std::string u = UpperCase(name);
  for (ConstantRec& c : ConstantList())
    if (UpperCase(c.Name) == u) return &c;
  return nullptr;
}

double ConstantTextValue(const std::string& text, bool& ok) {
  double v = 0;
  ok = TryParseReal(text, v);
  return v;
}

}  // namespace

bool ConstantValueByName(const std::string& name, double& value) {
  return Constants().ValueByName(name, value);
}

void ChangeConstantValue(const std::string& name, const std::string& description, const std::string& v1,
                         const std::string& u1, const std::string& v2, const std::string& u2) {
  Constants().Change(name, description, v1, u1, v2, u2);
}

// Returns the value for the unit system in force at the call, so the same name can give another
// number after a unit directive. For an unknown name value is left untouched.
bool BuiltinConstantValueByName(const std::string& name, double& value) {
  const ConstantRec* c = FindConstant(name);
  if (c == nullptr) return false;
  value = c->Value[static_cast<size_t>(UnitIndex())];
  return true;
}

// A name starts with a letter and ends in '#' for a number or "#$" for a text; a lone "#" is
// refused. Both values are read before the list is touched, so a value that cannot be read leaves
// an existing constant as it was.
void BuiltinChangeConstantValue(const std::string& name, const std::string& description,
                                const std::string& v1, const std::string& u1, const std::string& v2,
                                const std::string& u2) {
  const bool numeric = name.size() >= 2 && name.back() == '#';
  const bool text = name.size() >= 3 && name.compare(name.size() - 2, 2, "#$") == 0;
  const bool letter = !name.empty() && std::isalpha(static_cast<unsigned char>(name[0]));
  if (!letter || !(numeric || text)) {
    SetError(kMsgConstantNameForm);
    return;
  }
  ConstantRec rec;
  rec.Name = name.substr(0, 30);
  rec.Description = description;
  rec.TextV = {v1, v2};
  rec.Units = {u1, u2};
  for (size_t i = 0; i < 2; ++i) {
    bool ok = true;
    rec.Value[i] = text ? 0.0 : ConstantTextValue(rec.TextV[i], ok);
    if (!ok) {
      SetPlaceholder(1, rec.TextV[i]);
      SetError(kMsgEvaluationFailed);
      return;
    }
  }
  ConstantRec* old = FindConstant(name);
  if (old == nullptr) {
    ConstantList().push_back(rec);
    return;
  }
  const size_t k = static_cast<size_t>(UnitIndex());
  // Only the entry of the unit system in force decides about the warning; a change in the other
  // one is stored silently. Texts are compared without regard to case, as their numeric values are
  // both 0.
  const bool differs = old->Value[k] != rec.Value[k] || (text && UpperCase(old->TextV[k]) != UpperCase(rec.TextV[k]));
  rec.Changed = true;
  *old = rec;
  if (differs) {
    SetPlaceholder(1, name);
    Warnings().AddWarning(LoadMessage(kMsgConstantChanged));
  }
}

// '#' counts as an operator because it marks the name of another constant, which has to be
// evaluated too. Character 192 is taken as a minus by EvaluateConstantExpression.
bool HasConstantOperator(const std::string& text) {
  return text.find_first_of("+-*/#") != std::string::npos || text.find(static_cast<char>(192)) != std::string::npos;
}

// Returns 0 on any error, which is also a valid result, so the caller has to look at ErrorState.
double EvaluateConstantExpression(const std::string& text) {
  if (text.find_first_of("()") != std::string::npos) {
    SetError(kMsgParenInConstant);
    return 0;
  }
  // Operands and operators left to right; * and / are applied at once, +
  // and - wait for the next term.
  double sum = 0, term = 0;
  // For "2+3*4-6/2": '+' moves 2 into sum, 3*4 makes term 12, '-' raises sum to 14, 6/2 makes term
  // 3, and the return gives 14 - 3 = 11. The last term is joined at the return because no operator
  // follows it.
  char addOp = '+', mulOp = 0;
  bool expectOperand = true;
  size_t i = 0;
  const size_t n = text.size();
  auto applyMul = [&](double v) -> bool {
    if (mulOp == 0) {
      term = v;
    } else if (mulOp == '*') {
      term *= v;
    } else {
      if (v == 0) {
        SetError(kMsgDivZero);
        return false;
      }
      term /= v;
    }
    return true;
  };
  while (i < n) {
    char c = text[i];
    if (c == ' ') {
      ++i;
      continue;
    }
    if (expectOperand) {
      size_t start = i;
      // A sign is accepted just as the very first character of the text; "2*-3" ends as a syntax
      // error.
      if (c == '-' && i == 0) ++i;
      if (i < n && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == DecimalSeparator)) {
        while (i < n && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == DecimalSeparator)) ++i;
        if (i < n && (text[i] == 'E' || text[i] == 'e')) {
          ++i;
          // The sign of an exponent is taken in with the number; left out, "1E-5" would be cut at
          // the minus and not read as one value.
          if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
          while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        }
        double v = 0;
        if (!TryParseReal(text.substr(start, i - start), v)) {
          SetError(kMsgSyntax);
          return 0;
        }
        if (!applyMul(v)) return 0;
      } else if (i < n && std::isalpha(static_cast<unsigned char>(text[i]))) {
        size_t s = i;
        while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
        if (i < n && text[i] == '#') ++i;
        if (i < n && text[i] == '$') {
          MessageHelpContext = 190;
          SetError(kMsgStringUse);
          return 0;
        }
        std::string name = text.substr(s, i - s);
        double v = 0;
        if (name.back() != '#' || !ConstantValueByName(name, v)) {
          // A plain name or an unknown constant has no value here.
          SetError(kMsgSyntax);
          return 0;
        }
        // start and s differ when a leading minus was skipped before the name. For a number the
        // sign is part of the text that is parsed, so no such step is needed there.
        if (start != s) v = -v;
        if (!applyMul(v)) return 0;
      } else {
        SetError(kMsgSyntax);
        return 0;
      }
      expectOperand = false;
      continue;
    }
    if (c == '*' || c == '/') {
      mulOp = c;
    } else if (c == '+' || c == '-' || c == static_cast<char>(192)) {
      sum = addOp == '+' ? sum + term : sum - term;
      addOp = c == '+' ? '+' : '-';
      // Clears the pending '*' or '/', so the next operand starts a new term instead of being
      // multiplied into the one just added.
      mulOp = 0;
    } else {
      SetError(kMsgSyntax);
      return 0;
    }
    expectOperand = true;
    ++i;
  }
  // An operand is still awaited when the text is empty or ends in an operator, as in "2*".
  if (expectOperand) {
    SetError(kMsgSyntax);
    return 0;
  }
  return addOp == '+' ? sum + term : sum - term;
}

// Reads a name, then a value and unit for SI and a value and unit for the English system. A
// missing second value or unit repeats the first. Any error in a value returns before the constant
// is stored.
void ParseConstantDirective(const std::string& text) {
  std::string rest = text;
  std::string name, v1, u1, v2, u2;
  NextToken(rest, name);
  if (name.empty() || Trim(rest).empty()) {
    StoredMessageText = ("The $CONSTANT directive needs a name and a value: $CONSTANT " + text).substr(0, 255);
    SetError(kMsgStoredText);
    return;
  }
  auto value = [&](std::string& v) -> bool {
    NextToken(rest, v);
    // A plain negative number such as "-5" keeps its text as written. Other texts with an operator
    // are replaced by their result, so "2*3" is stored as "6"; "1E-5" also goes this way because
    // of its minus.
    if (!v.empty() && HasConstantOperator(v) && !(v[0] == '-' && !HasConstantOperator(v.substr(1)))) {
      double x = EvaluateConstantExpression(v);
      if (ErrorState > 0) return false;
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.15G", x);
      // Fifteen digits keep the text short, and seventeen are used when those do not read back to
      // the same number: 0.1+0.2 would print as 0.3, which is a different double.
      if (std::strtod(buf, nullptr) != x) std::snprintf(buf, sizeof buf, "%.17G", x);
      v = buf;
      // The text is read again when the constant is stored, so it has to use the decimal separator
      // in force.
      std::replace(v.begin(), v.end(), '.', DecimalSeparator);
    }
    return true;
  };
  if (!value(v1)) return;
  NextToken(rest, u1);
  if (!Trim(rest).empty()) {
    if (!value(v2)) return;
  } else {
    v2 = v1;
  }
  NextToken(rest, u2);
  if (u2.empty()) u2 = u1;
  ChangeConstantValue(name, "Global Constant", v1, u1, v2, u2);
}

}  // namespace zor
