// TWarnMultCopy: asks whether another copy of the program should start
// (kMsgAlreadyRunningQuestion), with "Do not show this dialog again". The start-up asks
// through DialogMultipleCopyQuestion before any other window exists.
#pragma once
#include "app/instances.h"
#include "core/ui/gform.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace zor {

class TWarnMultCopy : public TDlgForm {
  Q_OBJECT
 public:
  explicit TWarnMultCopy(int messageId, QWidget* parent = nullptr);
  bool NoMoreWarnings() const;
  // The widgets, for tests that press them.
  QPushButton* YesButton() const { return yes_; }
  QPushButton* NoButton() const { return no_; }
  QCheckBox* NoMoreCheckBox() const { return noMore_; }
  QString MemoText() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  int messageId_;
  QPlainTextEdit* memo_;
  QCheckBox* noMore_;
  QPushButton *yes_, *no_;
};

// The question of the start-up, asked with TWarnMultCopy (modal).
class DialogMultipleCopyQuestion : public MultipleCopyQuestion {
 public:
  MultipleCopyAnswer Ask(int messageId) override;
};

}  // namespace zor
