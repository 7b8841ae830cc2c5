// The folder the program's own pictures and pages come from (icons, button
// pictures): the program folder the program started with. The folder of the
// system files that the preferences name moves ProgramFolder() (the units and
// constants files are read there), never this one.
#pragma once
#include <string>

namespace zor {

// The folder set at start-up, else ProgramFolder().
const std::string& ShippedDataFolder();
void SetShippedDataFolder(std::string folder);

}  // namespace zor
