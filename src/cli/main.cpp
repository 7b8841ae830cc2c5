// zor-cli: the console front end of the engine.
//
//   zor-cli solve [--csv] FILE      compile and solve an equations text file
//   zor-cli compile [--tokens] FILE statements, token code and compile summary
//   zor-cli solvetable FILE [--table NAME] [--runs a..b] [--backwards]
//           [--stop-on-error] [--update-guesses]
//                                   solve a document's Parametric table, print it as CSV
//   zor-cli uncertainty FILE --calc y[,z] --meas x=0.1[r] [--meas ...]
//                                   propagate uncertainties (r: relative)
//   zor-cli minimize FILE OBJECTIVE FREE... [options]
//                                   minimise or maximise over the free variables
//   zor-cli plot DOC --tab N --out FILE [--res 1..4]
//                                   write plot tab N of a document as a picture
//   zor-cli --version
//
// Every command that solves takes --allow-write DIR (repeatable): the
// document's $EXPORT, $SAVELOOKUP, $EXPORTPLOT and PRINT may write into DIR
// besides the document's own folder. Names without a folder in a document
// name files beside it; the folder the command runs in is allowed only when
// it is the document's folder or below it, or named with --allow-write.
//
// Messages that the windowed program would show in an alert go to standard
// error; the exit status is 1 when an error was reported.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "shell/batch_run.h"
#include "shell/console_hosts.h"
#include "shell/terminal_output.h"
#include "analyses/minmax/minmax.h"
#include "analyses/solve_table.h"
#include "analyses/uncertainty.h"
#include "app/engine.h"
#include "core/random.h"
#include "core/abort.h"
#include "core/binio.h"
#include "core/command_runner.h"
#include "core/startup.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/csv_field.h"
#include "core/textutil.h"
#include "core/tokens.h"
#include "core/write_access.h"
#include "documents/doc_io.h"
#include "documents/doc_model.h"
#include "documents/doc_reset.h"
#include "macros/command_server.h"
#include "macros/macro_engine.h"
#include "macros/macro_file_commands.h"
#include "equations/compile_only_scope.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/driver.h"
#include "equations/summary.h"
#include "tables/table_model.h"
#include "units/check/unitcheck.h"
#include "windows/solution/debug_pages.h"
#include "windows/solution/solution_listing.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#ifdef ZOR_CLI_PICTURES
#include "cli/lazy_pictures.h"
#endif

namespace {

// The extensions convert writes: the document's forms and its text.
bool KnownDocumentExtension(const std::string& path) {
  const std::string e = zor::UpperCase(zor::FileExtension(path));
  return e == ".ZOR" || e == ".ZOZ" || e == ".XPT" || e == ".LIB" || e == ".TXT";
}

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: zor-cli solve [--csv] FILE    (equations text or document)\n"
               "       zor-cli convert FILE OUT      (save FILE in the form OUT's extension names)\n"
               "       zor-cli compile [--tokens] FILE\n"
               "       zor-cli solvetable FILE [--table NAME] [--runs a..b] [--backwards] [--stop-on-error]\n"
               "               [--update-guesses]\n"
               "       zor-cli uncertainty FILE --calc y[,z] --meas x=0.1[r] [--meas ...]\n"
               "       zor-cli minimize FILE OBJECTIVE FREE... [--maximize]\n"
               "               [--method golden|quadratic|conjugate|variable-metric|nelder-mead|genetic|direct]\n"
               "               [--calls N] [--tol T] [--stop-if-error] [--log FILE [--best-only]]\n"
               "               [--seed S] [--csv] [--table NAME] [--runs a..b]\n"
               "               --calls N: the limit of every search; without it the document's\n"
               "               (400 in a new one), except for genetic, which then makes all its\n"
               "               generations and checks its best point within the document's limit;\n"
               "               a search (or a table run) that ends short shows its best point, exit 1\n"
               "               --tol T: golden, quadratic, conjugate and variable-metric, a step\n"
               "               relative to the variables;\n"
               "               nelder-mead, the spread of the simplex's values relative to the\n"
               "               objective and of its vertices relative to the variables; direct,\n"
               "               100 x the side of the best box relative to the limits; genetic\n"
               "               and direct (however it ends), the check of the best point: steps\n"
               "               of 1, 10 and 100 x T of each variable's range must not improve\n"
               "               the objective by more than T relative to its value\n"
               "       zor-cli plot DOC --tab N --out FILE [--res 1..4]\n"
               "       zor-cli macro [--print-pdf OUT.pdf] FILE.zmf [DOC]   (run a macro, after opening DOC;\n"
               "               PRINT writes OUT.pdf, by default FILE's name with .pdf)\n"
               "       zor-cli send [--instance N] TEXT   (a command to the running program: [statements],\n"
               "               PLAY FILE, RUN FILE, SOLVE or QUIT; exit 0 CalcsDone, 1 Error, 2 no program)\n"
               "       zor-cli --version\n"
               "Commands that solve take --allow-write DIR (repeatable): the document's directives\n"
               "write only in its own folder (names without a folder are beside it) unless DIR allows\n"
               "more; --allow-write . allows the current folder.\n");
}

int Usage() {
  PrintUsage(stderr);
  return 2;
}

// A command line that cannot be run names what is wrong with it before the
// usage: "zor-cli: WHY: 'ARG'." (status 2).
int BadArgument(const std::string& why, const std::string& arg) {
  std::fprintf(stderr, "zor-cli: %s: '%s'.\n", why.c_str(), arg.c_str());
  return Usage();
}

// An argument that is not one the command takes: an unknown option, an
// option without its value, or one name too many.
int UnknownArgument(const std::string& cmd, const std::string& a) {
  if (!a.empty() && a[0] == '-') return BadArgument(cmd + " does not take this option, or it lacks its value", a);
  return BadArgument(cmd + " takes no further name", a);
}

// Takes every "--allow-write DIR" out of the arguments into the run's write
// rules; false when one names no folder.
bool TakeAllowWrite(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--allow-write") == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
      zor::WriteAccess().AllowedFolders.push_back(argv[++i]);
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  return true;
}

// The folder of a file the user named on the command line (a macro) is
// allowed for writing.
void AllowFolderOfFile(const std::string& file) {
  const std::string folder = zor::FolderPart(file);
  zor::WriteAccess().AllowedFolders.push_back(folder.empty() ? "." : folder);
}

// Opens the document or equations text file (its text read already) that a
// command solves. The names it gives without a folder ($EXPORT, $INCLUDE,
// lookup files) then name files beside it, wherever the command is run from.
bool OpenSolvedFile(const std::string& file, const std::string& text, zor::ConsoleScreen& screen) {
  // A text that begins with the header the program writes is a document's
  // text form: the reader takes its decimal convention from the header.
  if (zor::IsDocumentFile(file) || zor::ReadTextFormHeader(text).separator) {
    if (!zor::ReadDocumentFile(false, file)) return false;
  } else {
    // The text comes in as a document does: from the reset every opened
    // document starts from (the settings in effect, the Arrays table's
    // option), then its equations.
    zor::ResetDocument();
    screen.editor.SetText(text);
    // The text file is the document: ZORFileDir$ and ZORFileName$ name it,
    // and its directives write in its folder, as the document reader has it.
    zor::OpenDocument().FileName = zor::AbsolutePath(file);
  }
  const std::string folder = zor::FolderPart(file);
  zor::SetWorkingFolder(folder.empty() ? zor::CurrentFolder() : folder);
  return true;
}

// The input of a command that reads a document or an equations file: only a
// regular file (never a device, pipe or folder, which could be read without
// end), and an equations file no larger than any the Equations window holds.
// Documents are read by the document reader, which applies its own limits;
// their text is not needed here. False with the message printed.
constexpr std::size_t kMaxEquationsFileBytes = std::size_t{16} << 20;

// A folder named where a file is read is said to be one (true), rather than
// "not found".
bool RefusedFolder(const std::string& path) {
  if (!zor::IsDirectory(path)) return false;
  zor::SetPlaceholder(1, path);
  std::fprintf(stderr, "%s\n", zor::LoadMessage(zor::kMsgFolderNotFile).c_str());
  return true;
}

bool ReadInputFile(const std::string& path, std::string& text) {
  text.clear();
  if (RefusedFolder(path)) return false;
  if (!zor::IsRegularFile(path)) {
    std::fprintf(stderr, "%s was not found.\n", path.c_str());
    return false;
  }
  if (zor::IsDocumentFile(path)) return true;
  std::string bytes;
  if (!zor::ReadWholeFile(path, bytes, kMaxEquationsFileBytes)) {
    std::fprintf(stderr, "Can not open %s: it is not readable, or larger than %zu MB.\n", path.c_str(),
                 kMaxEquationsFileBytes >> 20);
    return false;
  }
  // Files written in the Windows code page are converted at the boundary.
  text = zor::TextFromFile(bytes);
  return true;
}

void PrintSolution(bool csv) {
  const std::string text =
      zor::SolutionListingText(zor::MainBlock(), csv ? zor::ListingStyle::Csv : zor::ListingStyle::Text);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintTokens(const zor::EquationRec& e) {
  std::printf("  tokens:");
  size_t c = 0, s = 0;
  for (size_t i = 0; i < e.PolArray.size(); ++i) {
    int32_t t = e.PolArray[i];
    std::printf(" %d", t);
    if (t == zor::tok::Const && c < e.ConArray.size()) std::printf("(%.17g)", e.ConArray[c++]);
    if (t == zor::tok::StrConst && s < e.StrArray.size()) std::printf("(s%d)", e.StrArray[s++]);
    if (zor::tok::HasArgWord(t) && i + 1 < e.PolArray.size()) {
      std::printf(" %d", e.PolArray[++i]);
    }
  }
  std::printf("\n");
}

void PrintCompiled(bool tokens) {
  const zor::BlockRec& b = zor::MainBlock();
  for (const auto& e : b.Equations) {
    if (!e) continue;
    std::printf("line %d [%d..%d] %s\n", e->LineNo, e->SelBeg, e->SelEnd, e->PEqn.c_str());
    if (tokens) PrintTokens(*e);
  }
  std::printf("%s\n", zor::CompileStatisticsText(b, 0).c_str());
}

std::string Num(double v) {
  if (zor::IsNotSet(v)) return {};
  return zor::CsvNumber(v);
}

using zor::CsvField;

// The table as CSV: a header of column names, then one line per row.
void PrintTable(const zor::TableRec& t) {
  std::string out;
  for (int c = 1; c <= t.ColumnCount(); ++c) out += (c > 1 ? "," : "") + CsvField(t.ColumnName(c));
  out += "\n";
  for (int r = 1; r <= t.NR; ++r) {
    for (int c = 1; c <= t.ColumnCount(); ++c) {
      if (c > 1) out += ",";
      out += t.IsStringColumn(c) ? CsvField(t.StringCell(r, c)) : Num(t.Cell(r, c));
    }
    out += "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
}

bool ParseRuns(const std::string& s, int& a, int& b) {
  const size_t dots = s.find("..");
  if (dots == std::string::npos) return false;
  // Each end is a whole number, written as it is and nothing more.
  const char* first = s.c_str();
  const char* last = first + s.size();
  long x = 0, y = 0;
  const auto [xEnd, xErr] = std::from_chars(first, first + dots, x);
  if (xErr != std::errc() || xEnd != first + dots || dots == 0) return false;
  const auto [yEnd, yErr] = std::from_chars(first + dots + 2, last, y);
  if (yErr != std::errc() || yEnd != last || dots + 2 == s.size()) return false;
  // Whether the range lies within the table is known once it is open.
  if (x < -100000000 || x > 100000000 || y < -100000000 || y > 100000000) return false;
  a = static_cast<int>(x);
  b = static_cast<int>(y);
  return true;
}

// --runs names rows of the table, the first to the last: a range that is
// not within its rows is an error here (the Solve Table dialog clamps it
// instead). False with the message printed.
bool RunsExist(const zor::TableRec* t, int firstRun, int lastRun) {
  const int rows = t != nullptr ? t->NR : 0;
  if (firstRun >= 1 && firstRun <= lastRun && lastRun <= rows) return true;
  if (firstRun >= 1 && firstRun <= lastRun)
    std::fprintf(stderr, "The Parametric table has %d run(s); there is no run %d.\n", rows, lastRun);
  else
    std::fprintf(stderr, "--runs %d..%d is no range of runs of the Parametric table %s: its runs are 1..%d.\n",
                 firstRun, lastRun, t != nullptr ? t->Name.c_str() : "", rows);
  return false;
}

// x=0.1, x=0.01r (relative), x=sigma (the value of another variable).
bool ParseMeasured(const std::string& s, zor::MeasuredSpec& m) {
  const size_t eq = s.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 >= s.size()) return false;
  m.Name = s.substr(0, eq);
  std::string v = s.substr(eq + 1);
  if (v.back() == 'r' || v.back() == 'R') {
    m.Relative = true;
    v.pop_back();
  }
  char* end = nullptr;
  const double x = std::strtod(v.c_str(), &end);
  if (!v.empty() && *end == '\0') m.Uncertainty = x;
  else m.ValueVar = v;
  return !v.empty();
}

std::vector<std::string> SplitNames(const std::string& s) {
  std::vector<std::string> names;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      if (!cur.empty()) names.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) names.push_back(cur);
  return names;
}

// The pictures of $EXPORTPLOT after a table's runs (each run wrote what
// $EXPORT, $COPYTOLOOKUP and $SAVELOOKUP ask; a single solution or search
// writes all of them itself). False when one could not be written.
bool WritePostRunFiles() {
  zor::ExportPlotsAfterTableRun();
  return zor::ErrorState <= 0;
}

// A Ctrl-C ends every command as failed: status 1, with the message of a
// cancel on standard error once, whether or not the command's own report
// said it (a table's runs end without a report of their own).
int EndOfCommand(const zor::ConsoleScreen& screen, int status) {
  if (zor::ConsoleInterruptCount() == 0 && !zor::CancelRequested()) return status;
  const std::string text = zor::LoadMessage(zor::kMsgCancelled);
  if (screen.alerts.lastError != text) std::fprintf(stderr, "%s\n", text.c_str());
  return 1;
}

// solvetable and uncertainty.
int RunAnalysis(const std::string& cmd, int argc, char** argv, zor::ProgramScreen* pictures) {
  std::string file, table;
  zor::SolveTableRequest rq;
  std::vector<std::string> calc;
  std::vector<zor::MeasuredSpec> meas;
  bool runsGiven = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (cmd == "solvetable" && a == "--table" && more) table = argv[++i];
    else if (cmd == "solvetable" && a == "--runs" && more) {
      if (!ParseRuns(argv[++i], rq.FirstRun, rq.LastRun)) return BadArgument("--runs takes a..b", argv[i]);
      runsGiven = true;
    } else if (cmd == "solvetable" && a == "--backwards") rq.SolveBackwards = true;
    else if (cmd == "solvetable" && a == "--stop-on-error") rq.StopOnError = true;
    else if (cmd == "solvetable" && a == "--update-guesses") rq.UpdateGuessValues = true;
    else if (cmd == "uncertainty" && a == "--calc" && more) {
      for (const std::string& n : SplitNames(argv[++i])) calc.push_back(n);
    } else if (cmd == "uncertainty" && a == "--meas" && more) {
      zor::MeasuredSpec m;
      if (!ParseMeasured(argv[++i], m)) return BadArgument("--meas takes NAME=U or NAME=Ur", argv[i]);
      meas.push_back(m);
    } else if (!a.empty() && a[0] == '-') return UnknownArgument(cmd, a);
    else if (file.empty()) file = a;
    else return UnknownArgument(cmd, a);
  }
  if (file.empty()) return BadArgument(cmd + " needs a document or equations file", "");
  if (cmd == "uncertainty" && calc.empty()) return BadArgument("uncertainty needs the calculated variables", "--calc");
  if (cmd == "uncertainty" && meas.empty()) return BadArgument("uncertainty needs at least one measured variable", "--meas");
  std::string text;
  if (!ReadInputFile(file, text)) return 1;
  zor::ConsoleScreen screen;
  screen.Start(argv[0], pictures);
  bool ok = false, noRuns = false;
  const bool ran = zor::RunCommand(cmd, [&] {
    if (!OpenSolvedFile(file, text, screen)) return;
    zor::ClearError();
    if (cmd == "uncertainty") {
      ok = zor::RunUncertaintyCommand(calc, meas);
      return;
    }
    if (!table.empty()) {
      const int id = zor::ExistingName(zor::kTableParametric, table);
      if (id == 0) {
        std::fprintf(stderr, "There is no Parametric table named %s.\n", table.c_str());
        noRuns = true;  // nothing ran: no table is printed
        return;
      }
      zor::SelectTable(zor::kTableParametric, id);
    }
    if (runsGiven && !RunsExist(zor::ParametricTable(), rq.FirstRun, rq.LastRun)) {
      noRuns = true;
      return;
    }
    const zor::SolveTableOutcome o = zor::SolveTable(rq);
    // Runs whose equations were constrained were not solved within the
    // tolerance: the command fails, as a solve that ends so does.
    ok = !o.CompileFailed && o.Error == 0 && o.FailedRuns.empty() && o.ConstrainedRuns.empty();
    // A file the runs could not write fails the command (each failure is in
    // the warnings, naming its run).
    if (ok && !o.WriteFailures.empty()) {
      screen.editor.TakeSelectedStatement();  // a file is no statement of the text
      zor::Alert(o.WriteFailures.front(), zor::kAlertError, true);
      ok = false;
    }
    // Each run wrote what $EXPORT asks; the pictures follow the table.
    if (ok && cmd == "solvetable") ok = WritePostRunFiles();
  });
  screen.warnings.Flush();
  if (!ran || noRuns) return EndOfCommand(screen, 1);
  if (cmd == "solvetable") {
    if (const zor::TableRec* t = zor::ParametricTable()) PrintTable(*t);
  } else if (ok && EndOfCommand(screen, 0) == 0) {
    for (int k : zor::Uncertainties().CalcVars) {
      const zor::VariableRec& v = zor::MainBlock().Var(k);
      std::printf("%s,%s,%s\n", CsvField(zor::DisplayVariableName(v.Name)).c_str(), Num(v.Value).c_str(),
                  Num(v.Uncertainty).c_str());
    }
  }
  return EndOfCommand(screen, ok ? 0 : 1);
}

// The value of an option that takes a whole number from lo to hi: the whole
// text is the number ("1.5", "2x", " 3" and out-of-range values are refused).
// False with a message on standard error; the caller exits with status 2.
bool WholeOption(const char* option, const char* text, long long lo, long long hi, long long& v) {
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, v);
  if (ec == std::errc() && ptr == end && ptr != text && v >= lo && v <= hi) return true;
  std::fprintf(stderr, "zor-cli: %s takes a whole number from %lld to %lld, not '%s'.\n", option, lo, hi, text);
  return false;
}

bool ParseNumber(const char* text, double& v) {
  char* end = nullptr;
  v = std::strtod(text, &end);
  return end != text && *end == '\0';
}

// zor-cli minimize: the same headless command a recorded macro line runs.
int Minimize(int argc, char** argv, zor::ProgramScreen* pictures) {
  zor::MinimizeRequest q;
  std::string file, table;
  bool csv = false, runsGiven = false;
  std::vector<std::string> names;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    double v = 0;
    if (a == "--maximize") q.maximize = true;
    else if (a == "--minimize") q.maximize = false;
    else if (a == "--best-only") q.logBestOnly = true;
    else if (a == "--stop-if-error") q.stopIfError = true;
    else if (a == "--csv") csv = true;
    else if (a == "--method" && more) {
      q.method = zor::MinMaxMethodByName(argv[++i]);
      if (q.method == 0) return BadArgument("--method: no such method", argv[i]);
    } else if (a == "--calls" && more) {
      long long n = 0;
      if (!WholeOption("--calls", argv[++i], 1, 2000000000, n)) return 2;
      q.callLimit = static_cast<int32_t>(n);
    } else if (a == "--tol" && more) {
      // 0 (or any tolerance below the finest) is taken as the finest.
      if (!ParseNumber(argv[++i], v) || !(v >= 0)) return BadArgument("--tol takes a number of 0 or more", argv[i]);
      q.tolerance = v;
    } else if (a == "--seed" && more) {
      long long n = 0;
      if (!WholeOption("--seed", argv[++i], 0, 4294967295LL, n)) return 2;
      zor::SeedRandom(static_cast<uint32_t>(n));
    } else if (a == "--log" && more) q.logFile = argv[++i];
    else if (a == "--table" && more) {
      table = argv[++i];
      q.table = true;
    } else if (a == "--runs" && more) {
      if (!ParseRuns(argv[++i], q.firstRun, q.lastRun)) return BadArgument("--runs takes a..b", argv[i]);
      q.table = runsGiven = true;
    } else if (!a.empty() && a[0] == '-') return UnknownArgument("minimize", a);
    else if (file.empty()) file = a;
    else names.push_back(a);
  }
  if (file.empty()) return BadArgument("minimize needs a document or equations file", "");
  if (names.size() < 2) return BadArgument("minimize needs the objective and at least one free variable",
                                           names.empty() ? "" : names[0]);
  q.objective = names[0];
  q.freeVariables.assign(names.begin() + 1, names.end());
  std::string text;
  if (!ReadInputFile(file, text)) return 1;
  zor::ConsoleScreen screen;
  screen.Start(argv[0], pictures);
  bool done = false, noRuns = false;
  const bool ran = zor::RunCommand("minimize", [&] {
    if (!OpenSolvedFile(file, text, screen)) return;
    if (!table.empty()) {
      const int id = zor::ExistingName(zor::kTableParametric, table);
      if (id == 0) {
        std::fprintf(stderr, "There is no Parametric table named %s.\n", table.c_str());
        noRuns = true;  // nothing ran: no table is printed
        return;
      }
      zor::SelectTable(zor::kTableParametric, id);
    }
    if (runsGiven && !RunsExist(zor::ParametricTable(), q.firstRun, q.lastRun)) {
      noRuns = true;
      return;
    }
    // The search wrote what the document's directives ask for after a
    // solution; the pictures of a table follow its runs.
    done = zor::MinimizeCommand(q);
    if (done && q.table) done = WritePostRunFiles();
  });
  screen.warnings.Flush();
  if (!ran) return EndOfCommand(screen, 1);
  if (q.table) {
    // As solvetable: the table whatever its runs did, a failed run's row
    // empty, a run that ended short with its best point (said in the
    // warnings); status 1 when any run failed or ended short.
    if (noRuns) return EndOfCommand(screen, 1);
    if (const zor::TableRec* t = zor::ParametricTable()) PrintTable(*t);
    return EndOfCommand(screen, done ? 0 : 1);
  }
  // A search that ended short of its tolerance (the call limit, a population
  // that did not settle) still shows the best point it found, with status 1.
  // A cancelled one shows no point.
  const zor::MinMaxOutcome& o = zor::LastMinMaxOutcome();
  if (EndOfCommand(screen, 0) != 0) return 1;
  if (!done && !(o.solved && !o.unmet.empty())) return 1;
  std::printf("%s\n", zor::MinMaxHeading().c_str());
  PrintSolution(csv);
  return done ? 0 : 1;
}

// zor-cli plot: one plot tab of a document as a picture file, in the format
// of the file's extension.
int PlotPicture(int argc, char** argv, zor::ProgramScreen* pictures) {
  std::string doc, out;
  int tab = 0, res = 0;
  bool resGiven = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (a == "--tab" && value(v)) {
      if (!WholeOption("--tab", v.c_str(), 1, 32767, n)) return 2;
      tab = static_cast<int>(n);
    } else if (a == "--out" && value(v)) {
      out = v;
    } else if (a == "--res" && value(v)) {
      if (!WholeOption("--res", v.c_str(), 1, 4, n)) return 2;
      res = static_cast<int>(n), resGiven = true;
    } else if (!a.empty() && a[0] != '-' && doc.empty()) doc = a;
    else return UnknownArgument("plot", a);
  }
  // A resolution given is one of the four choices; without one the document's
  // own choice (Preferences) is used.
  if (doc.empty()) return BadArgument("plot needs a document", "");
  if (out.empty()) return BadArgument("plot needs the picture file", "--out");
  if (tab < 1) return BadArgument("plot needs the plot's number", "--tab");
  if (resGiven && (res < 1 || res > 4)) return Usage();
  if (RefusedFolder(doc)) return 1;
  zor::ConsoleScreen screen;
  screen.Start(argv[0], pictures);
  int status = 1;
  const bool ran = zor::RunCommand("plot", [&] {
    if (!zor::ReadDocumentFile(false, doc)) return;
    if (tab > zor::Plots().Count()) {
      std::fprintf(stderr, "%s has %d plot(s); there is no plot %d.\n", doc.c_str(), zor::Plots().Count(), tab);
      return;
    }
    std::string reason;
    if (!zor::WritePlotTabPicture(tab, out, res == 0 ? zor::FormatInfo().PlotCopyRes : res, 90, reason)) {
      std::fprintf(stderr, "The plot picture %s was not written: %s.\n", out.c_str(), reason.c_str());
      return;
    }
    status = 0;
  });
  screen.warnings.Flush();
  return EndOfCommand(screen, ran ? status : 1);
}

// zor-cli macro: runs a macro file unattended (messages go to its log); the
// error that stopped it is also printed on standard error (exit status 1).
int RunMacroFile(int& argc, char** argv, zor::ProgramScreen* pictures) {
  std::string file, doc, pdf;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--print-pdf") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return BadArgument("--print-pdf needs a file name", a);
      if (!pdf.empty()) return BadArgument("--print-pdf is given twice", argv[i + 1]);
      pdf = argv[++i];
      continue;
    }
    if (!a.empty() && a[0] == '-') return UnknownArgument("macro", a);
    if (file.empty()) file = a;
    else if (doc.empty()) doc = a;
    else return UnknownArgument("macro", a);
  }
  if (file.empty()) return BadArgument("macro needs a macro file", "");
  if (RefusedFolder(file)) return 1;
  zor::ConsoleScreen screen;
  screen.Start(argv[0], pictures);
  bool opened = true;
  if (!doc.empty()) {
    std::string text;
    if (!ReadInputFile(doc, text)) return 1;
    // The document opens as the macro's OPEN opens it: read, compiled, and
    // named, so that SAVE writes it back.
    opened = zor::RunCommand("open", [&] { opened = zor::OpenMacroDocument(doc); }) && opened;
  }
  if (!opened) return 1;
  // The user's macro writes beside itself, as a document beside itself.
  AllowFolderOfFile(file);
#ifdef ZOR_CLI_PICTURES
  // PRINT writes a PDF file: the one named, else the macro's name with ".pdf".
  if (pdf.empty()) pdf = zor::StripExtension(file) + ".pdf";
  zor::InstallLazyMacroPrinting(pdf, argc, argv);
#endif
  zor::SetMacroUnattended(true);
  bool reported = false;
  zor::SetUnattendedMacroErrorSink([&](const std::string& text) {
    reported = true;
    // The failure the run's last message showed a moment ago is not shown
    // a second time: only the line the macro stopped at follows it.
    const size_t nl = text.find('\n');
    if (screen.alerts.errors > 0 && screen.alerts.lastError == zor::Trim(text.substr(0, nl))) {
      if (nl != std::string::npos) std::fprintf(stderr, "%s\n", text.substr(nl + 1).c_str());
      return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
  });
  // Ctrl-C cancels what runs; ONERROR takes the first one, a second one ends the run.
  zor::RunMacro(file);
  const int err = zor::ErrorState;
  zor::SetUnattendedMacroErrorSink(nullptr);
  zor::SetMacroUnattended(false);
  screen.warnings.Flush();
  if (err > 0 && !reported) std::fprintf(stderr, "%s\n", zor::LoadMessage(err).c_str());
  if (zor::MacroRunInterrupted()) return 130;
  return err > 0 ? 1 : 0;
}

// send: one command to the running program's command socket; the exit
// status is the reply (0 CalcsDone, 1 Error, 2 no program listens).
int SendToProgram(int argc, char** argv) {
  int instance = 1;
  std::string text;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--instance" && i + 1 < argc && text.empty()) {
      long long n = 0;
      if (!WholeOption("--instance", argv[++i], 1, 99, n)) return 2;
      instance = static_cast<int>(n);
    } else {
      text += (text.empty() ? "" : " ") + a;
    }
  }
  if (text.empty()) return Usage();
  // PLAY and RUN name a file as the user sees it from here.
  text = zor::CommandWithFilesFromHere(text);
  std::string problem;
  const int status = zor::SendCommand(text, instance, &problem);
  if (status == zor::kSendRefused) {
    std::fprintf(stderr, "zor-cli: nothing was sent: %s.\n", problem.c_str());
    return 1;
  }
  if (status == 2) std::fprintf(stderr, "zor-cli: no program listens on %s\n", zor::CommandSocketPath(instance).c_str());
  else if (status == 0 || problem.empty()) std::printf("%s\n", status == 0 ? zor::kCommandDone : zor::kCommandError);
  else std::printf("%s: %s\n", zor::kCommandError, problem.c_str());
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Everything printed from here on (listings, messages, a macro's output)
  // shows a document's control characters as escapes on a terminal.
  zor::ShowControlsVisiblyOnTerminal(stdout);
  zor::ShowControlsVisiblyOnTerminal(stderr);
  if (!TakeAllowWrite(argc, argv) || argc < 2) return Usage();
  // The command is one run: a Ctrl-C from the start on stops it.
  const zor::CancellableRun run;
  std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    PrintUsage(stdout);
    return 0;
  }
  if (cmd == "--version" || cmd == "version") {
    std::printf("zor-cli %s\n", zor::kProgramVersion);
    return 0;
  }
#ifdef ZOR_CLI_PICTURES
  // Plot pictures: the picture module (and Qt, offscreen) is loaded only
  // when a picture is made.
  zor::LazyPictureScreen pictureScreen(argc, argv);
  zor::ProgramScreen* pictures = &pictureScreen;
#else
  zor::ProgramScreen* pictures = nullptr;
#endif
  if (cmd == "solvetable" || cmd == "uncertainty") return RunAnalysis(cmd, argc, argv, pictures);
  if (cmd == "minimize") return Minimize(argc, argv, pictures);
  if (cmd == "plot") return PlotPicture(argc, argv, pictures);
  if (cmd == "macro") return RunMacroFile(argc, argv, pictures);
  if (cmd == "send") return SendToProgram(argc, argv);
  if (cmd != "solve" && cmd != "compile" && cmd != "convert") return BadArgument("no such command", cmd);
  std::string out;  // convert: the file to write
  bool csv = false, tokens = false;
  std::string file;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--csv" && cmd == "solve") csv = true;
    else if (a == "--tokens" && cmd == "compile") tokens = true;
    else if (!a.empty() && a[0] == '-' && a != "-") return UnknownArgument(cmd, a);
    else if (file.empty()) file = a;
    else if (cmd == "convert" && out.empty()) out = a;
    else return UnknownArgument(cmd, a);
  }
  if (file.empty()) return BadArgument(cmd + " needs a document or equations file", "");
  if (cmd == "convert" && out.empty()) return BadArgument("convert needs the file to write", file);
  // The form written is the one the extension names: a name of no form the
  // program writes is refused rather than written as text.
  if (cmd == "convert" && !KnownDocumentExtension(out))
    return BadArgument("convert writes .ZOR, .ZOZ, .XPT, .LIB or .TXT, not", zor::FileExtension(out));

  std::string text;
  if (!ReadInputFile(file, text)) return 1;

  zor::ConsoleScreen screen;
  screen.Start(argv[0], pictures);

  // Documents (binary, compressed, library, export forms) are read whole;
  // convert reads any form and saves it in the form of OUT's extension.
  // The command itself: an exception escaping it is reported as an internal
  // error naming the command (exit status 1).
  int status = -1;  // set when the command ends before the compile
  // A solve says what Check Units would find in the equations it compiled.
  zor::ConsoleText unitVerdict;
  const bool ran = zor::RunCommand(cmd, [&] {
    if (cmd == "convert") {
      status = zor::ReadDocumentFile(false, file) && zor::SaveDocument(out) ? 0 : 1;
      return;
    }
    if (!OpenSolvedFile(file, text, screen)) {
      status = 1;
      return;
    }
    zor::ClearError();
    // Compiling alone leaves the degrees of freedom to the summary printed below.
    const zor::CompileOnlyScope compileOnly(cmd == "compile");
    const zor::SolveReport report = zor::CompileEquations(false, cmd == "solve");
    if (cmd == "solve" && report.ran) {
      unitVerdict = zor::UnitCheckVerdictText();
    } else {
      zor::ReportUnitProblems(zor::CheckUnitsEquationText);
    }
  });
  screen.warnings.Flush();
  unitVerdict.Write(stderr);
  if (status >= 0) return ran ? status : 1;
  // A cancelled run is never printed as a solution, whatever became of its error.
  if (!ran || screen.alerts.errors > 0 || zor::ErrorState > 0 || zor::AbortFlag) {
    const int err = zor::ErrorState > 0 ? zor::ErrorState : zor::kMsgCancelled;
    // A cancel that only marks a message shown already (a warning that
    // stopped the compile) is no cancel by the user (no Ctrl-C came):
    // nothing more is said.
    const bool shownAlready =
        err == zor::kMsgCancelled && zor::ConsoleInterruptCount() == 0 && screen.alerts.shown > 0;
    if (screen.alerts.errors == 0 && !shownAlready) std::fprintf(stderr, "%s\n", zor::LoadMessage(err).c_str());
    return 1;
  }
  if (cmd == "solve") PrintSolution(csv);
  else PrintCompiled(tokens);
  return 0;
}
