// The shell's side of a distributable program: recognising the running
// program at start-up, opening the stored document the command line names,
// and the rule that restricts commands by the open document's flags (the
// menus, the tool bar and macros all ask the command registry).
//
// How to use it (the windowed program, before StartEngine):
//   std::string damage;
//   if (StartDistributableMode(RunningProgramFile(), damage)) setup.ReadPreferences = false;
//   StartEngine(setup);
//   if (!damage.empty()) ReportDistributableDamage(damage);
//   InstallDistributableRules(Commands());
//   if (DistributableMode) OpenStartupDistributableDocument(args);
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zor {

class CommandRegistry;

// The running program's file (/proc/self/exe, else argv0).
std::string RunningProgramFile(const char* argv0 = nullptr);

// Looks at the program file: a distributable program enters distributable
// mode (answers true); a damaged one stays in normal mode and damage says
// what is wrong; any other file is a normal program.
bool StartDistributableMode(const std::string& programFile, std::string& damage);
// Tells the user that the program's appended data are damaged (a warning).
void ReportDistributableDamage(const std::string& damage);

// Whether the open document's flags allow a command (always true outside
// distributable mode).
bool DistributableAllows(std::string_view commandId);
// Puts DistributableAllows on the registry as its gate in distributable mode.
void InstallDistributableRules(CommandRegistry& registry);

// The document a distributable program opens at start-up: /n on the command
// line (1 when none), stepping down over empty slots. Answers the slot
// opened, 0 when none could be.
int OpenStartupDistributableDocument(const std::vector<std::string>& args);

// The library files (text libraries and routine libraries loaded now) whose
// functions, procedures, modules or subprograms the documents' equations
// name, each once, in the order of the loaded routines. A document that
// cannot be read names none.
std::vector<std::string> LibraryFilesCalledBy(const std::vector<std::string>& documents);

// The main window's title in distributable mode: "ZOR Distributable  " and
// the program file's full name (the caption adds the open document's name).
std::string DistributableTitle();

}  // namespace zor
