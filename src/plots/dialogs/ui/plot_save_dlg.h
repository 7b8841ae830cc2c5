// Saving a plot tab as a picture from its properties dialog: the save dialog
// with its colour and resolution choices below the file list (remembered for
// the run with the filter), and the writing of the picture, or of every frame
// of a time-sequence display.
#pragma once
#include <QFileDialog>
#include <string>

class QCheckBox;
class QComboBox;

namespace zor {

class TPlotSaveDialog : public QFileDialog {
  Q_OBJECT
 public:
  TPlotSaveDialog(QWidget* parent, const QString& title);
  QCheckBox* ColorCB = nullptr;
  QComboBox* ResolutionBox = nullptr;
  // The choices: resolution index 0 .. 4 (Default, 100, 300, 600, 1200 dpi)
  // and colour.
  int Resolution() const;
  bool DoColor() const;
  // The filter index (1-based) now chosen.
  int FilterIndex() const;

  void done(int result) override;
};

// Writes tab `number` (1-based) of the document's plots to `path` at the
// resolution choice and in colour or not: the format follows the file's
// extension; an extension that names no picture format gives an enhanced
// metafile under the name given. False with `reason` when nothing was written.
bool WritePlotPictureFile(int number, const std::string& path, int resolution, bool color, std::string& reason);

// The Save button of a plot tab's properties: the save dialog and the writing
// (every frame when `animate`); failures are told to the user.
void SavePlotPicture(QWidget* parent, int number, bool animate);

}  // namespace zor
