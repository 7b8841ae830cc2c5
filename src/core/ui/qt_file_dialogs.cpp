#include "core/ui/qt_file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace zor {

namespace {

std::vector<std::string> SplitBars(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == '|') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return parts;
}

}  // namespace

std::string FilterPattern(const std::string& filter, int index) {
  const auto parts = SplitBars(filter);
  const size_t k = static_cast<size_t>(index - 1) * 2 + 1;
  return index >= 1 && k < parts.size() ? parts[k] : std::string();
}

QStringList QtNameFilters(const std::string& filter) {
  QStringList out;
  const auto parts = SplitBars(filter);
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : QString::fromStdString(parts[i + 1]).split(';', Qt::SkipEmptyParts)) {
      const QString t = p.trimmed();
      if (t == "*.*") {
        patterns << "*";
        continue;
      }
      patterns << t;
      if (t.toLower() != t) patterns << t.toLower();
      if (t.toUpper() != t) patterns << t.toUpper();
    }
    out << QString::fromStdString(parts[i]) + " (" + patterns.join(' ') + ")";
  }
  return out;
}

FileDialogAnswer QtFileDialogHost::Ask(const FileDialogRequest& r) {
  QFileDialog dlg(Parent, QString::fromStdString(r.Title));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(r.Save ? QFileDialog::AnyFile : r.Multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  const QStringList filters = QtNameFilters(r.Filter);
  dlg.setNameFilters(filters);
  if (r.FilterIndex >= 1 && r.FilterIndex <= filters.size()) dlg.selectNameFilter(filters[r.FilterIndex - 1]);
  if (!r.InitialFolder.empty()) dlg.setDirectory(QString::fromStdString(r.InitialFolder));
  if (!r.InitialFile.empty()) dlg.selectFile(QString::fromStdString(r.InitialFile));
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {"", r.FilterIndex, {}};
  const int index = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
  QString path = dlg.selectedFiles().front();
  // A name typed without an extension gets the chosen entry's (else the default one).
  if (r.Save && QFileInfo(path).suffix().isEmpty()) {
    QString ext = QString::fromStdString(FilterPattern(r.Filter, index)).section(';', 0, 0).trimmed();
    ext = ext.startsWith("*.") && ext.indexOf('*', 1) < 0 ? ext.mid(2) : QString::fromStdString(r.DefaultExt);
    if (!ext.isEmpty()) path += "." + ext;
  }
  FileDialogAnswer answer{path.toStdString(), index > 0 ? index : r.FilterIndex, {}};
  if (r.Multiple)
    for (const QString& f : dlg.selectedFiles()) answer.Paths.push_back(f.toStdString());
  return answer;
}

}  // namespace zor
