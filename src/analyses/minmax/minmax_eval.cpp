// The evaluation operations of a min/max run and its log file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "analyses/minmax/minmax_run.h"
#include "core/abort.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/values.h"

namespace zor {

double PenaltyCeiling() { return kNotSet; }

void MinMaxRun::ResetBest() {
  bestValue = PenaltyCeiling();
  bestPoint.assign(static_cast<size_t>(n()), 0.0);
}

// ---- Log ----

bool MinMaxLog::Open(const std::string& path, MinMaxLogMode mode, const std::string& objective,
                     const std::vector<std::string>& freeNames, bool genetic, std::string* why) {
  Close();
  SetLastWriteRefusal(WriteRefusal::None);
  if (mode == MinMaxLogMode::None || path.empty()) return true;
  // Emptied only once the opened file is known to be a regular file of one
  // name: a hard link at the name (another name of someone's file), a FIFO
  // or a device is refused, nothing emptied.
  // The rules of every write (core/paths.h): a read-only file, the running
  // macro's own, a name too long for the system are kept as they are.
  if (std::string text; WriteRefusedWhy(path, &text) != WriteRefusal::None)
    return FailWrite(why, LastWriteRefusal(), text);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  // A folder at the name is said as every writer says it.
  if (fd < 0 && errno == EISDIR) return FailWrite(why, WriteRefusal::Failed, "not a regular file");
  if (fd < 0) return FailWrite(why, WriteRefusal::Failed, "cannot open the file", errno);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || ::ftruncate(fd, 0) != 0 ||
      (file_ = ::fdopen(fd, "wb")) == nullptr) {
    ::close(fd);
    return FailWrite(why, WriteRefusal::Failed, "not a regular file of one name");
  }
  mode_ = mode;
  std::string h = objective + "\t";
  for (const std::string& n : freeNames) h += n + "\t";
  h += "Function Calls";
  if (genetic) h += "\tGeneration";
  Line(h);
  return true;
}

void MinMaxLog::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void MinMaxLog::Line(const std::string& text) {
  if (file_ == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

std::string MinMaxLog::Number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14E", v);
  return buf;
}

namespace {

bool Genetic(const MinMaxRun& run) { return run.rec.MethodNo == kMethodGenetic && run.n() > 1; }

std::string Tail(const MinMaxRun& run) {
  std::string s = std::to_string(run.rec.CallCount);
  if (Genetic(run)) s += "\t" + std::to_string(run.generationNo);
  return s;
}

void LogTrial(MinMaxRun& run, bool failed) {
  if (run.resolvingBest) return;
  if (run.log == nullptr || run.log->Mode() != MinMaxLogMode::EveryPoint || ErrorState != 0) return;
  std::string s = failed ? std::string("***DID_NOT_CONVERGE***") : MinMaxLog::Number(run.model.Objective());
  s += "\t";
  for (int i = 0; i < run.n(); ++i) s += MinMaxLog::Number(run.model.Value(i)) + "\t";
  run.log->Line(s + Tail(run));
}

void LogBest(MinMaxRun& run) {
  if (run.log == nullptr || run.log->Mode() != MinMaxLogMode::BestPoints) return;
  std::string s = MinMaxLog::Number(run.model.Objective()) + "\t";
  for (double v : run.bestPoint) s += MinMaxLog::Number(v) + "\t";
  run.log->Line(s + Tail(run));
}

// The failed point's penalty in minimisation form: above the best value and
// finite even while no best value exists.
double Penalty(double best, double factor) {
  if (best >= PenaltyCeiling()) return PenaltyCeiling();
  return std::min(PenaltyCeiling(), best + factor * std::fabs(best));
}

// The objective of the solution just made, in internal form; nullopt-like
// flag when the point failed.
bool PointFailed(const MinMaxRun& run) {
  if (run.trialFailed || run.model.ResidualsTooLarge()) return true;
  const double f = run.model.Objective();
  return !std::isfinite(f) || std::fabs(f) >= PenaltyCeiling();
}

void NoteBest(MinMaxRun& run, double y) {
  run.bestValue = y;
  for (int i = 0; i < run.n(); ++i) run.bestPoint[static_cast<size_t>(i)] = run.model.Value(i);
  LogBest(run);
}

// The point the equations now stand solved at, with its value: none after a
// failed solution or an error.
void NoteSolved(MinMaxRun& run, bool failed, double y) {
  if (failed || ErrorState > 0 || !run.model.HasUnknowns()) {
    run.solvedAt.clear();
    return;
  }
  run.solvedAt.resize(static_cast<size_t>(run.n()));
  for (int i = 0; i < run.n(); ++i) run.solvedAt[static_cast<size_t>(i)] = run.model.Value(i);
  run.solvedValue = y;
}

// The error that ends a search at its call limit. One free variable is
// searched by golden section whatever the method chosen, and ends as it does.
int CallLimitError(const MinMaxRun& run) {
  return run.rec.MethodNo == kMethodDirect && run.n() > 1 ? kMsgOptimumNotWithinEvaluations : kMsgCallLimitReached;
}

}  // namespace

void SolveAtTrialPoint(MinMaxRun& run) {
  run.solvedAt.clear();
  ClearError();
  run.trialFailed = false;
  // No search solves a point beyond its call limit: the point is left
  // unsolved and the limit's error ends the search.
  if (!run.resolvingBest) {
    if (run.rec.CallCount >= run.callLimit) {
      run.trialFailed = true;
      SetError(CallLimitError(run));
      return;
    }
    ++run.rec.CallCount;
  }
  run.model.Solve();
  // A cancel the solution noticed ends the search, whether or not it left
  // its error: a loop it cut short (an integral's steps, an iteration)
  // leaves values that are no solution, so the point is no trial point
  // that failed, to be passed over, nor one whose value counts. The error
  // stays for every caller: a cancel is never cleared as a point's failure.
  if (AbortFlag || ErrorState == kMsgCancelled || CancelRequested()) {
    AbortFlag = true;
    run.stopRequested = true;
    run.trialFailed = true;
    ErrorState = kMsgCancelled;
    return;
  }
  if (ErrorState <= 0) return;
  std::string text = ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState);
  if (ErrorState == kMsgNoConvergenceInBlock || ErrorState == kMsgStepsKeptLeavingRange) {
    MessageHelpContext = 46;
    // The first sentence, which for steps held back by a range names the
    // value that left it (a number with its own point).
    const size_t dot = ErrorState == kMsgStepsKeptLeavingRange ? text.find(".  ") : text.find('.');
    if (dot != std::string::npos) text.erase(dot + 1);
  }
  // (A table puts its run in front of whatever a run reports.)
  text = "Call " + std::to_string(run.rec.CallCount) + ": " + text;
  run.lastFailure = text;
  // The calculation time of the stop criteria is spent: every later trial
  // would fail at once, so the search ends here with that message.
  if (ErrorState == kMsgTimeExceeded) {
    run.trialFailed = true;
    return;
  }
  if (!run.rec.StopIfError) {
    run.trialFailed = true;
    ClearError();
  } else {
    Progress().HideProgress();
    StoredMessageText = text;
    ErrorState = kMsgStoredText;
  }
}

namespace {

// A point with a coordinate that is no number (a step computed from a
// failed solution) is never set or solved: it counts as a failed call.
bool RefuseNaNPoint(MinMaxRun& run, const double* x, int n) {
  if (std::none_of(x, x + n, [](double v) { return std::isnan(v); })) return false;
  if (run.rec.CallCount >= run.callLimit) {
    run.solvedAt.clear();
    run.trialFailed = true;
    if (ErrorState <= 0) SetError(CallLimitError(run));
    return true;
  }
  ++run.rec.CallCount;
  run.solvedAt.clear();
  run.trialFailed = true;
  ++run.failedCalls;
  run.lastFailure = "Call " + std::to_string(run.rec.CallCount) + ": a coordinate of the trial point is not a number.";
  return true;
}

// A point that an error already set (the call limit, a cancel) leaves
// unsolved has no value: the variables hold another point's solution. It
// is not logged, kept or taken for a solution.
bool Unsolvable(MinMaxRun& run, bool maySolve) {
  if (maySolve || !run.model.HasUnknowns()) return false;
  run.solvedAt.clear();
  run.trialFailed = true;
  return true;
}

}  // namespace

bool SolveAtPoint(MinMaxRun& run, const std::vector<double>& x) {
  ++run.requests;
  for (int i = 0; i < run.n(); ++i) run.model.SetValue(i, x[static_cast<size_t>(i)]);
  run.trialFailed = false;
  if (ErrorState <= 0 && run.model.HasUnknowns()) SolveAtTrialPoint(run);
  const bool failed = ErrorState > 0 || PointFailed(run);
  NoteSolved(run, failed, failed ? 0.0 : run.sign * run.model.Objective());
  return !failed;
}

double EvaluateObjective(MinMaxRun& run, const std::vector<double>& x) {
  ++run.requests;
  if (RefuseNaNPoint(run, x.data(), run.n())) return Penalty(run.bestValue, 10.0);
  for (int i = 0; i < run.n(); ++i) {
    double v = x[static_cast<size_t>(i)];
    if (v < run.model.Lower(i)) v = run.model.Lower(i);
    if (v > run.model.Upper(i)) v = run.model.Upper(i);
    run.model.SetValue(i, v);
  }
  run.trialFailed = false;
  // The searches come back to points they have just solved (a line search
  // starts where the last one ended): such a point is not solved again.
  // (DIRECT counts its samples itself and is left to solve each.)
  bool same = ErrorState <= 0 && run.rec.MethodNo != kMethodDirect &&
              run.solvedAt.size() == static_cast<size_t>(run.n());
  for (int i = 0; same && i < run.n(); ++i) same = run.solvedAt[static_cast<size_t>(i)] == run.model.Value(i);
  if (same) return run.solvedValue;
  if (Unsolvable(run, ErrorState <= 0)) return Penalty(run.bestValue, 10.0);
  if (run.model.HasUnknowns()) SolveAtTrialPoint(run);
  const bool failed = PointFailed(run);
  if (failed) ++run.failedCalls;
  const double y = failed ? Penalty(run.bestValue, 10.0) : run.sign * run.model.Objective();
  LogTrial(run, failed);
  if (y < run.bestValue) NoteBest(run, y);
  NoteSolved(run, failed, y);
  return y;
}

double EvaluateSingleObjective(MinMaxRun& run, double x) {
  ++run.requests;
  if (RefuseNaNPoint(run, &x, 1)) return std::min(PenaltyCeiling(), run.bestValue + 1.0);
  run.model.SetValue(0, x);
  run.trialFailed = false;
  if (Unsolvable(run, ErrorState <= 0)) return std::min(PenaltyCeiling(), run.bestValue + 1.0);
  if (run.model.HasUnknowns()) {
    SolveAtTrialPoint(run);
    run.model.RefreshLimits();
  }
  const bool failed = PointFailed(run);
  if (failed) ++run.failedCalls;
  const double y = failed ? std::min(PenaltyCeiling(), run.bestValue + 1.0) : run.sign * run.model.Objective();
  LogTrial(run, failed);
  if (y < run.bestValue) NoteBest(run, y);
  NoteSolved(run, failed, y);
  return y;
}

double EvaluateScaledObjective(MinMaxRun& run, const std::vector<double>& u) {
  ++run.requests;
  run.model.RefreshLimits();
  for (int i = 0; i < run.n(); ++i) {
    double c = u[static_cast<size_t>(i)];
    if (c > 1) c = 1;
    if (!(c >= 0)) c = 0;
    const double lo = run.model.Lower(i), hi = run.model.Upper(i);
    run.model.SetValue(i, (hi - lo) * c + lo);
  }
  run.trialFailed = false;
  if (Unsolvable(run, ErrorState <= 0 || run.stopRequested))
    return run.bestValue > -PenaltyCeiling() ? -Penalty(-run.bestValue, 10.0) : -PenaltyCeiling();
  if (run.model.HasUnknowns()) SolveAtTrialPoint(run);
  const bool failed = PointFailed(run);
  if (failed) ++run.failedCalls;
  double y = run.sign * run.model.Objective();
  if (failed) {
    // Maximised: a failed point stays below the best value, and finite.
    y = run.bestValue > -PenaltyCeiling() ? -Penalty(-run.bestValue, 10.0) : -PenaltyCeiling();
  }
  LogTrial(run, failed);
  if (y > run.bestValue) {
    run.bestValue = y;
    for (int i = 0; i < run.n(); ++i) run.bestPoint[static_cast<size_t>(i)] = run.model.Value(i);
    LogBest(run);
  }
  NoteSolved(run, failed, y);
  return y;
}

double EvaluateLineObjective(MinMaxRun& run, double t) {
  PollAbort();
  run.trialFailed = false;
  double y;
  if (run.n() == 1) {
    y = EvaluateSingleObjective(run, t);
  } else {
    std::vector<double> p(static_cast<size_t>(run.n()));
    for (int i = 0; i < run.n(); ++i) {
      const size_t k = static_cast<size_t>(i);
      p[k] = t * run.d[k] + run.x0[k];
      if (p[k] < run.model.Lower(i)) p[k] = run.model.Lower(i);
      if (p[k] > run.model.Upper(i)) p[k] = run.model.Upper(i);
    }
    const MinMaxRun::KnownPoint* known = nullptr;
    if (ErrorState <= 0)
      for (const MinMaxRun::KnownPoint& k : run.linePoints)
        if (k.x == p) known = &k;
    if (known != nullptr) {
      // A point the line knows costs no call, but the limit still holds: a
      // search that keeps coming back to known points ends at it.
      ++run.requests;
      RaiseCallLimit(run);
      return known->value;
    }
    y = EvaluateObjective(run, p);
    if (!run.trialFailed && ErrorState <= 0) {
      constexpr size_t kKept = 8;
      if (run.linePoints.size() < kKept) {
        run.linePoints.push_back({p, y});
      } else {
        run.linePoints[run.nextLinePoint] = {p, y};
        run.nextLinePoint = (run.nextLinePoint + 1) % kKept;
      }
    }
  }
  RaiseCallLimit(run);
  return y;
}

namespace {

// The evaluations a search may ask for per call of its limit: the points
// answered from those solved already are few beside the calls (a line
// search's base point, a simplex vertex taken again).
constexpr int64_t kRequestsPerCall = 4;

bool RequestsSpent(const MinMaxRun& run) {
  return run.requests > kRequestsPerCall * static_cast<int64_t>(std::max<int32_t>(run.callLimit, 1)) + 100;
}

}  // namespace

bool CallBudgetSpent(const MinMaxRun& run) { return run.rec.CallCount >= run.callLimit || RequestsSpent(run); }

bool RaiseCallLimit(MinMaxRun& run) {
  if ((run.rec.CallCount > run.callLimit || RequestsSpent(run)) && ErrorState <= 0) SetError(CallLimitError(run));
  return ErrorState > 0;
}

std::string CallLimitUnmet(int32_t limit) {
  return "An optimum with the specified tolerance was not found within " + std::to_string(limit) +
         " function calls: the values are those of the best point found.";
}

}  // namespace zor
