// Start-up wiring of the documents subsystem.
#pragma once

namespace zor {

// Installs the named-constant services (look-up, $CONSTANT, the compiler of
// named constants), reads Constants.txt from the program folder, and gives
// ZORFILEDIR$ / ZORFILENAME$ the open document's folder and name.
void InstallDocuments();

}  // namespace zor
