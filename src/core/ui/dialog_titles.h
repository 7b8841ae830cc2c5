// Dialogs wide enough for their title. A window manager cuts a title that
// does not fit the title bar ("Chang… w Size"); a small dialog with a long
// title is therefore widened, when it first appears, to the width its title
// needs beside the title bar's buttons. Not for the main window or the child
// windows, whose width is the user's.
#pragma once
#include <QObject>
#include <QString>

namespace zor {

// The width a top-level window needs to show title whole in its title bar.
int TitleBarWidth(const QString& title);

// Watches every dialog of the application as it appears (installed once by
// the windowed program's start-up).
class DialogTitleWidths : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override;
};
void InstallDialogTitleWidths();

}  // namespace zor
