/*
 * Runs a file dialog for a request and turns the user's choice back into a path and a 1-based
 * filter entry. Requests carry their filters as one bar-separated string. Splitting that string
 * serves two ends: building the name filters the dialog shows, and later finding the chosen
 * entry's pattern, from which a missing extension is taken when saving. Both rely on the built
 * list keeping the order of the pairs, so that a position in one is a position in the other. The
 * Type column gets its texts from an icon provider that looks only at folder status and extension.
 */
#include "core/ui/qt_file_dialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

#include "core/fp_status.h"
#include "core/ui/gform.h"

namespace zor {

namespace {

// Empty pieces are kept, since a piece's position tells whether it is a text or a pattern: "A||B"
// gives "A", "", "B", and an empty string gives one empty piece.
std::vector<std::string> SplitBars(const std::string& s) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The index runs one past the last character so that the final piece, which no bar follows, is
  // stored too.
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == '|') {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return parts;
}

// The Type column names the program's own files and the common ones by
// their extension, whatever the system's MIME database knows.
class FileTypeNames : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override { return FileTypeName(info); }
};

}  // namespace

QString FileTypeName(const QFileInfo& info) {
  if (info.isDir()) return "Folder";
  static const struct {
    const char* ext;
    const char* name;
  } kTypes[] = {
      {"zor", "ZOR document"}, {"zoz", "ZOR compressed document"}, {"lib", "ZOR library"},
      {"txt", "Text"}, {"xpt", "ZOR export"}, {"csv", "Comma-separated values"}, {"par", "Parametric table"},
      {"lkt", "Lookup table"}, {"zmf", "ZOR macro"}, {"mac", "ZOR macro"}, {"unt", "Units list"},
      {"dlf", "Library function"}, {"dlp", "Library procedure"}, {"fdl", "Library routine"},
      {"dll", "Library"}, {"so", "Library"}, {"mhe", "Fluid property file"}, {"idg", "Ideal-gas property file"},
      {"pdf", "PDF document"}, {"htm", "Web page"}, {"html", "Web page"}, {"rtf", "Rich text"},
      {"png", "PNG picture"}, {"bmp", "Bitmap picture"}, {"jpg", "JPEG picture"}, {"jpeg", "JPEG picture"},
      {"gif", "GIF picture"}, {"tif", "TIFF picture"}, {"tiff", "TIFF picture"}, {"emf", "Metafile picture"},
      {"wmf", "Metafile picture"}, {"svg", "SVG picture"}, {"dat", "Data"}, {"log", "Log"},
  };
  // The extension is lowered before the lookup, so entries in the table must be in lower case to
  // match. Only the part after the last dot counts: "a.tar.gz" gives "GZ file".
  const QString ext = info.suffix().toLower();
  for (const auto& t : kTypes)
    if (ext == t.ext) return t.name;
  return ext.isEmpty() ? QString("File") : ext.toUpper() + " file";
}

std::string FilterPattern(const std::string& filter, int index) {
  const auto parts = SplitBars(filter);
  // Texts stand at even positions and patterns at odd ones: entry 2 gives (2 - 1) * 2 + 1 = 3. For
  // an index below 1 the unsigned result is meaningless, so the index is tested before it is used.
  const size_t k = static_cast<size_t>(index - 1) * 2 + 1;
  return index >= 1 && k < parts.size() ? parts[k] : std::string();
}

QStringList QtNameFilters(const std::string& filter) {
  QStringList out;
  const auto parts = SplitBars(filter);
  // A last text without a pattern after it makes no entry.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : QString::fromStdString(parts[i + 1]).split(';', Qt::SkipEmptyParts)) {
      const QString t = p.trimmed();
      if (t == "*.*") {
        patterns << "*";
        continue;
      }
      patterns << t;
      // A mixed-case pattern yields three forms: "*.Zor" adds "*.zor" and "*.ZOR".
      if (t.toLower() != t) patterns << t.toLower();
      if (t.toUpper() != t) patterns << t.toUpper();
    }
    out << QString::fromStdString(parts[i]) + " (" + patterns.join(' ') + ")";
  }
  return out;
}

FileDialogAnswer QtFileDialogHost::Ask(const FileDialogRequest& r) {
  FloatingPointStatusScope screen;
  FileTypeNames types;  // outlives the dialog
  QFileDialog dlg(Parent, QString::fromStdString(r.Title));
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setIconProvider(&types);
  dlg.setViewMode(QFileDialog::Detail);
  dlg.resize(780, 480);
  // Sizes, types and dates are shown whole; the name takes the rest.
  if (auto* view = dlg.findChild<QTreeView*>("treeView")) {
    QHeaderView* h = view->header();
    // Otherwise the last column would stretch as well and share the spare width with the name.
    h->setStretchLastSection(false);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < h->count(); ++c) h->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  dlg.setAcceptMode(r.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (r.HelpContext > 0) dlg.setProperty(kHelpContextProperty, r.HelpContext);
  // An open dialog takes a name that does not exist yet unless the request
  // asks for existing files ("Open or Create Macro File" makes new files).
  dlg.setFileMode(r.Multiple                   ? QFileDialog::ExistingFiles
                  : r.Save || !r.MustExist ? QFileDialog::AnyFile
                                           : QFileDialog::ExistingFile);
  const QStringList filters = QtNameFilters(r.Filter);
  dlg.setNameFilters(filters);
  if (r.FilterIndex >= 1 && r.FilterIndex <= filters.size()) dlg.selectNameFilter(filters[r.FilterIndex - 1]);
  // The folder is set before the file, so that a bare file name is looked for in it.
  if (!r.InitialFolder.empty()) dlg.setDirectory(QString::fromStdString(r.InitialFolder));
  if (!r.InitialFile.empty()) dlg.selectFile(QString::fromStdString(r.InitialFile));
  // Cancelling is answered with an empty path and the request's own filter index.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {"", r.FilterIndex, {}};
  // A filter not found in the list gives -1 + 1 = 0, which yields an empty pattern below and
  // leaves the request's index in the answer.
  const int index = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
  QString path = dlg.selectedFiles().front();
  // A name typed without an extension gets the chosen entry's (else the default one).
  bool added = false;
  if (r.Save && QFileInfo(path).suffix().isEmpty()) {
    QString ext = QString::fromStdString(FilterPattern(r.Filter, index)).section(';', 0, 0).trimmed();
    // Only a plain first pattern supplies the extension: "*.htm;*.html" gives "htm", while "*.*"
    // has a second star and falls back to the default extension.
    ext = ext.startsWith("*.") && ext.indexOf('*', 1) < 0 ? ext.mid(2) : QString::fromStdString(r.DefaultExt);
    if (!ext.isEmpty()) {
      path += "." + ext;
      added = true;
    }
  }
  FileDialogAnswer answer{path.toStdString(), index > 0 ? index : r.FilterIndex, {}};
  answer.ExtensionAdded = added;
  if (r.Multiple)
    for (const QString& f : dlg.selectedFiles()) answer.Paths.push_back(f.toStdString());
  return answer;
}

}  // namespace zor
