// Plain stand-ins for the Equations and Solution windows, so that the program
// can be used (type equations, Solve, read the solution) before those windows
// are built: a plain-text editor that serves as the engine's Equations editor,
// and a read-only listing of the solution. They take the window-table slots of
// the real windows and are replaced by them.
#pragma once
#include <functional>
#include <string>

#include "app/batch_run.h"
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

class SolutionStandIn : public TGForm {
  Q_OBJECT
 public:
  // listing: the text to show (the engine listing of the solution).
  SolutionStandIn(std::function<std::string()> listing, QWidget* parent = nullptr);
  void Refresh();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  std::function<std::string()> listing_;
  QPlainTextEdit* view_;
};

// The solution as the batch runs write it: the engine listing of the Main
// block (until the Solution window's own copy takes its place).
class EngineSolutionListing : public SolutionListingService {
 public:
  std::string ListingText(const char* eol) override;
};

}  // namespace zor
