// The JANAF procedure of the equation language:
//   CALL JANAF('Substance', T : cp, h, s)
// answers the molar specific heat (kJ/kmol-K), enthalpy (kJ/kmol, formation
// included) and entropy (kJ/kmol-K) of a substance from the two-range
// seven-coefficient polynomials kept at the end of the file JANAF.DLP. The
// file ends with a 32-bit offset of its first record; records are 149 bytes:
// name (length byte + 20 characters, upper case), Tlow, Thigh, a1..a7 for
// T >= 1000 K, a1..a7 for T < 1000 K (little-endian doubles).
#pragma once
#include <string>
#include <vector>

namespace zor {

inline constexpr int kJanafRecordSize = 149;
inline constexpr const char* kJanafFileName = "JANAF.DLP";
inline constexpr const char* kJanafUsage = "CALL JANAF('Substance',T:CP,H,S)";

// The list-scheme entry. text carries the substance name in and the message
// out ("" on success). mode -1 asks for the usage text. outputs must hold
// the caller's output slots (3 expected); they receive cp, h and s (-999
// after a failure) and are left untouched when the argument counts are wrong.
// folder is the folder of the library file (the procedure's current folder).
void JanafProcedure(std::string& text, int mode, const std::vector<double>& inputs,
                    std::vector<double>& outputs, const std::string& folder);

// Looks name up in the record file and evaluates it at T. Answers the message
// ("" on success); cp, h, s keep their values on failure.
std::string ReadJanafRecord(const std::string& file, const std::string& name, double& cp,
                            double& h, double& s, double T);

// The JANAF.DLP shipped with the program (USERLIB under the program folder).
std::string DefaultJanafFolder();

}  // namespace zor
