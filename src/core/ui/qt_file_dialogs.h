// File dialogs of the windowed program (core/host.h's FileDialogHost over
// QFileDialog). The engine's filters are pairs "Text|*.TXT|..."; on this
// system file names are case-sensitive, so each pattern also matches its
// other letter case. The dialog is Qt's own (the same on every desktop), so
// the entry the user chose is known.
#pragma once
#include <QString>
#include <QStringList>

#include "core/host.h"

class QFileInfo;
class QWidget;

namespace zor {

// "ZOR (*.ZOR)|*.ZOR|All types (*.*)|*.*" -> {"ZOR (*.ZOR *.zor)", "All types (*)"}.
QStringList QtNameFilters(const std::string& filter);
// The Type column's text of a file: the program's own files and the common
// ones by extension ("ZOR document", "Text"), "XYZ file" for others.
QString FileTypeName(const QFileInfo& info);
// The patterns of entry `index` (1-based) of a filter, "" for none.
std::string FilterPattern(const std::string& filter, int index);

class QtFileDialogHost : public FileDialogHost {
 public:
  std::string AskForFile(const FileDialogRequest& request) override { return Ask(request).Path; }
  FileDialogAnswer Ask(const FileDialogRequest& request) override;
  QWidget* Parent = nullptr;
};

}  // namespace zor
