// Start-up wiring of the documents subsystem.
#pragma once

namespace zor {

class SpecialNameService;

// Reads Constants.txt from the program folder and installs
// DocumentSpecialNames() as the special-name service.
void InstallDocuments();

// The special names of the open document: ZORFILEDIR$ and ZORFILENAME$ from
// its file name, ZORPROGRAMDIR$ the program folder, DATE$ and TIME$ as the
// headless default gives them.
SpecialNameService& DocumentSpecialNames();

}  // namespace zor
