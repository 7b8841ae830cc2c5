#include "equations/call_cycles.h"

#include <map>
#include <set>
#include <vector>

#include "core/model.h"
#include "equations/compile_state.h"
#include "equations/routines.h"

namespace zor {

namespace {

struct CallRec {
  std::string callee;
  int start = 0, end = 0, line = 0;
};

// Caller's name -> the calls its body makes, in text order.
std::map<std::string, std::vector<CallRec>>& Calls() {
  static std::map<std::string, std::vector<CallRec>> calls;
  return calls;
}

// The name of the routine or block whose body is being compiled; "" for the
// main equations.
std::string CallerName() {
  if (CurrentRoutineNo > 0)
    if (const FuncProcRec* r = Routine(CurrentRoutineNo)) return r->UCName;
  if (&CurrentBlock() != &MainBlock()) return CurrentBlock().UCName;
  return {};
}

struct Site {
  bool set = false;
  int start = 0, end = 0, line = 0;
};
Site& IncludeSite() {
  static Site site;
  return site;
}

}  // namespace

LibraryCallSite::LibraryCallSite() {
  Site& s = IncludeSite();
  if (s.set) return;
  owner_ = true;
  // The $INCLUDE is read before the statement count moves on to its line.
  s = {true, StatementStart, StatementEnd, CompileLineNo + 1};
}

LibraryCallSite::~LibraryCallSite() {
  if (owner_) IncludeSite() = {};
}

void ForgetRoutineCalls() { Calls().clear(); }

void NoteRoutineCall(const std::string& calleeUC) {
  const std::string caller = CallerName();
  if (caller.empty() || calleeUC.empty()) return;
  const Site& site = IncludeSite();
  if (site.set)
    Calls()[caller].push_back({calleeUC, site.start, site.end, site.line});
  else
    Calls()[caller].push_back({calleeUC, StatementStart, StatementEnd, CompileLineNo});
}

bool FindRoutineCallCycle() {
  // Depth-first walk without recursion (a chain of routines may be long):
  // a call that reaches a routine still on the walk's path closes a cycle.
  enum class Mark { Unseen, OnPath, Done };
  std::map<std::string, Mark> mark;
  const auto& calls = Calls();
  for (const auto& [root, unused] : calls) {
    if (mark[root] != Mark::Unseen) continue;
    struct Frame {
      std::string name;
      size_t next = 0;
    };
    std::vector<Frame> path{{root, 0}};
    mark[root] = Mark::OnPath;
    while (!path.empty()) {
      Frame& f = path.back();
      const auto it = calls.find(f.name);
      if (it == calls.end() || f.next >= it->second.size()) {
        mark[f.name] = Mark::Done;
        path.pop_back();
        continue;
      }
      const CallRec& c = it->second[f.next++];
      Mark& m = mark[c.callee];
      if (m == Mark::OnPath) {
        StatementStart = c.start;
        StatementEnd = c.end;
        CompileLineNo = c.line;
        return true;
      }
      if (m == Mark::Unseen) {
        m = Mark::OnPath;
        path.push_back({c.callee, 0});
      }
    }
  }
  return false;
}

}  // namespace zor
