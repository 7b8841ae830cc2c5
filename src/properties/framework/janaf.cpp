/*
 * Looks up a substance by name in a binary coefficient library and evaluates its heat capacity,
 * enthalpy and entropy at one temperature. JanafProcedure checks the argument counts and builds
 * the file path, then ReadJanafRecord opens the file, scans the records in order and evaluates the
 * first match. Failures travel back as message text, with an empty string meaning success. No
 * state is kept between calls, so each lookup reopens the file.
 */
#include "properties/framework/janaf.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/paths.h"

namespace zor {

namespace {

constexpr double kR = 8.314;
const char* const kUnreadable = "JANAF.DLP was not found or unreadable. ";

// Builds the value from the highest byte down, so the result does not depend on the host's byte
// order or on the alignment of b.
double LeDouble(const unsigned char* b) {
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

std::string Limit(double t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%4.0f", t);
  return buf;
}

}  // namespace

std::string DefaultJanafFolder() {
  if (auto p = ResolvePath("USERLIB", ProgramFolder())) return *p;
  return ProgramFolder() + "/USERLIB";
}

std::string ReadJanafRecord(const std::string& file, const std::string& name, double& cp,
                            double& h, double& s, double T) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return kUnreadable;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 4) return kUnreadable;
  unsigned char tail[4];
  in.seekg(size - 4);
  if (!in.read(reinterpret_cast<char*>(tail), 4)) return kUnreadable;
  const int32_t offset = static_cast<int32_t>(uint32_t(tail[0]) | (uint32_t(tail[1]) << 8) |
                                              (uint32_t(tail[2]) << 16) | (uint32_t(tail[3]) << 24));
  if (offset < 0 || offset > size - 4) return kUnreadable;
  in.seekg(offset);
  std::string want;
  for (char c : name) want += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string message;
  unsigned char rec[kJanafRecordSize];
  for (std::streamoff pos = offset; pos < size - 4; pos += kJanafRecordSize) {
    if (pos + kJanafRecordSize > size - 4 || !in.read(reinterpret_cast<char*>(rec), kJanafRecordSize)) {
      message = "Error while reading JANAF.DAT";
      break;
    }
    // The cap keeps a bad length byte from reading past the 20-character name field into Tlow.
    int len = rec[0] > 20 ? 20 : rec[0];
    if (std::string(reinterpret_cast<const char*>(rec + 1), static_cast<size_t>(len)) != want)
      continue;
    const double tlow = LeDouble(rec + 21), thigh = LeDouble(rec + 29);
    // NaN passes both range comparisons, so the isfinite test is what rejects it.
    if (T < tlow || T > thigh || !std::isfinite(T)) {
      return "The data for " + want + " are valid for temperatures between " + Limit(tlow) +
             " and " + Limit(thigh) + " K";
    }
    double a[7];
    // The first set starts at 1 + 20 + 2 * 8 = 37 and the second at 37 + 7 * 8 = 93; exactly 1000
    // K uses the first.
    const unsigned char* set = rec + (T >= 1000 ? 37 : 93);
    for (int i = 0; i < 7; ++i) a[i] = LeDouble(set + 8 * i);
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
    cp = kR * (a[0] + a[1] * T + a[2] * T2 + a[3] * T3 + a[4] * T4);
    // Term-by-term integral of cp; a[5] / T times T leaves the constant kR * a[5].
    h = kR * T * (a[0] + a[1] * T / 2 + a[2] * T2 / 3 + a[3] * T3 / 4 + a[4] * T4 / 5 + a[5] / T);
    s = kR * (a[0] * std::log(T) + a[1] * T + a[2] * T2 / 2 + a[3] * T3 / 3 + a[4] * T4 / 4 + a[6]);
    return "";
  }
  (void)message;
  return name + " was not found in the database.";
}

void JanafProcedure(std::string& text, int mode, const std::vector<double>& inputs,
                    std::vector<double>& outputs, const std::string& folder) {
  if (mode == -1) {
    text = kJanafUsage;
    return;
  }
  if (inputs.size() != 1) {
    text = "Wrong number of inputs for JANAF.";
    return;
  }
  if (outputs.size() != 3) {
    text = "Wrong number of outputs for JANAF.";
    return;
  }
  // text is both input and output, so the name is copied before the message overwrites it.
  const std::string name = text;
  text.clear();
  double cp = -999, h = -999, s = -999;
  std::string file = folder.empty() ? std::string(kJanafFileName) : folder + "/" + kJanafFileName;
  text = ReadJanafRecord(file, name, cp, h, s, inputs[0]);
  outputs[0] = cp;
  outputs[1] = h;
  outputs[2] = s;
}

}  // namespace zor
