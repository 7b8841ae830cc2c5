#include "core/ui/compiling_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/abort.h"
#include "core/errors.h"
#include "core/fp_status.h"
#include "core/ui/plain_text.h"
#include "core/ui/qt_hosts.h"

namespace zor {

TCompiling::~TCompiling() {
  if (&CompilingViewHost() == this) InstallCompilingView(nullptr);
}

TCompiling::TCompiling(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Compiling");
  label1 = new TextLabel("Compiling line ", this);
  LineL = new TextLabel("0", this);
  OKBtn = new QPushButton("Abort", this);
  connect(OKBtn, &QPushButton::clicked, this, [] {
    RequestCancel();
    AbortFlag = true;
  });
  auto* h = new QHBoxLayout(this);
  h->addWidget(label1);
  h->addWidget(LineL);
  h->addStretch();
  h->addWidget(OKBtn);
}

void TCompiling::ShowCompiling() {
  FloatingPointStatusScope screen;
  show();
  raise();
  InputWatch().SetMode(InputWatchMode::Compiling, OKBtn);
}

void TCompiling::HideCompiling() {
  FloatingPointStatusScope screen;
  hide();
  InputWatch().SetMode(InputWatchMode::Off, nullptr);
}

void TCompiling::ShowLine(int line) {
  FloatingPointStatusScope screen;
  LineL->setText(QString::number(line));
  LineL->repaint();
}

}  // namespace zor
