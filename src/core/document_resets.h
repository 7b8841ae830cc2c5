// The resets that later subsystems (tables, plots, the Diagram, the Report
// window) add to "return to an empty document". The document code runs them,
// in the order added, each time it empties the document.
//
// The models reset themselves in those steps; the windows hear of the switch
// through DocumentEvents(), one notice after every emptying of the document
// (New, each way a document is read, Exit), when the document is empty and
// every step has run. A window that shows anything of a document (its tabs,
// its pages, lists a menu builds from it) starts again from the empty one
// on that notice, shown or not, in front or not; the notices of the models
// (SolutionEvents, TableEvents) then bring the new document's contents.
#pragma once
#include <functional>

namespace zor {

class ModelEvents;

// Adds a step; called once per subsystem from the engine start-up.
void RegisterDocumentReset(std::function<void()> step);

// Runs every step added, in order.
void RunDocumentResets();

// The notice of a document switch (see above).
ModelEvents& DocumentEvents();

}  // namespace zor
