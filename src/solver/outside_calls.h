// Calls of outside procedures from equations: routines of user libraries
// (shared objects loaded by the application shell) and the built-in
// procedures that use the same calling schemes.
//
// Two schemes, fixed per routine:
// - array: entry(text[256], text length, in-out error code, in-out input
//   count, inputs, in-out output count, outputs), doubles in arrays;
// - list: entry(text[256], mode, input list, output list), doubles in singly
//   linked lists of {value, next}.
// The last inputs and outputs are kept in the routine's record, so that the
// several outputs of one CALL, and repeated calls with equal inputs, cost one
// outside call.
//
// A CALL compiles into one equation per output whose token code ends in
// (OutsideProcedure) with operands [s, a1..an, n + 1, m, number, k]: the
// string argument, the n numeric inputs, the count of stacked arguments
// (string included), the output count, the routine's number and the wanted
// output.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/textutil.h"


namespace zor {

struct EquationRec;

// Calling layout of array-scheme routines: (text buffer of 256 bytes, text
// length, in-out error code, in-out input count, inputs, in-out output
// count, outputs).
using OutsideArrayEntry = void (*)(char* text, int32_t* textLength, int32_t* mode,
                                   int32_t* nInputs, double* inputs, int32_t* nOutputs,
                                   double* outputs);
inline constexpr int kOutsideTextSize = 256;

// One node of the list scheme.
struct OutsideListNode {
  double Value;
  OutsideListNode* Next;
};
using OutsideListEntry = void (*)(char* text, int32_t* mode, OutsideListNode* inputs,
                                  OutsideListNode* outputs);
// Built-in list-scheme body (as JANAF): text in/out, inputs, outputs (sized
// to the output count), the record's folder.
using BuiltinListProcedure = void (*)(std::string& text, int mode,
                                      const std::vector<double>& inputs,
                                      std::vector<double>& outputs, const std::string& folder);

// Built-in array-scheme body (as CURVEFIT1D): text, inputs with their count,
// outputs with the count asked for. Answers false with the error state set.
using BuiltinArrayProcedure = bool (*)(const std::string& text, const std::vector<double>& inputs,
                                       int nInputs, std::vector<double>& outputs, int nOutputs);

struct OutsideRoutineRec {
  std::string LibraryFolder;  // the list scheme runs the routine with this as current folder
  std::string Name;           // upper case, at most 30 characters
  void* LibraryHandle = nullptr;  // not owned (the loader closes it)
  OutsideListEntry ListEntry = nullptr;
  OutsideArrayEntry ArrayEntry = nullptr;
  BuiltinListProcedure BuiltinList = nullptr;  // built-in list procedures
  BuiltinArrayProcedure BuiltinArray = nullptr;  // built-in array procedures
  bool ArrayStyle = true;
  bool Builtin = false;  // part of the program, not loaded from a library
  int Number = 0;  // the routine number the compiler writes
  // Input and output values of the last compiled CALL (written by the CALL
  // compiler).
  int CompiledInputs = 0, CompiledOutputs = 0;

  // Last call (array scheme): inputs and outputs with their capacities.
  std::vector<double> LastInputs, LastOutputs;
  bool HasLastOutputs = false;
  // Last call (list scheme).
  std::vector<double> LastInputList, LastOutputList;
  bool HasLastOutputList = false;
  int LastString = -1;
  int LastInputCount = -1, LastOutputCount = -1;
  // Outside calls made (tests and the Debug window).
  long Calls = 0;
  // Work arrays of the calls, kept so that repeated calls allocate nothing.
  std::vector<double> WorkIn, WorkOut;
};

// A list of loaded outside routines (or functions), found by number or by
// name in any case; a record's Number becomes its 1-based position unless set.
template <class Rec>
struct OutsideRegistry {
  std::vector<std::unique_ptr<Rec>> list;
  Rec& Register(std::unique_ptr<Rec> rec) {
    rec->Name = UpperCase(rec->Name.substr(0, 30));
    if (rec->Number <= 0) rec->Number = static_cast<int>(list.size()) + 1;
    list.push_back(std::move(rec));
    return *list.back();
  }
  Rec* Find(int number) const {
    for (const auto& r : list)
      if (r->Number == number) return r.get();
    return nullptr;
  }
  Rec* FindByName(const std::string& name) const {
    const std::string uc = UpperCase(name);
    for (const auto& r : list)
      if (r->Name == uc) return r.get();
    return nullptr;
  }
};

// The loaded outside procedures, in load order.
std::vector<std::unique_ptr<OutsideRoutineRec>>& OutsideRoutines();
// Adds a record; its Number becomes its 1-based position unless set. Answers it.
OutsideRoutineRec& RegisterOutsideRoutine(std::unique_ptr<OutsideRoutineRec> rec);
OutsideRoutineRec* FindOutsideRoutine(int number);
OutsideRoutineRec* FindOutsideRoutineByName(const std::string& name);
// Removes the routines loaded from libraries; the built-in ones (Builtin set)
// stay.
void ClearOutsideRoutines();

// Whether an exception inside a routine is swallowed: the running analysis
// says so through ActiveRun().OutsideErrorsSilent (core/run_context.h).
bool OutsideCallsAreSilent();

// ---- the machinery every outside call shares ----------------------------------

// The string argument of a call as the zero-terminated 256-byte buffer the
// routine gets (a longer text is cut); the routine may write a message back.
struct OutsideTextBuffer {
  char buf[kOutsideTextSize];
  explicit OutsideTextBuffer(const std::string& s);
  // What the buffer holds after the call.
  std::string_view Text();
  // Leaves "<name> has no entry to call." for a routine without entry.
  void SetNoEntry(const std::string& name);
};

// Links the first count nodes into a list, the last one ending it; answers
// the head, null when count is 0. The values are left as they are.
OutsideListNode* LinkOutsideNodes(std::vector<OutsideListNode>& nodes, int count);

// Makes folder the current folder for the object's life (nothing when it is
// empty or cannot be entered) and puts the previous current folder back on
// every way out.
class OutsideFolderSwitch {
 public:
  explicit OutsideFolderSwitch(const std::string& folder);
  ~OutsideFolderSwitch();
  OutsideFolderSwitch(const OutsideFolderSwitch&) = delete;
  OutsideFolderSwitch& operator=(const OutsideFolderSwitch&) = delete;

 private:
  int fd_ = -1;
};

// Runs call() of an outside routine with folder as the current folder (""
// keeps it). Whatever the routine throws stops here: answers false then, with
// the exception's own text in *thrown (when given and the exception has one).
template <class Call>
bool RunOutsideCall(const std::string& folder, Call&& call, std::string* thrown = nullptr) {
  OutsideFolderSwitch current(folder);
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    if (thrown != nullptr && e.what() != nullptr) *thrown = e.what();
    return false;
  } catch (...) {
    return false;
  }
}

// After a routine threw: error 100 with the messages 662 and 663 naming the
// routine, and what the exception said when it said something. An error
// already set stands.
void ReportOutsideException(const std::string& name, const std::string& thrown = {});

// The two schemes. st/sp: the value stack with the string argument at
// sp - n (below the n inputs on top); on return sp points at the string
// argument's slot, which holds the answer (output k, 1-based, of m).
// Answers false when the evaluation must end (an error is set).
bool CallOutsideArrayProcedure(OutsideRoutineRec& r, double* st, int& sp, int n, int m, int k);
bool CallOutsideListProcedure(OutsideRoutineRec& r, double* st, int& sp, int n, int m, int k);

// Adds the evaluator's hook of the outside-procedure token (once, at start-up).
void InstallOutsideProcedureHook();
// The outside-procedure token at the top of the stack: [s, a1..an, n + 1, m,
// number, k]. Used by the hook.
bool EvaluateOutsideProcedure(double* st, int& sp);

}  // namespace zor
