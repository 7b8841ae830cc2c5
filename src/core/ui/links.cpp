#include "core/ui/links.h"

#include <QDir>
#include <QUrl>

#include "core/errors.h"
#include "core/paths.h"
#include "core/programs.h"

namespace zor {

LinkKind ClassifyLink(const QString& target) {
  const QUrl url(target.trimmed());
  const QString scheme = url.scheme().toLower();
  if ((scheme == "http" || scheme == "https") && !url.host().isEmpty()) return LinkKind::Web;
  if (scheme == "mailto" && !url.path().isEmpty()) return LinkKind::Mail;
  if (scheme == "file" || scheme.isEmpty()) {
    // The program's own help pages: .htm/.html files inside its Help folder.
    const QString path = url.isLocalFile() ? url.toLocalFile() : target.trimmed();
    const QString help = QDir::cleanPath(QString::fromStdString(ProgramFolder()) + "/Help") + "/";
    const QString canon = QDir::cleanPath(path);
    if (canon.startsWith(help) && (canon.endsWith(".htm", Qt::CaseInsensitive) ||
                                   canon.endsWith(".html", Qt::CaseInsensitive)))
      return LinkKind::OwnHelp;
  }
  return LinkKind::Refused;
}

bool OpenLink(const QString& target) {
  // Handed to the desktop's opener as every outside viewer is: the user is
  // told when no browser or mail program can be started.
  switch (ClassifyLink(target)) {
    case LinkKind::Web:
    case LinkKind::Mail: return ShowInViewer(QUrl(target.trimmed()).toString().toStdString());
    case LinkKind::OwnHelp: {
      const QUrl u(target.trimmed());
      return ShowInViewer((u.isLocalFile() ? u.toLocalFile() : QDir::cleanPath(target.trimmed())).toStdString());
    }
    case LinkKind::Refused: break;
  }
  Alert("This link cannot be opened: only web (http, https) and mail links and the program's own "
        "help pages open from here.\n" + target.toStdString(),
        kAlertInformation, false);
  return false;
}

}  // namespace zor
