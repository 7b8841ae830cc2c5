// Opening links from help text and warnings: only http(s) and mailto links and
// the program's own help pages open (handed to the desktop's opener as one
// argument, never through a shell; ShowInViewer in core/programs.h);
// anything else is refused with a message.
#pragma once
#include <QString>

namespace zor {

enum class LinkKind { Web, Mail, OwnHelp, Refused };
LinkKind ClassifyLink(const QString& target);
// Opens the link when it may be opened; otherwise shows why not. Answers
// whether it was handed to the desktop.
bool OpenLink(const QString& target);

}  // namespace zor
