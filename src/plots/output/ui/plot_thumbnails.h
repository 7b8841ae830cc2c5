// "Display of All Plots": every plot tab as a small picture in a grid, the
// plot's number, caption and description in the status bar, and a slider for
// the cell size. A left click selects a plot and shows its information; a
// right click makes it the Plot window's current tab and brings that window
// to the front.
#pragma once
#include <QLabel>
#include <QSlider>
#include <QWidget>
#include <functional>

namespace zor {

class ThumbnailGrid;

class TPlotThumbnails : public QWidget {
  Q_OBJECT
 public:
  explicit TPlotThumbnails(QWidget* parent = nullptr);
  ~TPlotThumbnails() override;

  // Makes the missing thumbnails and lays the grid out.
  void Refresh();
  int Columns() const;
  int Rows() const;
  int CellSize() const { return slider_->value(); }
  void SetCellSize(int size) { slider_->setValue(size); }
  // Panel texts.
  QString NumberText() const { return number_->text(); }
  QString InfoText() const { return info_->text(); }
  // What a click on cell `index` does (tests call it as the mouse does).
  void ClickCell(int index, bool right);
  // Shows plot `index` (0-based) in the Plot window; the program sets it.
  static void SetShowPlotHandler(std::function<void(int)> handler);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  friend class ThumbnailGrid;
  void ShowPlotInfo(int index);
  void Relayout();
  ThumbnailGrid* grid_;
  QLabel *number_, *info_;
  QSlider* slider_;
};

// Opens the window (one at a time) and brings it to the front.
TPlotThumbnails* ShowPlotThumbnails();

}  // namespace zor
