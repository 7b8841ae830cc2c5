// A plain stand-in for the Equations window, so that the program can be used
// (type equations, Solve, read the solution) before that window is built: a
// plain-text editor that serves as the engine's Equations editor. It takes
// the window-table slot of the real window and is replaced by it. Also the
// batch runs' solution text from the Solution window's model.
#pragma once
#include <string>

#include "shell/batch_run.h"
#include "core/host.h"
#include "core/ui/gform.h"

class QPlainTextEdit;

namespace zor {

class EquationsStandIn : public TGForm {
  Q_OBJECT
 public:
  explicit EquationsStandIn(QWidget* parent = nullptr);
  QPlainTextEdit* EditorWidget() const { return edit_; }
 signals:
  void textEdited();

 private:
  QPlainTextEdit* edit_;
};

// The engine's Equations editor over a stand-in window (made before the
// window, attached once it exists).
class PlainTextEditorHost : public EditorHost {
 public:
  void Attach(EquationsStandIn* w) { window_ = w; }
  std::string Text() const override;
  void SetText(const std::string& text) override;
  void Select(int start, int end) override;

 private:
  EquationsStandIn* window_ = nullptr;
  std::string text_;  // until a window is attached
};

// The solution as the batch runs write it: the Solution window's copy of
// its Main tab.
class EngineSolutionListing : public SolutionListingService {
 public:
  std::string ListingText(const char* eol) override;
};

}  // namespace zor
