// The Curve Fit dialog's state, without the screen: the curve of the current
// plot tab to fit, the names used for x and y, the points, the form, the
// equation shown (with drawing codes "\u" superscript, "\d" subscript, "\"
// end), the guess values and bounds of a user equation's coefficients, and
// the Fit and Plot states. Plot adds the fitted curve of 31 points (and the
// equation as a plot text) to the tab.
#pragma once
#include <string>
#include <vector>

#include "analyses/fit/curve_fit.h"

namespace zor {

struct PlotTab;

class CurveFitDialogModel {
 public:
  // Opens on the current plot tab (nothing to fit when there is none).
  void Activate();
  // One line per curve of the tab ("Y vs X").
  std::vector<std::string> CurveLines() const;
  int Curve() const { return curve_; }
  void ChooseCurve(int index);
  int CurvePoints() const;

  std::string XName, YName;
  void SetNames(const std::string& x, const std::string& y);
  // The prompt the user-equation editor shows for the names.
  std::string PromptText() const;

  int FirstPt = 1, LastPt = 0;
  void SetPoints(int first, int last);

  int Form() const { return CurveFitInfo().Button; }
  void SetForm(int form);
  int Order() const { return CurveFitInfo().PolyOrder; }
  // Steps the order by +-1, wrapping between 0 and 6; selects the polynomial.
  void StepOrder(int delta);
  void SetUserEquation(const std::string& text);

  // The equation: with the fitted values (useA) or with a0, a1, ...;
  // forDrawing uses the middle dot and the drawing codes, else "*" and "^".
  std::string EquationText(bool useA, bool forDrawing) const;

  // Fit: for the polynomial checks the points (message "A minimum of n data
  // points are required."); for a user equation compiles it (CompileUser)
  // and the caller shows the guess dialog before Fit.
  bool CheckPolynomialPoints();
  bool CompileUser();
  bool Fit();
  bool DidFit() const { return didFit_; }
  void BackToFit() { didFit_ = false; }

  // Guess dialog: rows a0..a9 of Guess, Lower, Upper (empty for unused
  // coefficients), the iteration limit and tolerance.
  std::vector<std::vector<std::string>> GuessGrid() const;
  std::string MaxItText() const;
  std::string TolText() const;
  // Reads the grid and the two settings back. On a bad entry answers false
  // with badRow/badCol (col 3 = MaxIt, 4 = tolerance) and shows message 595
  // for a guess outside its bounds.
  bool ApplyGuesses(const std::vector<std::vector<std::string>>& grid, const std::string& maxIt,
                    const std::string& tol, int& badRow, int& badCol);

  // Statistics dialog.
  std::vector<std::string> StatisticsLabels() const;
  std::vector<std::vector<std::string>> StatisticsGrid() const;
  // The statistics grid's selection as copied: per row the value and a tab
  // when column 1 is selected, the error and a carriage return when column
  // 2 is; a final tab goes.
  static std::string StatsSelectionText(const std::vector<std::vector<std::string>>& grid, int left, int top,
                                        int right, int bottom);

  // Plot: the fitted curve and, with legend, the equation text on the tab.
  bool MakePlot(bool legend);
  // The equation as copied to the clipboard (values to 9 digits).
  std::string ClipboardText() const;

  CurveFit& Engine() { return fit_; }

 private:
  PlotTab* Tab() const;
  void ReadAxisNames();
  std::string CoefficientText(int k, bool useA, bool clip) const;

  int curve_ = 0;
  bool didFit_ = false;
  CurveFit fit_;
};

}  // namespace zor
