// The resets that later subsystems (tables, plots, the Diagram, the Report
// window) add to "return to an empty document". The document code runs them,
// in the order added, each time it empties the document.
#pragma once
#include <functional>

namespace zor {

// Adds a step; called once per subsystem from the engine start-up.
void RegisterDocumentReset(std::function<void()> step);

// Runs every step added, in order.
void RunDocumentResets();

}  // namespace zor
