#include "core/document_resets.h"

#include <utility>
#include <vector>

namespace zor {

namespace {
std::vector<std::function<void()>>& ResetSteps() {
  static std::vector<std::function<void()>> steps;
  return steps;
}
}  // namespace

void RegisterDocumentReset(std::function<void()> step) { ResetSteps().push_back(std::move(step)); }

void RunDocumentResets() {
  for (auto& step : ResetSteps()) step();
}

}  // namespace zor
