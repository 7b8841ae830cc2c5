// The Arrays tabs of the user functions and procedures that list their arrays
// ($ARRAYS ON inside the routine): a tab named after the routine with the
// values of its last call; elements not set, not defined or hidden are left out.
#pragma once

namespace zor {

// Installs the builder that the Arrays table calls after the blocks.
void InstallRoutineArraysTabs();

}  // namespace zor
