/*
 * Runs outside procedures called from equations. The token hook passes the evaluator's stack to
 * EvaluateOutsideProcedure, which takes off the call's description, finds the routine's record and
 * hands over to the array or the list form of call. Both forms keep the last inputs and outputs in
 * the record, so that equations asking for different outputs of one call with equal inputs can
 * share a single run. A failed run must therefore leave the record unfit for reuse.
 */
#include "solver/outside_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/errors.h"
#include "core/handles.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/tokens.h"
#include "core/values.h"
#include "solver/token_hooks.h"

namespace zor {

namespace {

// Shorter arrays are padded to this length, so the sizes alone do not tell how many values a call
// really has.
constexpr int kMinSlots = 20;  // the arrays hold at least 20 values

// A value for a routine that takes doubles: the sentinels (not set, open
// limits) and anything not finite go as 1E99.
double ToOutsideDouble(double v) {
  // NaN is not below 0 and goes as +1E99. Replacing it also keeps the comparison with the last
  // inputs workable, since NaN never equals itself.
  if (!std::isfinite(v) || IsNotSet(std::fabs(v))) return v < 0 ? -1E99 : 1E99;
  return v;
}

bool Usable(double v) { return std::isfinite(v) && std::fabs(v) < 9.99e307; }

// Marks the last inputs so that the next call runs the routine again.
void ForgetInputs(std::vector<double>& v) {
  for (size_t i = 0; i < v.size(); ++i) v[i] = -991.0 - static_cast<double>(i);
}

HookResult OutsideHook(EquationRec&, int token, double* st, int& sp, int) {
  if (token != tok::OutsideProcedure) return HookResult::NotHandled;
  return EvaluateOutsideProcedure(st, sp) ? HookResult::Ok : HookResult::Failed;
}

}  // namespace

namespace {
// Constructed at first use, so a registration made during static initialization already finds it.
OutsideRegistry<OutsideRoutineRec>& Registry() {
  static OutsideRegistry<OutsideRoutineRec> r;
  return r;
}
}  // namespace

std::vector<std::unique_ptr<OutsideRoutineRec>>& OutsideRoutines() { return Registry().list; }

OutsideRoutineRec& RegisterOutsideRoutine(std::unique_ptr<OutsideRoutineRec> rec) {
  return Registry().Register(std::move(rec));
}

OutsideRoutineRec* FindOutsideRoutine(int number) { return Registry().Find(number); }

OutsideRoutineRec* FindOutsideRoutineByName(const std::string& name) {
  return Registry().FindByName(name);
}

// Every record is replaced or destroyed, the built-in ones too, so no pointer or reference to a
// record may be kept across this call. A built-in routine keeps its Number.
void ClearOutsideRoutines() {
  std::vector<std::unique_ptr<OutsideRoutineRec>> kept;
  for (auto& r : OutsideRoutines()) {
    if (!r->Builtin) continue;
    // A built-in routine stays, without the memory of its last call.
    auto fresh = std::make_unique<OutsideRoutineRec>();
    fresh->LibraryFolder = r->LibraryFolder;
    fresh->Name = r->Name;
    fresh->ListEntry = r->ListEntry;
    fresh->ArrayEntry = r->ArrayEntry;
    fresh->BuiltinList = r->BuiltinList;
    fresh->BuiltinArray = r->BuiltinArray;
    fresh->ArrayStyle = r->ArrayStyle;
    fresh->Builtin = true;
    fresh->Number = r->Number;
    kept.push_back(std::move(fresh));
  }
  OutsideRoutines() = std::move(kept);
}

bool OutsideCallsAreSilent() { return ActiveRun().OutsideErrorsSilent; }

// Text too long for the buffer is cut to leave room for the terminator, and the whole tail is
// zeroed.
OutsideTextBuffer::OutsideTextBuffer(const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), kOutsideTextSize - 1);
  std::memcpy(buf, s.data(), n);
  std::memset(buf + n, 0, kOutsideTextSize - n);
}

// The last byte is set again because a routine may have filled the buffer without a terminator.
// The view points into the buffer, so it must be copied before the buffer changes or goes away.
std::string_view OutsideTextBuffer::Text() {
  buf[kOutsideTextSize - 1] = '\0';
  return std::string_view(buf);
}

void OutsideTextBuffer::SetNoEntry(const std::string& name) {
  std::snprintf(buf, sizeof buf, "%s has no entry to call.", name.c_str());
}

// Chains the first count nodes in order, the last one ending in null; a count of 0 gives a null
// head. The vector must hold at least count nodes and must not be resized while the chain is in
// use.
OutsideListNode* LinkOutsideNodes(std::vector<OutsideListNode>& nodes, int count) {
  for (int i = 0; i < count; ++i)
    nodes[static_cast<size_t>(i)].Next = i + 1 < count ? &nodes[static_cast<size_t>(i + 1)] : nullptr;
  return count > 0 ? nodes.data() : nullptr;
}

OutsideFolderSwitch::OutsideFolderSwitch(const std::string& folder) {
  if (folder.empty()) return;
  // The current folder is held as an open descriptor, so the way back does not depend on its path.
  // From here on, fd_ >= 0 means that the destructor has a folder to return to.
  fd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) != nullptr) AddSearchDirectory(cwd);
  auto resolved = ResolvePath(folder);
  if (!resolved || ::chdir(resolved->c_str()) != 0) {
    ::close(fd_);
    // The folder was never changed, so the destructor must do nothing.
    fd_ = -1;
  }
}

OutsideFolderSwitch::~OutsideFolderSwitch() {
  if (fd_ < 0) return;
  if (::fchdir(fd_) != 0) {
    // Nothing more can be done; the folder the call left stays current.
  }
  ::close(fd_);
}

// An error already pending is kept. Otherwise the message is built while placeholder 1 holds the
// routine's name, and the former placeholder is put back afterwards. The cut to 255 characters
// takes the end of the routine's own words first.
void ReportOutsideException(const std::string& name, const std::string& thrown) {
  if (ErrorState > 0) return;
  const std::string saved = Placeholder[1];
  SetPlaceholder(1, name);
  StoredMessageText = LoadMessage(kMsgUnresolvable) + "  " + std::string(MessageText(kMsgCheckInputs));
  // The routine's own words say what went wrong.
  const std::string said = TrimBlanks(thrown);
  if (!said.empty()) StoredMessageText += "  " + name + " reported: " + said;
  StoredMessageText = StoredMessageText.substr(0, 255);
  Placeholder[1] = saved;
  SetError(kMsgStoredText);
}

// On entry the n inputs end at st[sp], with the index of the string argument just below them. The
// result replaces that index: with sp = 7 and n = 3 the inputs are st[5] to st[7], and the result
// goes to st[4], the new top. k counts outputs from 1. False means that an error stops the
// evaluation.
bool CallOutsideArrayProcedure(OutsideRoutineRec& r, double* st, int& sp, int n, int m, int k) {
  bool reuse = true;
  const size_t inCap = static_cast<size_t>(std::max(n, kMinSlots));
  const size_t outCap = static_cast<size_t>(std::max(m, kMinSlots));
  if (r.LastInputs.size() != inCap) {
    r.LastInputs.assign(inCap, 0.0);
    reuse = false;
  }
  if (!r.HasLastOutputs || r.LastOutputs.size() < outCap) {
    r.LastOutputs.resize(std::max(r.LastOutputs.size(), outCap), -999.0);
    reuse = false;
  }
  std::vector<double>& in = r.WorkIn;
  std::vector<double>& out = r.WorkOut;
  in.assign(inCap, 0.0);  // no allocation once the capacity is there
  out.assign(outCap, -999.0);
  for (int i = 0; i < n; ++i) {
    const double v = ToOutsideDouble(st[sp - n + 1 + i]);
    in[static_cast<size_t>(i)] = v;
    // The loop does not stop at the first difference, because every input has to be stored for the
    // next call.
    if (v != r.LastInputs[static_cast<size_t>(i)]) reuse = false;
    r.LastInputs[static_cast<size_t>(i)] = v;
  }
  sp -= n;
  const double sv = st[sp];
  // The limit keeps the rounded value within an int; NaN fails the test as well and gives 0, which
  // stands for no string.
  const int s = std::fabs(sv) < 2e9 ? static_cast<int>(std::lround(sv)) : 0;
  const std::string arg = s >= 1 ? StringByIndex(s) : std::string();
  if (s != r.LastString) reuse = false;
  if (r.Name == "CURVEFIT1D") reuse = false;
  // Needed because of the padding: calls with 2 and with 3 inputs both use 20 slots, and only the
  // first n are compared.
  if (n != r.LastInputCount || m != r.LastOutputCount) reuse = false;
  r.LastInputCount = n;
  r.LastOutputCount = m;

  if (reuse) {
    for (int i = 0; i < m; ++i) out[static_cast<size_t>(i)] = r.LastOutputs[static_cast<size_t>(i)];
    for (int i = 0; i < m; ++i)
      if (!Usable(out[static_cast<size_t>(i)])) {
        // The kept outputs are still delivered this time, but the next call runs the routine
        // again.
        ForgetInputs(r.LastInputs);
        break;
      }
  } else {
    ++r.Calls;
    bool failed = false;
    if (r.BuiltinArray != nullptr) {
      // A built-in procedure sets the program's own error state.
      r.LastString = s;
      failed = !r.BuiltinArray(arg, in, n, out, m);
    } else {
      OutsideTextBuffer text(arg);
      int32_t len = static_cast<int32_t>(std::strlen(text.buf));
      // The routine receives addresses, so the counts are copies: whatever it writes there leaves
      // n and m as they were.
      int32_t code = 0, nIn = n, nOut = m;
      std::string thrown;
      const bool threw = !RunOutsideCall(std::string(), [&] {
        if (r.ArrayEntry != nullptr) {
          r.ArrayEntry(text.buf, &len, &code, &nIn, in.data(), &nOut, out.data());
        } else {
          code = 1;
          text.SetNoEntry(r.Name);
        }
      }, &thrown);
      r.LastString = s;
      if (threw) {
        ForgetInputs(r.LastInputs);
        r.HasLastOutputs = false;
        if (!OutsideCallsAreSilent()) {
          ReportOutsideException(r.Name, thrown);
          return false;
        }
        // With errors silenced the evaluation goes on, carrying the failure mark as the value.
        st[sp] = kPropertyFailed;
        return true;
      }
      if (code != 0) {
        const std::string msg(text.Text());
        // A buffer that is empty or still holds the argument carries no message from the routine,
        // so the code and the name are reported instead.
        if (msg.empty() || msg == arg) {
          SetPlaceholder(1, std::to_string(code));
          SetPlaceholder(2, r.Name);
          SetError(kMsgRoutineError);
        } else {
          StoredMessageText = msg.substr(0, 255);
          SetError(kMsgStoredText);
        }
        failed = true;
      }
    }
    if (failed) {
      std::fill(r.LastOutputs.begin(), r.LastOutputs.end(), -999.0);
      ForgetInputs(r.LastInputs);
      r.HasLastOutputs = false;
      st[sp] = kPropertyFailed;
      return false;
    }
    // Only the m outputs asked for are kept, whatever count the routine
    // wrote back.
    for (int i = 0; i < m; ++i) r.LastOutputs[static_cast<size_t>(i)] = out[static_cast<size_t>(i)];
    r.HasLastOutputs = true;
  }
  // With m = 2, a k of 3 gives the failure mark, not a padding slot.
  st[sp] = k >= 1 && k <= m ? out[static_cast<size_t>(k - 1)] : kPropertyFailed;
  return true;
}

// Uses the same stack layout as the array form, but the inputs are kept without padding, so the
// length of the list shows a changed count. There is no error code: text that comes back changed
// is the error message.
bool CallOutsideListProcedure(OutsideRoutineRec& r, double* st, int& sp, int n, int m, int k) {
  bool reuse = static_cast<int>(r.LastInputList.size()) == n;
  std::vector<double> inputs(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double v = ToOutsideDouble(st[sp - n + 1 + i]);
    inputs[static_cast<size_t>(i)] = v;
    if (reuse && r.LastInputList[static_cast<size_t>(i)] != v) reuse = false;
  }
  sp -= n;
  const double sv = st[sp];
  const int s = std::fabs(sv) < 2e9 ? static_cast<int>(std::lround(sv)) : 0;
  const std::string arg = s >= 1 ? StringByIndex(s) : std::string();
  if (s != r.LastString) reuse = false;

  std::vector<double> outputs;
  if (reuse && r.HasLastOutputList) {
    outputs = r.LastOutputList;
  } else {
    // Dropped before the run, so that a call that throws or returns a message leaves nothing to
    // reuse.
    r.LastOutputList.clear();
    r.HasLastOutputList = false;
    outputs.assign(static_cast<size_t>(std::max(m, 0)), -999.0);
    std::string returned, thrown;
    ++r.Calls;
    const bool threw = !RunOutsideCall(r.LibraryFolder, [&] {
      if (r.BuiltinList != nullptr) {
        returned = arg;
        r.BuiltinList(returned, 1, inputs, outputs, r.LibraryFolder);
      } else if (r.ListEntry != nullptr) {
        // The routine sees linked nodes over the same values.
        std::vector<OutsideListNode> inNodes(static_cast<size_t>(n)),
            outNodes(static_cast<size_t>(std::max(m, 0)), OutsideListNode{-999.0, nullptr});
        for (int i = 0; i < n; ++i) inNodes[static_cast<size_t>(i)].Value = inputs[static_cast<size_t>(i)];
        OutsideTextBuffer text(arg);
        int32_t mode = 1;
        r.ListEntry(text.buf, &mode, LinkOutsideNodes(inNodes, n), LinkOutsideNodes(outNodes, m));
        returned = text.Text();
        // The nodes hold copies, so what the routine wrote has to be fetched from them.
        for (int i = 0; i < m; ++i)
          outputs[static_cast<size_t>(i)] = outNodes[static_cast<size_t>(i)].Value;
      } else {
        returned = r.Name + " has no entry to call.";
      }
    }, &thrown);
    if (threw) {
      if (!OutsideCallsAreSilent()) ReportOutsideException(r.Name, thrown);
      st[sp] = kPropertyFailed;
      // False when the report has set an error or one was already pending; true lets the
      // evaluation go on with the failure mark.
      return !(ErrorState > 0);
    }
    r.LastString = s;
    // A routine that leaves its text alone has succeeded; the argument coming back is not a
    // message.
    if (returned == arg) returned.clear();
    if (!returned.empty()) {
      r.LastInputList.clear();
      StoredMessageText = returned.substr(0, 255);
      SetError(kMsgStoredText);
      st[sp] = 1.0;
      return false;
    }
    r.LastInputList = inputs;
    r.LastOutputList = outputs;
    r.HasLastOutputList = true;
  }
  // An output number outside the list gives 1 here, unlike the failure mark of the array form.
  st[sp] = k >= 1 && k <= static_cast<int>(outputs.size()) ? outputs[static_cast<size_t>(k - 1)]
                                                          : 1.0;
  return true;
}

// From the top down the stack holds the output wanted, the routine's number, the output count and
// the count of stacked arguments, string included; below these lie the inputs and then the string.
// For two inputs and three outputs of routine 7, st[1] is the string, st[2] and st[3] the inputs,
// and st[4] to st[7] hold 3, 3, 7 and the output wanted. The call then leaves its result in st[1].
bool EvaluateOutsideProcedure(double* st, int& sp) {
  if (sp < 5) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  // A value beyond the int range, or NaN, becomes -1, which the tests below reject as a count.
  auto asInt = [](double v) { return std::fabs(v) < 2e9 ? static_cast<int>(std::lround(v)) : -1; };
  const int k = asInt(st[sp]);
  const int number = asInt(st[sp - 1]);
  const int m = asInt(st[sp - 2]);
  const int stacked = asInt(st[sp - 3]);
  sp -= 4;
  const int n = stacked - 1;
  // The string must lie at st[1] or higher, as the stack is used from 1.
  if (n < 0 || m < 0 || sp - n < 1) {
    SetError(kMsgSyntaxMissingOperator);
    return false;
  }
  OutsideRoutineRec* r = FindOutsideRoutine(number);
  if (r == nullptr) {
    SetPlaceholder(1, std::to_string(number));
    SetError(kMsgRoutineNotFound);
    return false;
  }
  return r->ArrayStyle ? CallOutsideArrayProcedure(*r, st, sp, n, m, k)
                       : CallOutsideListProcedure(*r, st, sp, n, m, k);
}

// Must run before equations holding the token are evaluated, since nothing else here connects
// OutsideHook to it.
void InstallOutsideProcedureHook() { AddTokenHook(tok::OutsideProcedure, OutsideHook); }

}  // namespace zor
