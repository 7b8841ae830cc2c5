// Registration of the fluid classes of each source file of the group.
#pragma once

namespace zor::g2 {
void RegisterFluidsA();  // butenes to methanol
void RegisterFluidsB();  // hydrogens to n-dodecane
}  // namespace zor::g2
