// zor-cli: the console front end of the engine.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: zor-cli solve [--csv] FILE\n"
               "       zor-cli compile [--tokens] FILE\n"
               "       zor-cli --version\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string cmd = argv[1];
  if (cmd == "--version" || cmd == "version") {
    std::printf("zor-cli %s\n", ZOR_VERSION);
    return 0;
  }
  if (cmd == "solve" || cmd == "compile") {
    std::fprintf(stderr, "%s is not yet available.\n", cmd.c_str());
    return 1;
  }
  return Usage();
}
