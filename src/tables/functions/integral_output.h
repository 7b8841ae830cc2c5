// The Integral table output: the integral stepping writes its rows into one
// table of kind Integral per equation set, named after the set.
#pragma once

namespace zor {

// Gives the integral stepping the document's Integral tables (the engine
// start-up calls it once).
void InstallIntegralTableOutput();

}  // namespace zor
