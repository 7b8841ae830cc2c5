// Outside programs, the NASA gas data file, and the run order of a parametric
// table.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// ---- Outside programs ----

// Splits a command line into arguments at blanks and tabs; text inside single
// or double quotes is one argument (the quotes are removed).
std::vector<std::string> SplitCommandLine(std::string_view line);

// Runs or opens what a command line names, and reports a failure itself
// (message 374 when the program does not exist, 635 otherwise, with Alert
// kind 0). A command line that names an existing, non-executable file is a
// document: it is handed to the desktop's opener and the call returns without
// waiting. Anything else is split into arguments and started as a program
// (found on PATH, never through a shell); the call waits for it to end while
// polling for abort. A cancel request stops the program (terminate, then kill
// after two seconds) and leaves error 58 set. Answers true when the program
// was started (and has ended) or the document was opened.
bool RunProgramAndWait(std::string_view commandLine);
// The same started in workingFolder ("" the process's own folder): a
// program or document named without a folder is looked for there first.
bool RunProgramAndWait(std::string_view commandLine, const std::string& workingFolder);
// The same for a ready argument vector (argv[0] the program), started in
// workingFolder ("" the process's own folder).
bool RunProgramAndWait(const std::vector<std::string>& argv, const std::string& workingFolder = {});
// Reports a program that could not be started as RunProgramAndWait does
// (error an errno value; ENOENT: the program was not found).
void ReportProgramNotStarted(int error, const std::string& commandLine);
// The program a name without a folder starts when the name comes from a
// document: the first executable regular file of that name in an absolute
// folder of PATH, with its links resolved; "" when there is none. The working
// folder and relative PATH entries ("", ".") are never searched.
std::string ProgramOnPath(std::string_view name);

// The result of starting a program without any report.
struct ProcessResult {
  bool started = false;
  int exitStatus = -1;  // exit code, or 128 + signal number
  int error = 0;        // errno of a failed start
};
// Starts argv and waits for it as RunProgramAndWait does; reports nothing.
// A non-empty workingFolder is the program's current folder.
ProcessResult RunProcessAndWait(const std::vector<std::string>& argv, const std::string& workingFolder = {});
// How a program is started beyond its arguments.
struct ProcessOptions {
  std::string workingFolder;             // "" the process's own folder
  std::vector<std::string> environment;  // "NAME=value" set in the program's environment
  bool closeInput = false;               // standard input reads nothing (/dev/null)
  bool discardOutput = false;            // standard output and error go to /dev/null
};
ProcessResult RunProcessAndWait(const std::vector<std::string>& argv, const ProcessOptions& options);
// Hands a document to the desktop's opener without waiting for the viewer;
// true when the opener was started. With checkMs > 0 the opener is given
// that long to fail: one that ends with a failing status in that time (it
// found no program to show the document) answers false too.
bool OpenDocument(const std::string& path, int checkMs = 0);
// The same, and an opener that is still running after checkMs is watched on
// for up to kOpenerWatchMs where the program watches descriptors (the
// windowed program does; see DescriptorWatchHost): when it then ends with a
// failing status, onLateFailure runs on the program's own thread. An opener
// may search long for a viewer before it gives up (xdg-open tries one
// browser after another).
inline constexpr int kOpenerWatchMs = 30000;
bool OpenDocument(const std::string& path, int checkMs, std::function<void()> onLateFailure);
// Watching a descriptor from the program's event loop: ready runs once, when
// fd can be read (data or end of file). Installed by the windowed program;
// without one, nothing is watched after a call returns.
class DescriptorWatchHost {
 public:
  virtual ~DescriptorWatchHost() = default;
  virtual void WatchReadable(int fd, std::function<void()> ready) = 0;
};
void InstallDescriptorWatchHost(DescriptorWatchHost* host);  // nullptr: none
// How long a call waits for the desktop's opener to fail at once; a later
// failure is told when it comes (in the windowed program).
inline constexpr int kViewerCheckMs = 1500;
// Shows a document or a web address in the program the desktop's opener
// chooses (a PDF viewer, a browser, ...). When none can be started, at once
// or after the opener's search, the user is told: by tell when given, else
// by "A program to show <target> was not found.". Every place that hands
// something to an outside viewer goes through here. Answers whether the
// opener took it (a late failure is still told).
bool ShowInViewer(const std::string& target, std::function<void()> tell = nullptr);
// The opener program and its leading arguments (default {"xdg-open"}).
void SetDocumentOpener(std::vector<std::string> argvPrefix);
const std::vector<std::string>& DocumentOpener();

// ---- NASA gas data ----

inline constexpr int kNasaRecordSize = 497;
inline constexpr int kNasaMaxRecords = 1262;
inline constexpr int kNasaNameLength = 20;

// USERLIB/ZOR_SYSTEM/NASA.DAT under the program data folder, else under the
// user folder, else under the program folder; "" when none exists.
std::string NasaDataFile();
// Number (from 1) of the record of the named gas (any case) in the NASA data
// file; 0 when the file does not exist, the name is not there, or its record
// lies beyond record 1262. A record that cannot be read (a truncated file)
// sets error 100 with StoredMessageText "Error 100 while reading NASA.DAT" and
// answers that record's number.
int FindNasaGasRecord(std::string_view gasName);
int FindNasaGasRecord(std::string_view gasName, const std::string& nasaFile);

// ---- Parametric table runs ----

// The run range of a Solve Table command.
struct ParametricRunRange {
  bool tableExists = false;
  int firstRun = 1;
  int lastRun = 1;
  bool reverse = false;  // solved from lastRun down to firstRun
};
// Whether run r is followed by another run of the range (so that an update
// made after the final run can be left out). Forward: r < lastRun. Reverse:
// r > firstRun. False when no table exists.
bool IsIntermediateRun(int r, const ParametricRunRange& range);

}  // namespace zor
