// The older interface to the outside fluid-property library: the built-in
// procedure ZORREFP6, called from equations like an outside array-scheme
// procedure:
//   CALL ZORREFP6('R32+R125', Code, V1, V2, x1 : T, P, rho, v, h, s, Q, Cv, Cp, w)
// It loads the library's wrapper (a shared object with the single entry
// REFP32) from the folder set in the preferences on every call, hands it the
// fluid files and the calculation, and copies the results it wants.
//
// The library is looked for only in the preferences folder; a folder written
// in front of the fluid argument selects where the fluid files (FLUIDS,
// MIXTURES, HMX.BNC) are read from, never which library is loaded.
#pragma once
#include <cstdint>
#include <string>

#include "solver/outside_calls.h"

namespace zor {

// Entry of the preferences' folder list that names the library's folder
// (0 default file folder, 1 additional user library, 2 macros).
inline constexpr int kOutsideLibraryFolderSlot = 3;
inline constexpr const char* kOutsideLibraryFileName = "REFP32.so";
inline constexpr const char* kOutsideLibraryEntryName = "REFP32";
inline constexpr const char* kOldRefpropName = "ZORREFP6";
// The work arrays exchanged with the library hold this many doubles.
inline constexpr int kOutsideWorkSize = 200;

// The folder of the library as the preferences hold it ("" when not set).
std::string OutsidePropertyLibraryFolder();
void SetOutsidePropertyLibraryFolder(const std::string& folder);

// The procedure body. Mode -1 on entry returns the usage text; afterwards
// Mode is 0 on success or above 0 with the message in S. Output slots the
// call does not fill keep -999; at most NOutputs outputs are written.
void OldRefpropCall(char* S, int32_t* Clen, int32_t* Mode, int32_t* NInputs, double* Inputs,
                    int32_t* NOutputs, double* Outputs);

// Forgets the per-run state: the notice shown, the last mixture read.
void ResetOldRefpropState();

// Registers the built-in outside procedures (ZORREFP6, and JANAF in the
// list scheme); once, at start-up.
void InstallOutsideLibrary();

}  // namespace zor
