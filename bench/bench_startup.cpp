// The console program's start: `zor-cli solve` of a one-line equations file,
// the whole process from exec to exit (start-up, the unit file and the
// property start-up, the compile and solve, the listing). zor-cli is found
// beside this benchmark program, as scripts/bench builds both into one
// folder.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

void BM_CliSolveOneLine(benchmark::State& state) {
  const fs::path cli = fs::read_symlink("/proc/self/exe").parent_path() / "zor-cli";
  if (!fs::exists(cli)) {
    state.SkipWithError(("no " + cli.string()).c_str());
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("zor_bench_start_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "one.txt";
  std::ofstream(file) << "x = 2*3\n";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string program = cli.string(), path = file.string();
  for (auto _ : state) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("solve"),
                               const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("spawn failed");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("zor-cli solve failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  fs::remove_all(dir);
  state.counters["target_ms"] = 20;
}
BENCHMARK(BM_CliSolveOneLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
