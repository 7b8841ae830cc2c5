// The Formatted Equations window: every compiled equation of the Main block,
// then of each module and subprogram under its header line, typeset in
// mathematical notation one below the other on one long scrolling page. The
// page is laid out again after every compile or solve; painting lays out and
// draws only the equations that meet the visible rectangle.
//
// How to use it:
//   TFormattedForm* f = AttachFormattedWindow(mainWindow);  // once, slot 5
//   ChildWindows().ShowChild(kSlotFormatted);               // F10
#pragma once
#include <QRect>
#include <QWidget>
#include <vector>

#include "core/ui/gform.h"

class QPainter;
class QScrollArea;

namespace zor {

struct EquationRec;
class TFormattedForm;

// The page drawn in the scroll area.
class FormattedPage : public QWidget {
  Q_OBJECT
 public:
  explicit FormattedPage(TFormattedForm* form);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TFormattedForm* form_;
};

class TFormattedForm : public TGForm {
  Q_OBJECT
 public:
  // One placed line of the page: an equation, or a header text when eqn is null.
  struct Row {
    const EquationRec* eqn = nullptr;
    QString header;
    QRect box;  // where it is drawn on the page
  };

  explicit TFormattedForm(QWidget* parent = nullptr);
  ~TFormattedForm() override;

  // Lays the page out again from the compiled equations.
  void Rebuild();
  // Lays out the rows (measuring with painter) and, when draw is set, draws
  // the ones that meet clip. Returns the page's size.
  QSize LayOutPage(QPainter& painter, bool draw, const QRect& clip);
  const std::vector<Row>& Rows() const { return rows_; }
  FormattedPage* Page() const { return page_; }
  QScrollArea* Scroller() const { return scroll_; }
  // The scroll keys: arrows, Page Up/Down, Home, End (Ctrl+Home/End too).
  // Answers whether the key scrolled or could scroll the page.
  bool ScrollKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

  static constexpr int kMargin = 12;
  static constexpr int kPoints = 12;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  FormattedPage* page_;
  QScrollArea* scroll_;
  std::vector<Row> rows_;
  bool stale_ = true;
};

// Makes the window (hidden) in slot 5 of main's MDI area on first use.
TFormattedForm* AttachFormattedWindow(ZorMainWindow* main);
TFormattedForm* FormattedForm();

}  // namespace zor
