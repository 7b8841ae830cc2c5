// The Calculator window: a tool window that stays on top, with one editor.
// Enter evaluates the caret's line through CalculatorModel
// (windows/equations/calculator.h); an answer goes on a new line below it in
// blue bold. Closing only hides the window.
#pragma once
#include <QTextEdit>
#include <QWidget>

#include "windows/equations/calculator.h"

namespace zor {

class TCalculator;

class CalculatorEditor : public QTextEdit {
  Q_OBJECT
 public:
  explicit CalculatorEditor(TCalculator* owner);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TCalculator* owner_;
};

class TCalculator : public QWidget {
  Q_OBJECT
 public:
  explicit TCalculator(QWidget* parent = nullptr);
  ~TCalculator() override;
  CalculatorEditor* Editor() const { return editor_; }
  CalculatorModel& Model() { return model_; }
  // Enter in the editor: evaluates the caret's line. Answers whether the
  // key was taken (otherwise it makes a line break as usual).
  bool EditorEnter();
  int Tag = 98;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void PlainTyping();
  CalculatorEditor* editor_ = nullptr;
  CalculatorModel model_;
};

// The Calculator command: makes the window on first use and shows it.
TCalculator* ShowCalculator(QWidget* parent = nullptr);
// The window when it exists.
TCalculator* CalculatorWindow();

}  // namespace zor
