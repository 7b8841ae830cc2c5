// zor-cli: the console front end of the engine.
//
//   zor-cli solve [--csv] FILE      compile and solve an equations text file
//   zor-cli compile [--tokens] FILE statements, token code and compile summary
//   zor-cli --version
//
// Messages that the windowed program would show in an alert go to standard
// error; the exit status is 1 when an error was reported.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/console_hosts.h"
#include "app/engine.h"
#include "core/binio.h"
#include "core/command_runner.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/paths.h"
#include "core/tokens.h"
#include "documents/doc_io.h"
#include "equations/compile_state.h"
#include "equations/driver.h"
#include "equations/summary.h"
#include "units/check/unitcheck.h"
#include "windows/solution/solution_listing.h"
#include "windows/solution/varinfo_file.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zor-cli solve [--csv] FILE    (equations text or document)\n"
               "       zor-cli convert FILE OUT      (save FILE in the form OUT's extension names)\n"
               "       zor-cli compile [--tokens] FILE\n"
               "       zor-cli --version\n");
  return 2;
}

bool ReadTextFile(const std::string& path, std::string& text) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  text = ss.str();
  // Files written in the Windows code page are converted at the boundary.
  if (!zor::IsValidUtf8(text)) text = zor::Cp1252ToUtf8(text);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string cmd = argv[1];
  if (cmd == "--version" || cmd == "version") {
    std::printf("zor-cli %s\n", ZOR_VERSION);
    return 0;
  }
  if (cmd != "solve" && cmd != "compile" && cmd != "convert") return Usage();
  std::string out;  // convert: the file to write
  bool csv = false, tokens = false;
  std::string file;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--csv" && cmd == "solve") csv = true;
    else if (a == "--tokens" && cmd == "compile") tokens = true;
    else if (!a.empty() && a[0] == '-' && a != "-") return Usage();
    else if (file.empty()) file = a;
    else if (cmd == "convert" && out.empty()) out = a;
    else return Usage();
  }
  if (file.empty()) return Usage();

  std::string text;
  if (!ReadTextFile(file, text)) {
    std::fprintf(stderr, "Can not open %s.\n", file.c_str());
    return 1;
  }

  zor::ConsoleScreen screen;
  screen.Start(argv[0]);
  zor::InstallVarInfoFileReader();

  // Documents (binary, compressed, library, export forms) are read whole;
  // convert reads any form and saves it in the form of OUT's extension.
  if (cmd == "convert" && out.empty()) return Usage();
  // The command itself: an exception escaping it is reported as an internal
  // error naming the command (exit status 1).
  int status = -1;  // set when the command ends before the compile
  const bool ran = zor::RunCommand(cmd, [&] {
    if (cmd == "convert" || zor::IsDocumentFile(file)) {
      if (!zor::ReadDocumentFile(false, file)) {
        status = 1;
        return;
      }
      if (cmd == "convert") {
        status = zor::SaveDocument(out) ? 0 : 1;
        return;
      }
    } else {
      screen.editor.SetText(text);
    }
    zor::ClearError();
    // Compiling alone leaves the degrees of freedom to the summary printed below.
    zor::CompileOnly = cmd == "compile";
    zor::CompileEquations(false, cmd == "solve");
    zor::ReportUnitProblems();
  });
  screen.warnings.Flush();
  if (status >= 0) return ran ? status : 1;
  if (!ran || screen.alerts.errors > 0 || zor::ErrorState > 0) {
    if (screen.alerts.errors == 0) std::fprintf(stderr, "%s\n", zor::LoadMessage(zor::ErrorState).c_str());
    return 1;
  }
  if (cmd == "solve") PrintSolution(csv);
  else PrintCompiled(tokens);
  return 0;
}
