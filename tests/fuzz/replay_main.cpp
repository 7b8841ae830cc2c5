// Runs a fuzz entry without libFuzzer, for the ordinary build and the tests:
// every file given (or every file of a folder given) once, then a fixed
// number of mutations of them made by a seeded generator, so that each run
// feeds the same inputs.
//
//   replay [-runs=N] [-seed=S] FILE|FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Tokens that equation text and documents are made of: mutations splice them in.
const char* const kTokens[] = {"(", ")", ",", "=", "[", "]", "..", "^", "*", "/", "-", "+",
                               "1e308", "1e-308", "0", "-1", "sin(", "max(", "Integral(",
                               "DUPLICATE i=1,3\n", "END\n", "FUNCTION f(x)\n", "REPEAT\n",
                               "UNTIL (x>1)\n", "$StopCriteria Time=1\n", "{", "}", "\"", "'",
                               "\n", "\xef\xbb\xbf", "\xb0", "A[1..2]", "chi_square(", "besselj(",
                               "\\par ", "\\'e5", "\\u945?", "{\\pict\\pngblip ", "\\bin2 ", "\\f1 ", "{\\*\\x "};

Bytes Mutate(const Bytes& in, std::mt19937_64& rng) {
  Bytes b = in;
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int s = 0; s < steps; ++s) {
    const size_t pos = b.empty() ? 0 : rng() % (b.size() + 1);
    switch (rng() % 5) {
      case 0:  // flip a byte
        if (!b.empty()) b[pos % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // erase a run
        if (!b.empty()) {
          const size_t at = pos % b.size();
          const size_t n = std::min<size_t>(b.size() - at, 1 + rng() % 16);
          b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      case 2: {  // insert a token
        const char* t = kTokens[rng() % std::size(kTokens)];
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(pos), t, t + std::strlen(t));
        break;
      }
      case 3:  // duplicate a run
        if (!b.empty()) {
          const size_t at = pos % b.size();
          const size_t n = std::min<size_t>(b.size() - at, 1 + rng() % 64);
          Bytes run(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
          b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
        }
        break;
      default:  // a random byte
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<uint8_t>(rng()));
        break;
    }
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  long runs = 0;
  uint64_t seed = 1;
  std::vector<Bytes> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-runs=", 6) == 0) {
      runs = std::strtol(argv[i] + 6, nullptr, 10);
    } else if (std::strncmp(argv[i], "-seed=", 6) == 0) {
      seed = std::strtoull(argv[i] + 6, nullptr, 10);
    } else if (std::filesystem::is_directory(argv[i])) {
      std::vector<std::filesystem::path> files;
      for (const auto& e : std::filesystem::directory_iterator(argv[i]))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) inputs.push_back(ReadAll(f));
    } else {
      inputs.push_back(ReadAll(argv[i]));
    }
  }
  if (inputs.empty()) inputs.emplace_back();
  for (const Bytes& b : inputs) LLVMFuzzerTestOneInput(b.data(), b.size());
  std::mt19937_64 rng(seed);
  for (long r = 0; r < runs; ++r) {
    const Bytes b = Mutate(inputs[rng() % inputs.size()], rng);
    LLVMFuzzerTestOneInput(b.data(), b.size());
  }
  std::printf("%zu inputs and %ld mutations ran\n", inputs.size(), runs);
  return 0;
}
