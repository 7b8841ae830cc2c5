// One minimisation or maximisation: the run state shared by the driver, the
// evaluation operations and the search engines. The engines see the problem
// only through the evaluations below, which count the calls, solve the
// equations at the trial point (through a TrialModel), keep the best point,
// write the log and give failed points a penalty that never wins.
#pragma once
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "analyses/minmax/minmax_rec.h"

namespace zor {

// What the evaluations need of the problem: the free variables, their
// bounds, one solution at the current values and the objective's value.
// The equations implement it over the Main block; tests over plain functions.
class TrialModel {
 public:
  virtual ~TrialModel() = default;
  virtual int FreeCount() const = 0;
  virtual double Value(int i) const = 0;  // i = 0..FreeCount()-1
  virtual void SetValue(int i, double v) = 0;
  virtual double Lower(int i) const = 0;
  virtual double Upper(int i) const = 0;
  virtual double Guess(int i) const = 0;
  // Limits and guess given by other variables are taken again (after a
  // one-variable evaluation and for the scaled points).
  virtual void RefreshLimits() {}
  // Whether anything is left to solve.
  virtual bool HasUnknowns() const = 0;
  // One solution at the current values: sets the error state on failure.
  virtual void Solve() = 0;
  virtual double Objective() const = 0;
  // Whether the last solution left residuals above the tolerance.
  virtual bool ResidualsTooLarge() const { return false; }
  // Names for the log header.
  virtual std::string ObjectiveName() const { return "f"; }
  virtual std::string FreeName(int i) const { return "x" + std::to_string(i + 1); }
};

// Log modes.
enum class MinMaxLogMode { None = 0, EveryPoint = 1, BestPoints = 2 };

// The tab-separated log of the trial points: opened by the caller, kept open
// over the runs of a table and closed after the last one.
class MinMaxLog {
 public:
  ~MinMaxLog() { Close(); }
  // Creates the file anew and writes the header line; false when it cannot be
  // created, with LastWriteRefusal() and *why (when given) saying why, for
  // WriteFailureText (core/write_access.h).
  bool Open(const std::string& path, MinMaxLogMode mode, const std::string& objective,
            const std::vector<std::string>& freeNames, bool genetic, std::string* why = nullptr);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  MinMaxLogMode Mode() const { return file_ ? mode_ : MinMaxLogMode::None; }
  void Line(const std::string& text);
  // A number in scientific form with 15 significant digits.
  static std::string Number(double v);

 private:
  std::FILE* file_ = nullptr;
  MinMaxLogMode mode_ = MinMaxLogMode::None;
};

// The run in progress.
struct MinMaxRun {
  MinMaxRun(MinMaxRec& r, TrialModel& m) : rec(r), model(m) {}
  MinMaxRec& rec;
  TrialModel& model;
  MinMaxLog* log = nullptr;
  int tableRun = 0;           // number of the table run, 0 outside table runs
  int32_t callLimit = 1;      // the limit in force (doubled on request)
  double sign = 1.0;          // +1 minimise, -1 maximise
  double bestValue = 0;       // internal form: smaller is better
  std::vector<double> bestPoint;
  std::vector<double> x0, d;  // base point and direction of the current line
  double lineGuess = 0;       // one variable: the start abscissa (step test)
  bool stopRequested = false;
  // The doubling question was answered No: the search ended short at its
  // best point, which is no cancel (a table's later runs go on).
  bool callLimitRefused = false;
  bool trialFailed = false;
  int failedCalls = 0;        // trial points whose solution failed
  // Every evaluation the searches asked for, those answered from the points
  // solved already included: a search that keeps coming back to points it
  // knows makes no calls, and its loops end by this count all the same.
  int64_t requests = 0;
  // Set while the equations are solved again at the best point when a search
  // ends: that point was solved and counted already, so the solution makes
  // no call of the limit and no line of the log.
  bool resolvingBest = false;
  std::string lastFailure;  // "Call n: " and the message of the last failed trial
  int generationNo = 0;
  int engineStatus = 0;     // what DIRECT or the genetic search answered
  // Why the search ended without meeting its tolerance (the call limit, a
  // population that did not settle); empty when it met it.
  std::string unmet;
  // Why a search that met no tolerance test ended by a rule of its own
  // (DIRECT's run of calls without improvement); empty otherwise.
  std::string note;
  std::string caption;      // of the progress window
  // Answers the doubling question (message 239); true for Yes. Default: the
  // alert host's answer to an information question with Yes and No.
  bool (*askDouble)() = nullptr;

  // The point the equations stand solved at by the last evaluation of
  // EvaluateObjective, with its value (empty: none, or solved elsewhere since).
  std::vector<double> solvedAt;
  double solvedValue = 0;
  // The points the line searches of several variables solved last, with
  // their values: a line search comes back to points it knows (the base
  // point, its best point, the bracket's ends) and takes their values
  // instead of solving them again.
  struct KnownPoint {
    std::vector<double> x;
    double value = 0;
  };
  std::vector<KnownPoint> linePoints;
  size_t nextLinePoint = 0;

  int n() const { return model.FreeCount(); }
  void ResetBest();
};

// The largest finite value a penalty may take: "not set".
double PenaltyCeiling();

// One solution at the current values with the error handling of a trial
// point (counts one call).
void SolveAtTrialPoint(MinMaxRun& run);

// Marks the solutions of its scope as the best point's again (see
// MinMaxRun::resolvingBest), restoring the mark on every way out.
class ResolvingBestScope {
 public:
  explicit ResolvingBestScope(MinMaxRun& run) : run_(run), was_(run.resolvingBest) { run.resolvingBest = true; }
  ~ResolvingBestScope() { run_.resolvingBest = was_; }
  ResolvingBestScope(const ResolvingBestScope&) = delete;
  ResolvingBestScope& operator=(const ResolvingBestScope&) = delete;

 private:
  MinMaxRun& run_;
  bool was_;
};
// Solves the equations at x as it stands (one call), outside the search:
// no best point, no log line; answers whether the point solved.
bool SolveAtPoint(MinMaxRun& run, const std::vector<double>& x);
// x in the variables' units, clamped to the bounds.
double EvaluateObjective(MinMaxRun& run, const std::vector<double>& x);
// One free variable at x (not clamped).
double EvaluateSingleObjective(MinMaxRun& run, double x);
// u in the unit interval of each variable's bounds (maximised).
double EvaluateScaledObjective(MinMaxRun& run, const std::vector<double>& u);
// One free variable: t is its value; several: the point x0 + t d. Raises
// error 65 (912 for DIRECT) once the call limit is passed.
double EvaluateLineObjective(MinMaxRun& run, double t);

// Raises error 65 (912 for DIRECT) once the calls have passed the limit;
// answers whether an error is set. Every loop of the searches ends at it.
bool RaiseCallLimit(MinMaxRun& run);
// Whether the calls have reached the limit, or the evaluations asked for
// (the points answered without a solution included) have reached the number
// that the limit allows for them: the test of every loop of the searches.
bool CallBudgetSpent(const MinMaxRun& run);
// The finest tolerance a search can meet: a few units in the last place of
// a value. A smaller tolerance (0 included) is taken as this one.
inline constexpr double kFinestTolerance = 4 * 2.220446049250313e-16;
// Why a search that the call limit ended is no optimum within the tolerance.
std::string CallLimitUnmet(int32_t limit);

// The search engines (internal form, minimised).
double GoldenSectionSearch(MinMaxRun& run, double a, double b, double start, double& tmin);
// fa0, fb0, fstart: the values at a, b and start when the caller measured
// them already.
double QuadraticSearch(MinMaxRun& run, double a, double b, double start, double& tmin,
                       double fa0 = std::nan(""), double fb0 = std::nan(""), double fstart = std::nan(""));
bool LineStepConverged(const MinMaxRun& run, double t);
// The step of the tolerance along free variable i at value x: the tolerance
// relative to the value.
double ToleranceStep(const MinMaxRun& run, int i, double x);
double TransferSign(double a, double b);
double ClipStepToBounds(const MinMaxRun& run, double a, double b);
void LineMinimize(MinMaxRun& run, double& fret);
void ConjugateDirectionSearch(MinMaxRun& run);
void VariableMetricSearch(MinMaxRun& run);
void NelderMeadSearch(MinMaxRun& run);
// DIRECT over the bounds' box; answers its status (negative: failed at
// once with error 911, 1: budget spent (912), 2: iterations done or
// cancelled, 4: converged or stagnant). However it ended, its best point is
// checked (ImprovementNearBest, then WalkToLocalOptimum, walked on while
// they gain); a check that the calls cut short names the limit in unmet
// (912 when DIRECT itself spent them). Ends solved at the best point.
int DirectSearch(MinMaxRun& run);
// The genetic search (maximises EvaluateScaledObjective). ctrl: the 12
// control entries, negative for the default; u: the start point in the unit
// cube, on return the fittest point, f its fitness. Answers 0, or -1 for a
// problem too large or a call limit below its first population and one
// generation (error set, nothing evaluated). It stops before a generation
// that would pass the call limit, saying so in run.unmet.
int GeneticSearch(MinMaxRun& run, const std::array<double, 12>& ctrl, std::vector<double>& u, double& f);
// The searches without a test of their own that their best point is an
// optimum within the tolerance (genetic, DIRECT however it ended) try the
// points 1, 10 and 100 tolerances of each variable's range away from it
// along each variable, and (over the variables' own values)
// steps along one variable with another following it, or along a ridge
// across several variables where the objective has a kink, walked while
// they gain, which find the way along a ridge; where a neighbour gains less
// than the tolerance on a slope that falls by more over the way to the limit
// or the valley's floor, steps doubling from it are walked while they gain.
// Answers by how much the best neighbour beats the best value (0: none
// does), in minimisation form. scaled:
// the genetic search's evaluations. The best point follows any better
// point. The check stops at the call limit, which it then names in unmet.
double ImprovementNearBest(MinMaxRun& run, bool scaled);
// The local searches' test of the best point: steps of the tolerance from
// it along each variable (and along one with another following it, or with
// all the variables across which the objective has a kink following at
// once), taken while they gain, moving the best point. True when it ends where no such
// step improves; false when the calls ran out, it was cancelled or it moved
// far (200 steps).
bool WalkToLocalOptimum(MinMaxRun& run);
// Solves the equations at run.bestPoint, keeping the error that ended the
// search (a cancel, the call limit) for the caller.
void SolveAtBestPoint(MinMaxRun& run);

// Steps 6 and 7 of a run: the engine of the method (one or several free
// variables), asking to double the call limit on error 65. Leaves the
// objective's best value in run.bestValue and the point in run.bestPoint.
void SearchOptimum(MinMaxRun& run);

}  // namespace zor
