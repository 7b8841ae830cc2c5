// The MESSAGEDIALOG box: where its buttons stand and what each answers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "core/ui/screenshot.h"
#include "core/ui/when_modal.h"
#include "macros/ui/macro_message_box.h"

namespace zor {
namespace {

// The visible buttons' captions from left to right.
std::vector<QString> CaptionsLeftToRight(QDialog* d) {
  std::vector<QPushButton*> b;
  for (QPushButton* p : d->findChildren<QPushButton*>())
    if (p->isVisible()) b.push_back(p);
  std::sort(b.begin(), b.end(), [](QPushButton* x, QPushButton* y) { return x->x() < y->x(); });
  std::vector<QString> out;
  for (QPushButton* p : b) out.push_back(p->text());
  return out;
}

QPushButton* ButtonCaptioned(QDialog* d, const QString& caption) {
  for (QPushButton* p : d->findChildren<QPushButton*>())
    if (p->text() == caption) return p;
  return nullptr;
}

TEST(MacroMessageBox, ButtonsStandInTheirPlacesAndAnswerTheirNumber) {
  std::vector<QString> seen;
  WhenModalDialog([&](QDialog* d) {
    seen = CaptionsLeftToRight(d);
    SaveScreenshot(d, "macro_message_box");
    ButtonCaptioned(d, "Maybe")->click();
  });
  EXPECT_EQ(ShowMacroMessageBox(nullptr, "Pick one, see https://example.org", {"Yes", "No", "Maybe"}), 3);
  EXPECT_EQ(seen, (std::vector<QString>{"Yes", "Maybe", "No"}));

  // A single button stands in the middle; the close key answers 2.
  int middle = 0, width = 0;
  WhenModalDialog([&](QDialog* d) {
    QPushButton* go = ButtonCaptioned(d, "Go");
    middle = go->geometry().center().x();
    width = d->width();
    EXPECT_EQ(CaptionsLeftToRight(d).size(), 1u);
    d->reject();
  });
  EXPECT_EQ(ShowMacroMessageBox(nullptr, "Done", {"Go", "", ""}), 2);
  EXPECT_NEAR(middle, width / 2, width / 10);
}

}  // namespace
}  // namespace zor
