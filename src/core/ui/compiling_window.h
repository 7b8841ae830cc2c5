// TCompiling: the small window that shows the line being compiled and lets
// the user cancel (its Abort button, or any key but a modifier).
#pragma once
#include <QDialog>

#include "core/host.h"

class QLabel;
class QPushButton;

namespace zor {

class TCompiling : public QDialog, public CompilingView {
  Q_OBJECT
 public:
  explicit TCompiling(QWidget* parent = nullptr);
  // A view that goes is no longer the one the compiler shows.
  ~TCompiling() override;
  void ShowCompiling() override;
  void HideCompiling() override;
  void ShowLine(int line) override;
  QLabel *label1, *LineL;
  QPushButton* OKBtn;
};

}  // namespace zor
