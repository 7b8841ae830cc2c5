/*
 * Holds the state behind a curve fit dialog: the chosen curve of the current tab, the range of
 * points, the axis names and the last fit. The form, order and user equation sit in the shared
 * CurveFitInfo() record, while the fitting itself is done by fit_. Setters that change what a fit
 * depends on clear didFit_, and MakePlot refuses to work until Fit has succeeded again. The fitted
 * coefficients are then turned into equation text, grids and labels, or into a new curve with an
 * optional legend text.
 */
#include "plots/curve_fit_dialog.h"

#include <algorithm>
#include <cmath>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/options.h"
#include "core/textutil.h"
#include "plots/model/plot_list.h"

namespace zor {

namespace {

std::string NoBlanks(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Replaces every occurrence of a name standing alone (delimited as the
// coefficient names are) by another text.
std::string ReplaceLoneName(const std::string& s, const std::string& name, const std::string& by) {
  const std::string delims = " */+-=^()";
  std::string out;
  for (size_t i = 0; i < s.size();) {
    // Both neighbours are looked up in the source text, never in the output, so inserted text is
    // not searched again. Looking for A1 in A1*X+A10 replaces the first and leaves A10, since the
    // 0 after the match is no delimiter.
    const bool startOk = i == 0 || delims.find(s[i - 1]) != std::string::npos;
    const size_t end = i + name.size();
    const bool endOk = end == s.size() || (end < s.size() && delims.find(s[end]) != std::string::npos);
    if (startOk && endOk && s.compare(i, name.size(), name) == 0) {
      out += by;
      i = end;
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::string CleanSigns(std::string s) {
  // Each replacement makes the text one character shorter, so the loop must end. A negative
  // coefficient put into 5+A1 gives 5+-2, which becomes 5-2, and 5--2 becomes 5+2.
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"--", "+"}, {"-+", "-"}, {"+-", "-"}}) {
      const size_t p = s.find(from);
      if (p != std::string::npos) {
        s.replace(p, from.size(), to);
        changed = true;
      }
    }
  }
  return s;
}

// A subscript written with "_" runs on to the next blank, "=" or ")" in a
// plot text: a blank before an operator that follows one keeps the operator
// on the line (x_1-2 is drawn x_1 -2).
std::string EndSubscriptsBeforeOperators(const std::string& s) {
  std::string out;
  bool sub = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '_') {
      sub = true;
    } else if (ch == ' ' || ch == '=' || ch == ')' || ch == '\\') {
      // These characters end the subscript by themselves, so an operator after them needs no extra
      // blank.
      sub = false;
    } else if (sub && (ch == '+' || ch == '-' || ch == '*' || ch == '/' || s.compare(i, 2, "\xC2\xB7") == 0)) {
      // The middle dot is two bytes in UTF-8; the blank goes in before its first byte, and the
      // second byte then passes through unchanged because the flag is off.
      out += ' ';
      sub = false;
    }
    out += ch;
  }
  return out;
}

// Room a line of an equation text takes before it was drawn: a width per
// character and a line height.
constexpr int kTextCharWidth = 7, kTextLineHeight = 12;

// The box a text covers: its rectangle once drawn, else an estimate from its
// characters and lines.
SmallRect TextBox(const PlotText& t) {
  SmallRect r = t.theRect;
  // 999 in an edge stands for a text that has not been drawn yet, and each such edge is estimated
  // on its own.
  if (r.Right == 999 || r.Bottom == 999) {
    int lines = 1, longest = 0, run = 0;
    for (size_t i = 0; i < t.theText.size(); ++i) {
      // \m or \M breaks the line. For ab\mcde this counts 2 lines with a longest run of 3, so the
      // estimate is 21 wide and 24 high.
      if (t.theText[i] == '\\' && i + 1 < t.theText.size() && (t.theText[i + 1] == 'm' || t.theText[i + 1] == 'M')) {
        ++lines;
        longest = std::max(longest, run);
        run = 0;
        ++i;
        continue;
      }
      // Continuation bytes of UTF-8 are passed over, so a middle dot counts as one character.
      if ((static_cast<unsigned char>(t.theText[i]) & 0xC0) != 0x80) ++run;
    }
    longest = std::max(longest, run);
    // The cap keeps the sum inside the 16-bit range of the rectangle.
    if (r.Right == 999) r.Right = static_cast<int16_t>(std::min(r.Left + longest * kTextCharWidth, 32000));
    if (r.Bottom == 999) r.Bottom = static_cast<int16_t>(std::min(r.Top + lines * kTextLineHeight, 32000));
  }
  return r;
}

// The top at which a one-line text `width` wide starting at x covers no text
// of the tab: from `top` down, below each text it would overlap.
int FreeTextRow(const PlotTab& tab, int x, int top, int width) {
  // The texts are in no particular order, so a move below one may land on another that was already
  // passed; the search repeats until a pass moves nothing. The top only grows, for example from
  // 100 to 107 for a text covering 95 to 107. The pass count bounds the loop.
  for (size_t pass = 0; pass <= tab.Texts.size(); ++pass) {
    bool moved = false;
    for (const PlotText& pt : tab.Texts) {
      const SmallRect b = TextBox(pt);
      const bool overlaps = x < b.Right && b.Left < x + width && top < b.Bottom && b.Top < top + kTextLineHeight;
      if (overlaps && b.Bottom >= top) {
        top = b.Bottom;
        moved = true;
      }
    }
    if (!moved) break;
  }
  return std::min(top, 32000);
}

}  // namespace

// The tab is looked up at each call and no pointer is kept, so a change of the current tab takes
// effect at once.
PlotTab* CurveFitDialogModel::Tab() const { return Plots().CurrentTab(); }

void CurveFitDialogModel::Activate() {
  SetCurrentBlock(nullptr);
  // The curve has to be reset first: both CurvePoints and ReadAxisNames below work on curve_.
  curve_ = 0;
  didFit_ = false;
  FirstPt = 1;
  LastPt = CurvePoints();
  ReadAxisNames();
}

std::vector<std::string> CurveFitDialogModel::CurveLines() const {
  std::vector<std::string> out;
  // Lines stand in curve order without gaps, so the position of a line is the index ChooseCurve
  // takes.
  if (const PlotTab* t = Tab())
    for (const PlotCurve& c : t->Curves) out.push_back(c.AxisName[1] + " vs " + c.AxisName[0]);
  return out;
}

void CurveFitDialogModel::ChooseCurve(int index) {
  const PlotTab* t = Tab();
  // A bad index gives a sound and leaves the former curve, range and fit as they were.
  if (t == nullptr || index < 0 || index >= static_cast<int>(t->Curves.size())) {
    PlaySound(FormatInfo().Sounds[4]);
    return;
  }
  curve_ = index;
  didFit_ = false;
  // The range is kept as far as the new curve allows: 5 to 40 becomes 5 to 20 on a curve of 20
  // points. On an empty curve both ends become 0, which Fit refuses.
  FirstPt = std::min(FirstPt, CurvePoints());
  LastPt = std::min(std::max(LastPt, 1), CurvePoints());
  ReadAxisNames();
}

int CurveFitDialogModel::CurvePoints() const {
  const PlotTab* t = Tab();
  if (t == nullptr || curve_ >= static_cast<int>(t->Curves.size())) return 0;
  const PlotCurve& c = t->Curves[static_cast<size_t>(curve_)];
  // The shorter array decides, so a point number up to this count can be read from both X and Y.
  return static_cast<int>(std::min(c.X.size(), c.Y.size()));
}

void CurveFitDialogModel::ReadAxisNames() {
  const PlotTab* t = Tab();
  if (t == nullptr || t->Curves.empty()) {
    XName = "X";
    YName = "Y";
    return;
  }
  const PlotCurve& c = t->Curves[static_cast<size_t>(curve_)];
  std::string x, y;
  // Table 1 curves take the present variable name when the stored number is in range, else the
  // stored axis name. Contour plots skip this and use the stored names like tables 2 and 3.
  if (c.TableNo == 1 && c.PlotType != static_cast<uint8_t>(PlotKind::ContourPlot)) {
    const BlockRec& m = MainBlock();
    x = c.AxisVar[0] >= 1 && c.AxisVar[0] <= m.NVars() ? m.Var(c.AxisVar[0]).Name : c.AxisName[0];
    y = c.AxisVar[1] >= 1 && c.AxisVar[1] <= m.NVars() ? m.Var(c.AxisVar[1]).Name : c.AxisName[1];
  } else if (c.TableNo >= 1 && c.TableNo <= 3) {
    x = c.AxisName[0];
    y = c.AxisName[1];
  } else {
    // The axis titles carry their units after "[" and markup ("\\" before
    // the units of an X title): neither is part of a name.
    auto head = [](const std::string& s) {
      std::string name = s.substr(0, s.find('['));
      std::erase(name, '\\');
      return name;
    };
    x = t->Texts.size() >= 1 ? head(t->Texts[0].theText) : "X";
    y = t->Texts.size() >= 2 ? head(t->Texts[1].theText) : "Y";
  }
  XName = NoBlanks(x);
  YName = NoBlanks(y);
  // A title made up of units alone leaves nothing, and the equation still needs a name to show and
  // to search for.
  if (XName.empty()) XName = "X";
  if (YName.empty()) YName = "Y";
}

void CurveFitDialogModel::SetNames(const std::string& x, const std::string& y) {
  XName = NoBlanks(x);
  YName = NoBlanks(y);
  // A user equation is checked against these names, so a result obtained with the old ones no
  // longer counts.
  didFit_ = false;
}

std::string CurveFitDialogModel::PromptText() const {
  return "Enter your equation here in the form " + YName + " = f(" + XName +
         ").   The coefficients that are to be determined must be represented as a0, a1, a2, ... a6.";
}

// Any numbers are taken here; the range is not checked until Fit.
void CurveFitDialogModel::SetPoints(int first, int last) {
  FirstPt = first;
  LastPt = last;
  didFit_ = false;
}

void CurveFitDialogModel::SetForm(int form) {
  // The clamp relies on the polynomial having the lowest and the user equation the highest number
  // of the forms.
  CurveFitInfo().Button = std::clamp(form, static_cast<int>(kFitPolynomial), static_cast<int>(kFitUserEquation));
  didFit_ = false;
}

void CurveFitDialogModel::StepOrder(int delta) {
  int o = CurveFitInfo().PolyOrder + delta;
  // The order runs in a ring from 0 to 6: one step up from 6 gives 0 and one down from 0 gives 6.
  // Stepping also selects the polynomial form and so drops the last fit.
  if (o < 0) o = 6;
  if (o > 6) o = 0;
  CurveFitInfo().PolyOrder = o;
  SetForm(kFitPolynomial);
}

void CurveFitDialogModel::SetUserEquation(const std::string& text) {
  CurveFitInfo().UserEqn = text;
  didFit_ = false;
}

std::string CurveFitDialogModel::CoefficientText(int k, bool useA, bool clip) const {
  // k is a position among the fitted coefficients. In a user equation the number in the name can
  // differ from it, so it is looked up in ROrderA; in the other forms the two are equal.
  const int number = Form() == kFitUserEquation ? fit_.ROrderA[static_cast<size_t>(k)] : k;
  if (!useA) return "a\\d" + std::to_string(number) + "\\";
  // A position without a fitted value shows a question mark, so equation text can be made before a
  // fit.
  if (k >= static_cast<int>(fit_.A.size())) return "?";
  return FormatSignificant(static_cast<double>(fit_.A[static_cast<size_t>(k)]), clip ? 9 : 6).substr(0, 30);
}

std::string CurveFitDialogModel::EquationText(bool useA, bool forDrawing) const {
  const bool clip = !forDrawing;
  auto coef = [&](int k) {
    std::string t = CoefficientText(k, useA, clip);
    if (clip) {
      // The clipboard has no drawing codes: a\d1\ becomes a1.
      std::string plain;
      for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\\') {
          if (i + 1 < t.size() && (t[i + 1] == 'd' || t[i + 1] == 'u')) ++i;
          continue;
        }
        plain += t[i];
      }
      t = plain;
    }
    return t;
  };
  auto signed_ = [&](int k) {
    // The sign is pulled out of the number so that it stands between blanks: -2.5 gives " - 2.5"
    // and 2.5 gives " + 2.5".
    std::string t = coef(k);
    return !t.empty() && t[0] == '-' ? " - " + t.substr(1) : " + " + t;
  };
  const std::string dot = forDrawing ? "\xC2\xB7" : "*";
  const std::string& x = XName;
  std::string eqn;
  switch (Form()) {
    case kFitPolynomial:
      eqn = coef(0);
      for (int i = 1; i <= Order(); ++i) {
        eqn += signed_(i) + dot + x;
        if (i > 1) eqn += forDrawing ? "\\u" + std::to_string(i) + "\\" : "^" + std::to_string(i);
      }
      break;
    case kFitExponential:
      eqn = coef(0) + dot + "exp(" + coef(1) + dot + x + ")";
      break;
    case kFitPower:
      // The plain form puts the exponent in brackets, so that a negative one such as ^(-2) stays
      // readable.
      eqn = coef(0) + dot + x + (forDrawing ? "\\u" + coef(1) + "\\" : "^(" + coef(1) + ")");
      break;
    case kFitLogarithmic:
      eqn = coef(0) + " " + signed_(1) + dot + "ln(" + x + ")";
      break;
    case kFitUserEquation: {
      // Upper case lets a typed a0 or A0 match the same search text in ReplaceLoneName.
      std::string u = UpperCase(Trim(CurveFitInfo().UserEqn));
      // The text is upper-cased: the names come back as the user spelled them.
      u = ReplaceLoneName(u, UpperCase(YName), YName);
      u = ReplaceLoneName(u, UpperCase(XName), XName);
      // Coefficients go in after the names, so inserted values are not searched for X or Y. An
      // inserted a1 is lower case and cannot match a later search for A1 either.
      for (int k = 0; k < fit_.NPars; ++k)
        u = ReplaceLoneName(u, "A" + std::to_string(fit_.ROrderA[static_cast<size_t>(k)]), coef(k));
      u = CleanSigns(u);
      // The user's text is returned as a whole equation, without the "Y=" put before the other
      // forms. The cut to 255 bytes comes last, after the extra blanks.
      return (forDrawing ? EndSubscriptsBeforeOperators(u) : u).substr(0, 255);
    }
    default:
      break;
  }
  const std::string all = CleanSigns(YName + "=" + eqn);
  return (forDrawing ? EndSubscriptsBeforeOperators(all) : all).substr(0, 255);
}

bool CurveFitDialogModel::CheckPolynomialPoints() {
  // A polynomial of order 2 has three coefficients: points 4 to 6 are enough, since 2 < 3, while 4
  // to 5 raise the alert asking for 3.
  if (Form() != kFitPolynomial || Order() < LastPt - FirstPt + 1) return true;
  Alert("A minimum of " + std::to_string(Order() + 1) + " data points are required.", kAlertWarning, true);
  return false;
}

bool CurveFitDialogModel::CompileUser() {
  return fit_.CheckUserEqn(CurveFitInfo().UserEqn, XName, YName);
}

bool CurveFitDialogModel::Fit() {
  // Cleared first, so that an abort flag left set earlier does not carry over into this fit.
  AbortFlag = false;
  const PlotTab* t = Tab();
  if (t == nullptr || curve_ >= static_cast<int>(t->Curves.size())) return false;
  const PlotCurve& c = t->Curves[static_cast<size_t>(curve_)];
  const int n = CurvePoints();
  // The range must lie inside the curve with the last point not before the first.
  if (FirstPt < 1 || LastPt > n || LastPt < FirstPt) {
    PlaySound(FormatInfo().Sounds[4]);
    return false;
  }
  if (!CheckPolynomialPoints()) return false;
  // Point numbers start at 1 and the end iterator is exclusive: 3 to 7 copies the elements at 2 to
  // 6, five points.
  fit_.SetPoints(std::vector<double>(c.X.begin() + FirstPt - 1, c.X.begin() + LastPt),
                 std::vector<double>(c.Y.begin() + FirstPt - 1, c.Y.begin() + LastPt), FirstPt);
  didFit_ = fit_.Fit();
  return didFit_;
}

std::vector<std::vector<std::string>> CurveFitDialogModel::GuessGrid() const {
  std::vector<std::vector<std::string>> g;
  g.push_back({"", "         Guess", "         Lower", "         Upper"});
  for (int j = 0; j < kMaxFitCoefficients; ++j) g.push_back({"    a" + std::to_string(j), "", "", ""});
  const DecForm e{DecStyle::FloatDecimal, 4};
  for (int k = 0; k < fit_.NPars; ++k) {
    // ROrderA leads from the position k to the coefficient number j, and aVarNo is indexed by j,
    // not k. If ROrderA[1] is 3, the second coefficient fills row 4, the row of a3; rows of
    // coefficients not in use stay blank.
    const int j = fit_.ROrderA[static_cast<size_t>(k)];
    const VariableRec& v = MainBlock().Var(fit_.aVarNo[static_cast<size_t>(j)]);
    g[static_cast<size_t>(j + 1)] = {"    a" + std::to_string(j), "  " + FormatReal(e, v.Guess),
                                     "  " + FormatNumber(v.Lower, e), "  " + FormatNumber(v.Upper, e)};
  }
  return g;
}

std::string CurveFitDialogModel::MaxItText() const { return std::to_string(CurveFitInfo().MaxIt); }
std::string CurveFitDialogModel::TolText() const {
  return FormatReal(DecForm{DecStyle::FloatDecimal, 3}, CurveFitInfo().Tol);
}

bool CurveFitDialogModel::ApplyGuesses(const std::vector<std::vector<std::string>>& grid,
                                       const std::string& maxIt, const std::string& tol, int& badRow,
                                       int& badCol) {
  // The grid has the layout GuessGrid makes, header in row 0. Each row is stored as soon as it
  // passes, while the iteration limit and tolerance are stored together at the end, after both
  // have parsed.
  for (int k = 0; k < fit_.NPars; ++k) {
    const int j = fit_.ROrderA[static_cast<size_t>(k)];
    const size_t row = static_cast<size_t>(j + 1);
    if (row >= grid.size() || grid[row].size() < 4) continue;
    VariableRec& v = MainBlock().Var(fit_.aVarNo[static_cast<size_t>(j)]);
    double vals[3];
    for (int c = 0; c < 3; ++c) {
      bool ok = false;
      vals[c] = ParseRealOrInf(Trim(grid[row][static_cast<size_t>(c + 1)]), ok);
      if (!ok) {
        // The position handed back is that of the cell in the grid, header row and name column
        // included, so the caller can go straight to it.
        badRow = j + 1;
        badCol = c + 1;
        ErrorBeep();
        return false;
      }
    }
    // The limits belong to the allowed range: a guess equal to Lower or Upper passes.
    if (vals[0] < vals[1] || vals[0] > vals[2]) {
      badRow = j + 1;
      badCol = 1;
      // The placeholders are filled before the message is loaded: the name in 1, then guess, lower
      // and upper limit as typed in 2 to 4.
      SetPlaceholder(1, v.Name.substr(0, 2));
      for (int c = 0; c < 3; ++c) SetPlaceholder(c + 2, Trim(grid[row][static_cast<size_t>(c + 1)]));
      Alert(LoadMessage(kMsgGuessOutsideLimits), kAlertError, true);
      return false;
    }
    v.Guess = vals[0];
    v.Lower = vals[1];
    v.Upper = vals[2];
  }
  int it = 0;
  bool ok = false;
  TryParseInteger(Trim(maxIt), it, ok);
  if (!ok || it < 2) {
    // Row -1 means a field outside the grid; column 3 is then the iteration limit and column 4 the
    // tolerance.
    badRow = -1;
    badCol = 3;
    ErrorBeep();
    return false;
  }
  bool tolOk = false;
  const double t = ParseRealOrInf(Trim(tol), tolOk);
  if (!tolOk) {
    badRow = -1;
    badCol = 4;
    ErrorBeep();
    return false;
  }
  CurveFitInfo().MaxIt = it;
  CurveFitInfo().Tol = t;
  return true;
}

std::vector<std::string> CurveFitDialogModel::StatisticsLabels() const {
  const DecForm e{DecStyle::FloatDecimal, 4};
  const FitStatistics& s = fit_.Stats;
  std::vector<std::string> out;
  out.push_back("No. points = " + std::to_string(fit_.N()));
  out.push_back("rms = " + (s.RmsDefined ? FormatNumber(static_cast<double>(s.Rms), e) : std::string("not defined")));
  out.push_back("bias = " + FormatNumber(static_cast<double>(s.Bias), e));
  // The list has four lines in every form: the last one shows the iterations for a user equation
  // and R^2 for the others.
  if (Form() == kFitUserEquation)
    out.push_back("No. iterations = " + std::to_string(CurveFitInfo().Iters));
  else
    out.push_back(s.R2Defined ? "R^2 = " + FormatNumber(static_cast<double>(s.R2), DecForm{DecStyle::FixedDecimal, 2}) + "%"
                              : "R^2 = not defined");
  return out;
}

std::vector<std::vector<std::string>> CurveFitDialogModel::StatisticsGrid() const {
  std::vector<std::vector<std::string>> g;
  g.push_back({"", "         Value", "     Std. Error"});
  // A user equation may use any of the numbers, so it gets a row for each possible coefficient.
  // The other forms get a row for each fitted one, but at least two.
  const int rows = Form() == kFitUserEquation ? kMaxFitCoefficients : std::max(fit_.NPars, 2);
  for (int j = 0; j < rows; ++j) g.push_back({"    a" + std::to_string(j), "", ""});
  const DecForm e{DecStyle::FloatDecimal, 6};
  for (int k = 0; k < fit_.NPars && k < static_cast<int>(fit_.A.size()); ++k) {
    const int j = Form() == kFitUserEquation ? fit_.ROrderA[static_cast<size_t>(k)] : k;
    if (j + 1 >= static_cast<int>(g.size())) continue;
    g[static_cast<size_t>(j + 1)][1] = "  " + FormatNumber(static_cast<double>(fit_.A[static_cast<size_t>(k)]), e);
    // StdError can hold fewer entries than A; the error cell then stays blank beside its value.
    if (k < static_cast<int>(fit_.StdError.size()))
      g[static_cast<size_t>(j + 1)][2] = "  " + FormatNumber(static_cast<double>(fit_.StdError[static_cast<size_t>(k)]), e);
  }
  return g;
}

std::string CurveFitDialogModel::StatsSelectionText(const std::vector<std::vector<std::string>>& grid, int left,
                                                    int top, int right, int bottom) {
  std::string s;
  // Starting at row 1 at the earliest keeps the header out of the copied text.
  for (int r = std::max(top, 1); r <= bottom && r < static_cast<int>(grid.size()); ++r) {
    // With the value column alone each row ends in a tab, which becomes the row end once another
    // row follows. Two rows of 1.5 and 2.5 give 1.5, return, 2.5, the last tab being dropped
    // below.
    if (!s.empty() && s.back() == '\t') s.back() = '\r';
    const auto& row = grid[static_cast<size_t>(r)];
    if (left <= 1 && right >= 1) s += Trim(row[1]) + "\t";
    if (right >= 2 && left <= 2) s += Trim(row[2]) + "\r";
  }
  if (!s.empty() && s.back() == '\t') s.pop_back();
  return s.substr(0, 255);
}

bool CurveFitDialogModel::MakePlot(bool legend) {
  PlotTab* t = Tab();
  if (t == nullptr || !didFit_ || curve_ >= static_cast<int>(t->Curves.size())) return false;
  const PlotCurve& src = t->Curves[static_cast<size_t>(curve_)];
  // The copy takes over the axes and scaling of the source curve, so the fitted line lies in the
  // same plot; what belongs to the data points is reset below.
  PlotCurve c = src;
  // The fit form is packed into the table number: table 1 with a Form() of 2 gives 1 - 2000 =
  // -1999.
  c.TableNo = static_cast<int16_t>(src.TableNo - 1000 * Form());
  c.SymbolNo = 0;
  c.ColorNo = 2;
  c.SymbolSize = 6;
  c.SymbolShowEvery = 1;
  c.HotWire = false;
  c.FirstRun = 1;
  c.LineNo = 1;
  c.DoSpline = 0;
  c.ConstValue = 0;
  c.PlotTableID = 0;
  c.DoUncertainty = {false, false};
  c.Uncertainty = {};
  c.MUncertainty = {};
  double lo = 9.99E99, hi = -9.99E99;
  // The line spans the fitted points, not the whole curve. SetPoints and ChooseCurve clear
  // didFit_, so a range set through them has passed the check in Fit by now.
  for (int i = FirstPt; i <= LastPt; ++i) {
    lo = std::min(lo, src.X[static_cast<size_t>(i - 1)]);
    hi = std::max(hi, src.X[static_cast<size_t>(i - 1)]);
  }
  c.X.assign(31, 0);
  c.Y.assign(31, 0);
  for (int i = 0; i < 31; ++i) {
    // 31 points make 30 equal steps: from 0 to 60 they lie 2 apart, and i = 30 gives the upper end
    // itself.
    double x = lo + i / 30.0 * (hi - lo);
    // A logarithmic axis cannot show values of 0 or less, so the axis minimum takes their place,
    // with a sound. The replacement x is also the one the fit is evaluated at.
    if (src.LogLinear[0] != 0 && x <= 0) {
      x = src.MinV[0];
      PlaySound(FormatInfo().Sounds[4]);
    }
    double y = static_cast<double>(fit_.YPredicted(x));
    if (src.LogLinear[1] != 0 && y <= 0) {
      y = src.MinV[1];
      PlaySound(FormatInfo().Sounds[4]);
    }
    c.X[static_cast<size_t>(i)] = x;
    c.Y[static_cast<size_t>(i)] = y;
  }
  ClearError();
  c.NPts = 31;
  c.LastRun = 31;
  // Taken before the curve is added, so the size plus one is the new curve's own 1-based position.
  c.PlotNo = static_cast<int16_t>(t->Curves.size() + 1);
  // src refers into this same vector, which may move its elements when it grows; src must not be
  // read after this line.
  t->Curves.push_back(c);
  CurveFitInfo().doLegend = legend;
  if (legend) {
    const std::string text = EquationText(true, true);
    const int x = t->H0 + 50;
    // The row is looked for before the legend is added, otherwise the legend could be found in its
    // own way. The width counts bytes, drawing codes included, so it tends to be generous.
    const int y = FreeTextRow(*t, x, t->VMax + 12, static_cast<int>(text.size()) * kTextCharWidth);
    const FormatInfoRec& f = FormatInfo();
    Plots().NewText(0, text, 0, c.PlotNo, f.AxisFontNo[1], static_cast<int16_t>(f.AxisSizeNo[1] - 1), 0, 0, true);
    // The tab is fetched again after the call that adds the text, rather than carrying the old
    // pointer across it.
    t = Tab();
    // The edges of 999 mark the legend as not yet drawn, so TextBox estimates its size when a
    // further legend looks for a free row.
    t->Texts.back().theRect = {static_cast<int16_t>(x), static_cast<int16_t>(y), 999, 999};
  }
  MarkDocumentChanged();
  return true;
}

// Values are put in with up to nine significant digits, against six for a drawn equation, and with
// * and ^ in place of drawing codes.
std::string CurveFitDialogModel::ClipboardText() const { return EquationText(true, false); }

}  // namespace zor
