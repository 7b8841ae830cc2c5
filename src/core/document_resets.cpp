#include "core/document_resets.h"

#include <utility>
#include <vector>

#include "core/model_events.h"

namespace zor {

namespace {
std::vector<std::function<void()>>& ResetSteps() {
  static std::vector<std::function<void()>> steps;
  return steps;
}
}  // namespace

void RegisterDocumentReset(std::function<void()> step) { ResetSteps().push_back(std::move(step)); }

void RunDocumentResets() {
  // A step may add another (a model registers its own step the first time
  // it is reached): by index, each step a copy while it runs.
  for (size_t i = 0; i < ResetSteps().size(); ++i) {
    const std::function<void()> step = ResetSteps()[i];
    step();
  }
}

ModelEvents& DocumentEvents() {
  static ModelEvents events;
  return events;
}

}  // namespace zor
