/*
 * Builds the window that shows one kind of table: a tab bar, a grid with custom-painted cells and
 * headers, and a corner panel. The records in the table model hold the data; the grid model reads
 * them through ViewCell, counting from 0 where the records count from 1. Typed text goes from the
 * cell editor through CommitText to RegisterEdit, and a rejected edit reopens its cell. Callers
 * run CommitPending and StoreState before switching or reordering tables, then Refresh. A manager
 * object creates, refreshes and releases the windows as tables come and go.
 */
#include "tables/ui/table_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <array>

#include "app/child_windows.h"
#include "app/commands.h"
#include "core/drawing.h"
#include "core/errors.h"
#include "core/formatted_names.h"
#include "core/handles.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/progress_model.h"
#include "core/solution_values.h"
#include "core/textutil.h"
#include "core/ui/fonts.h"
#include "core/ui/model_signals.h"
#include "core/ui/plain_text.h"
#include "core/ui/unattended_screen.h"
#include "core/varupkeep.h"
#include "tables/table_view.h"
#include "tables/ui/format_table_dlg.h"
#include "tables/ui/tab_info_dlg.h"

namespace zor {

namespace {

// Stands in for a tab without a table record. Its non-zero top byte makes TabColorOf return the
// palette's button colour.
constexpr uint32_t kButtonFace = 0xFF00000F;

// Red sits in the lowest byte here and in the third byte in FromRGB: 0x0000FF gives red through
// this function and blue through the other. Tab colours use this order, cell and text colours the
// other.
QColor FromBGR(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
QColor FromRGB(uint32_t c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }
// A non-zero top byte means that the value is no colour of its own, so the palette decides; other
// values are read with red lowest.
QColor TabColorOf(uint32_t c, const QPalette& pal) {
  return (c & 0xFF000000u) != 0 ? pal.color(QPalette::Button) : FromBGR(c);
}
const QColor kGreen(0, 128, 0);
const QColor kUnitsBlue(0, 0, 255);
const QColor kUnitsPurple(0x80, 0, 0x80);
const QColor kAltUnits(0x72, 0x38, 0x38);

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The table font from the options.
QFont TableFont() {
  // Indexed by SFontNo, 0 to 7. Adding a face means raising the bound in the lookup below as well;
  // a number outside it falls back to entry 0.
  static const char* const faces[] = {"Arial", "Arial", "Times New Roman", "Courier New", "MS Sans Serif",
                                      "Century SchoolBook", "Bookman Old Style", "System"};
  // The option stores an index, not a point size: index 1 gives 8 points and index 4 gives 14.
  // Numbers outside 0 to 6 give 10 points.
  static const int sizes[] = {10, 8, 10, 12, 14, 16, 18};
  const int face = FormatInfo().SFontNo;
  const int size = FormatInfo().SFontSizeNo;
  QFont f(InstalledFamily(faces[face >= 0 && face <= 7 ? face : 0]));
  f.setPointSize(sizes[size >= 0 && size <= 6 ? size : 0]);
  return f;
}

// Widths for the typesetting rule from the header font.
class HeaderMeasure : public TextMeasure {
 public:
  // Slots by font code: 0 and 4 plain, 1 bold, 2 italic, 3 and 5 two points smaller for raised or
  // lowered parts. The small size stops at 5 points: a 10-point base gives 8, a 6-point base gives
  // 5.
  explicit HeaderMeasure(const QFont& base) {
    fonts_[0] = base;
    fonts_[1] = base;
    fonts_[1].setBold(true);
    fonts_[2] = base;
    fonts_[2].setItalic(true);
    fonts_[3] = base;
    fonts_[3].setPointSize(std::max(base.pointSize() - 2, 5));
    fonts_[4] = base;
    fonts_[5] = fonts_[3];
  }
  // An unknown code falls back to the plain font, so measuring and drawing cannot index past the
  // array.
  const QFont& Font(int code) const { return fonts_[code >= 0 && code < 6 ? code : 0]; }
  // The view need not end in a zero byte, so its length is passed along. Widths come from the same
  // fonts that DrawTypeset draws with; if the two differed, the pieces would overlap or drift
  // apart.
  int TextWidth(int font, std::string_view text) const override {
    return QFontMetrics(Font(font)).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  }
  int TextHeight() const override { return QFontMetrics(fonts_[0]).height(); }
  int CharWidth() const override { return QFontMetrics(fonts_[0]).averageCharWidth(); }

 private:
  std::array<QFont, 6> fonts_;
};

// Draws a laid-out text with its top left corner at x, top. Each piece carries its offset from
// that corner; drawText wants a baseline, so the ascent of the piece's own font is added.
void DrawTypeset(QPainter& p, const TypesetText& t, const HeaderMeasure& m, int x, int top, const QColor& color) {
  p.setPen(color);
  for (const TypesetPiece& piece : t.pieces) {
    const QFont& f = m.Font(piece.font == kLookFont ? 0 : piece.font);
    p.setFont(f);
    p.drawText(x + piece.dx, top + piece.dy + QFontMetrics(f).ascent(), QString::fromStdString(piece.text));
  }
  for (const TypesetAccent& a : t.accents) {
    const int ax = x + a.dx, ay = top + a.dy;
    switch (a.kind) {
      case AccentKind::Bar: p.drawLine(ax, ay + 1, ax + a.width, ay + 1); break;
      case AccentKind::Hat:
        // Two strokes meet over the middle: for a width of 8 they run from (ax, ay+3) up to (ax+4,
        // ay) and down to (ax+8, ay+3).
        p.drawLine(ax, ay + 3, ax + a.width / 2, ay);
        p.drawLine(ax + a.width / 2, ay, ax + a.width, ay + 3);
        break;
      case AccentKind::Tilde: p.drawText(ax, ay + 6, "~"); break;
      // A radius of 0 is drawn as 1, so the dot stays visible.
      case AccentKind::Dot: p.drawEllipse(QPoint(ax, ay), std::max(a.radius, 1), std::max(a.radius, 1)); break;
      case AccentKind::DoubleDot:
        p.drawEllipse(QPoint(ax - 2, ay), 1, 1);
        p.drawEllipse(QPoint(ax + 2, ay), 1, 1);
        break;
      case AccentKind::None: break;
    }
  }
}

// The window of each kind.
std::array<TTableForm*, 5> g_forms{};

}  // namespace

// Milliseconds since the first call, plus 1000. The offset lets a stored tick of 0, as in
// wheelEvent, count as long past. Callers subtract two unsigned values, which still gives the
// right distance when the counter wraps.
uint32_t TTableForm::TickCount() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return static_cast<uint32_t>(clock.elapsed()) + 1000;
}

// Null for an invalid kind and for a kind that has no window at present, so callers must test the
// result.
TTableForm* TableForm(int kind) { return ValidTableKind(kind) ? g_forms[static_cast<size_t>(kind)] : nullptr; }

// ---- The model ---------------------------------------------------------------

TableGridModel::TableGridModel(TTableForm* form) : QAbstractTableModel(form), form_(form) {}

// A valid parent gives 0, as a flat table has no child rows. The count includes the Sum row, so it
// can be one more than the table's NR.
int TableGridModel::rowCount(const QModelIndex& parent) const {
  const TableRec* t = form_->Table();
  return parent.isValid() || t == nullptr ? 0 : t->NR + form_->ExtraRows();
}

int TableGridModel::columnCount(const QModelIndex& parent) const {
  const TableRec* t = form_->Table();
  return parent.isValid() || t == nullptr ? 0 : t->NC();
}

QVariant TableGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const PendingEdit& e = form_->Edit();
  // A rejected text is handed back to the editor in place of the stored value, so the user can
  // correct what was typed. Display keeps showing the table's value.
  if (role == Qt::EditRole && e.Err && e.Row == index.row() + 1 && e.Col == index.column() + 1) return Q(e.Text);
  const TableRec* t = form_->Table();
  if (t == nullptr) return {};
  return Q(ViewCell(form_->Kind(), *t, index.row() + 1, index.column() + 1).Text);
}

bool TableGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // Model indexes count from 0, table rows and columns from 1. The result is that of CommitText,
  // which also reports true when the cell takes no typing.
  return form_->CommitText(index.row() + 1, index.column() + 1, value.toString());
}

Qt::ItemFlags TableGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int k = form_->Kind();
  const TableRec* t = form_->Table();
  // Parametric and Lookup cells can be edited, but the Sum row, whose index equals NR, cannot.
  // With 10 runs, index 9 is the last editable row and index 10 the sum.
  if ((k == kTableParametric || k == kTableLookup) && t != nullptr && index.row() < t->NR) f |= Qt::ItemIsEditable;
  return f;
}

// ---- Cells -------------------------------------------------------------------

TableCellDelegate::TableCellDelegate(TTableForm* form) : QStyledItemDelegate(form), form_(form) {}

// Paints a cell in layers: background, value with its alternative-units text, then the row's
// border. Later colour choices override earlier ones: input or calculated style, then Sum row,
// then selection.
void TableCellDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const TableRec* t = form_->Table();
  const int kind = form_->Kind();
  if (t == nullptr || !t->ValidColumn(index.column() + 1)) return;
  const int row = index.row() + 1, col = index.column() + 1;
  const TDataLink& c = t->Columns[static_cast<size_t>(col - 1)];
  // A lone selected cell keeps its normal colours; the highlight appears when more than one cell
  // is selected.
  const bool multi = form_->Grid()->selectionModel() != nullptr &&
                     form_->Grid()->selectionModel()->selectedIndexes().size() > 1;
  const bool selected = (option.state & QStyle::State_Selected) && multi;
  // Background: the row's colour, else the column's.
  QColor back = Qt::white;
  const int gridRow = row;
  // RowInfo is indexed by the grid row counted from 1, and Refresh keeps its size in step. A
  // ColorNo outside 0 to 7 means the row has no colour of its own, and the column's colour shows.
  if (gridRow >= 1 && static_cast<size_t>(gridRow) < t->RowInfo.size() && t->RowInfo[gridRow].ColorNo >= 0 &&
      t->RowInfo[gridRow].ColorNo <= 7) {
    back = FromRGB(TableBackColor(t->RowInfo[gridRow].ColorNo));
  } else {
    back = FromRGB(TableBackColor(c.BackColorIndex >= 0 && c.BackColorIndex <= 7 ? c.BackColorIndex : 0));
  }
  p->save();
  p->fillRect(option.rect, selected ? option.palette.color(QPalette::Highlight) : back);
  // Text in the column's format, its alternative-units value beside it.
  const CellView cell = ViewCell(kind, *t, row, col);
  std::string s = cell.Text;
  // For a value of 12.5 with an alternative of 54.5 the cell reads "12.5  {54.5}". Both parts are
  // measured together so that they are aligned as one text.
  const std::string s2 = cell.AltText.empty() ? std::string() : "  {" + cell.AltText + "}";
  const bool input = cell.Input;
  if ((c.isStrVar && s == "??") || s == "not defined") s.clear();
  const bool sum = form_->SumRow(index.row());
  QFont f = option.font;
  // Entry 0 of the two option arrays styles input values, entry 1 the others. Style 1 is italic, 2
  // is bold, and other numbers are plain.
  const int which = input ? 0 : 1;
  const int style = FormatInfo().HiliteTableStyleNo[static_cast<size_t>(which)];
  f.setItalic(style == 1);
  f.setBold(style == 2);
  QColor color = FromRGB(ColorRGBByIndex(FormatInfo().HiliteTableColorNo[static_cast<size_t>(which)]));
  if (sum) {
    color = Qt::black;
    f.setItalic(false);
    f.setBold(false);
  }
  if (selected) color = option.palette.color(QPalette::HighlightedText);
  const QFontMetrics fm(f);
  const QString qs = Q(s), qs2 = Q(s2);
  const int width = fm.horizontalAdvance(qs) + fm.horizontalAdvance(qs2);
  // Right-aligned with a margin of 8 pixels, but text too wide for the cell starts at its left
  // edge so that the leading digits show. With edges 100 and 179, a width of 40 starts at 131 and
  // a width of 90 at 101.
  const int x = std::max(option.rect.right() - width - 8, option.rect.left() + 1);
  const int y = option.rect.top() + 2 + fm.ascent();
  p->setFont(f);
  p->setPen(color);
  p->drawText(x, y, qs);
  if (!qs2.isEmpty()) {
    p->setPen(kAltUnits);
    p->drawText(x + fm.horizontalAdvance(qs), y, qs2);
  }
  // Each cell draws its own part of the line, which together make one border under the whole row.
  if (gridRow >= 1 && static_cast<size_t>(gridRow) < t->RowInfo.size() && t->RowInfo[gridRow].Border) {
    p->setPen(QPen(Qt::black, 2));
    p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
  }
  p->restore();
}

// The form is told of the editor so that CommitPending can read its text while the cell is still
// open.
QWidget* TableCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
  auto* e = new QLineEdit(parent);
  e->setFrame(false);
  e->setMaxLength(255);
  e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  form_->SetEditor(e);
  return e;
}

void TableCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // The edit role matters here: for a rejected edit the model answers with the typed text, not the
  // stored one.
  if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(index.data(Qt::EditRole).toString());
}

void TableCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  // Leads through the model's setData to CommitText, where the text is accepted or the cell is set
  // to reopen.
  if (auto* e = qobject_cast<QLineEdit*>(editor)) model->setData(index, e->text(), Qt::EditRole);
}

// ---- Column headers ----------------------------------------------------------

TableColumnHeader::TableColumnHeader(TTableForm* form) : QHeaderView(Qt::Horizontal, form), form_(form) {
  setSectionsClickable(true);
  setHighlightSections(false);
  // Dragging a heading raises sectionMoved, which the form turns into a reordering of the table's
  // records.
  setSectionsMovable(true);
  // Without tracking, mouseMoveEvent would run only while a button is held, and the tooltip of the
  // marker would not appear on hovering.
  setMouseTracking(true);
}

namespace {
// The Alter Values marker of a header cell.
QRect AlterMarker(const QRect& r) { return QRect(r.right() - 15, r.top(), 15, 12); }
}  // namespace

// Lays out a heading as column number at the top left, Alter Values marker at the top right,
// centred name below them and units on the bottom line. Colours tell where units come from: purple
// when AutoUnits is set, else blue.
void TableColumnHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
  p->save();
  p->fillRect(rect, palette().color(QPalette::Button));
  p->setPen(palette().color(QPalette::Mid));
  p->drawLine(rect.topRight(), rect.bottomRight());
  p->drawLine(rect.bottomLeft(), rect.bottomRight());
  const TableRec* t = form_->Table();
  const int kind = form_->Kind();
  const int col = logicalIndex + 1;
  if (t == nullptr || !t->ValidColumn(col)) {
    // The early exit must restore the painter too, or its state would leak into the next section.
    p->restore();
    return;
  }
  const ColumnHeader h = HeaderInfo(kind, *t, col);
  // Column number.
  QFont small = font();
  small.setPointSize(7);
  p->setFont(small);
  p->setPen(kGreen);
  p->drawText(rect.left() + 2, rect.top() + 2 + QFontMetrics(small).ascent(), QString::number(col));
  // Alter Values marker.
  if (kind != kTableIntegral) {
    // The visible box is 11 by 9 pixels inside the 15 by 12 area that AlterMarker returns; the
    // mouse handlers test that larger area.
    const QRect m = AlterMarker(rect).adjusted(2, 2, -2, -1);
    p->setPen(Qt::darkGray);
    p->setBrush(QColor(255, 255, 200));
    p->drawRect(m);
    p->setPen(Qt::black);
    p->drawLine(m.left() + 2, m.center().y(), m.right() - 2, m.center().y());
    p->drawLine(m.center().x(), m.top() + 2, m.center().x(), m.bottom() - 2);
  }
  // Name, typeset when the formatted-names option is on.
  std::string name = h.Name;
  // Works on a copy, so the replacement changes what is drawn and leaves the column's own name
  // alone.
  for (char& ch : name)
    if (static_cast<unsigned char>(ch) == 192) ch = '-';
  const HeaderMeasure m(font());
  if (FormatInfo().ShowSubscripts) {
    NameLayoutParams np;
    np.lineHeight = QFontMetrics(font()).height();
    const TypesetText tt = TypesetName(name, m, np);
    // Centres the name but keeps it at least one pixel inside the left edge: in a width of 90 a
    // name of 50 starts at 20, and a name of 100 starts at 1.
    const int x = rect.left() + std::max((rect.width() - tt.width) / 2, 1);
    DrawTypeset(*p, tt, m, x, rect.top() + 10, Qt::black);
  } else {
    const int w = QFontMetrics(font()).horizontalAdvance(Q(name));
    p->setFont(font());
    p->setPen(Qt::black);
    p->drawText(rect.left() + std::max((rect.width() - w) / 2, 1),
                rect.top() + rect.height() / 4 + QFontMetrics(font()).ascent(), Q(name));
  }
  // Units line.
  std::string units = h.Units;
  // A lone "-" is passed over here and is shown as "[-]".
  if (units != "-" && !units.empty()) units = ResolveUnitString(units, 0, true);
  // A time format replaces the column's units with the pattern of the display: Digits of 1 gives
  // hr:min, other values hr:min:sec.
  if (h.Form.Style == DecStyle::TimeForm) units = h.Form.Digits == 1 ? "hr:min" : "hr:min:sec";
  std::string alt;
  if (h.ShowAltUnits && !h.AltUnits.empty()) alt = "  {[" + h.AltUnits + "]}";
  if (!units.empty() || !alt.empty()) {
    // Units and alternative units are measured as one line and centred together, with the second
    // part drawn where the first one ends.
    const TypesetText ut = units.empty() ? TypesetText{} : TypesetUnits("[" + units + "]", m);
    const int altW = QFontMetrics(font()).horizontalAdvance(Q(alt));
    const int total = ut.width + altW;
    const int x = rect.left() + std::max((rect.width() - total) / 2, 1);
    const int th = QFontMetrics(font()).height();
    // The units sit on the header's bottom line, below the name and its subscripts.
    const int top = rect.bottom() - th - 3;
    DrawTypeset(*p, ut, m, x, top, h.AutoUnits ? kUnitsPurple : kUnitsBlue);
    if (!alt.empty()) {
      p->setFont(font());
      p->setPen(kAltUnits);
      p->drawText(x + ut.width, top + QFontMetrics(font()).ascent(), Q(alt));
    }
  }
  p->restore();
}

void TableColumnHeader::mousePressEvent(QMouseEvent* e) {
  // A press within 100 ms of activation is dropped, so the click that brings the window forward
  // does not also select, drag or open something.
  if (TTableForm::TickCount() - form_->ActivatedAt() < 100 || e->button() == Qt::MiddleButton) return;
  const int logical = logicalIndexAt(e->pos());
  const int kind = form_->Kind();
  if (e->button() == Qt::RightButton && logical >= 0 && (kind == kTableArrays || kind == kTableIntegral)) {
    // This branch leaves before the commit below because OpenColumnProperties commits the pending
    // edit itself.
    form_->OpenColumnProperties(logical + 1);
    return;
  }
  // A rejected edit stops the press, so the user cannot leave the bad cell by way of the headings.
  if (!form_->CommitPending()) return;
  // The Alter Values marker opens the column's Alter Values dialog.
  if (e->button() == Qt::LeftButton && logical >= 0 && (kind == kTableParametric || kind == kTableLookup)) {
    // The viewport position takes the horizontal scrolling into account, so the marker is looked
    // for where it is painted.
    const QRect r(sectionViewportPosition(logical), 0, sectionSize(logical), height());
    if (AlterMarker(r).contains(e->pos())) {
      GridActions().AlterColumnValues(kind, logical + 1);
      return;
    }
  }
  QHeaderView::mousePressEvent(e);
}

void TableColumnHeader::mouseMoveEvent(QMouseEvent* e) {
  const int logical = logicalIndexAt(e->pos());
  const int kind = form_->Kind();
  if (logical >= 0 && (kind == kTableParametric || kind == kTableLookup)) {
    // The same rectangle as in mousePressEvent; the two must agree, or the tooltip would promise a
    // click that does nothing.
    const QRect r(sectionViewportPosition(logical), 0, sectionSize(logical), height());
    if (AlterMarker(r).contains(e->pos()))
      ShowTextToolTip(e->globalPosition().toPoint(), "Alter Values", this);
    else
      QToolTip::hideText();
  }
  QHeaderView::mouseMoveEvent(e);
}

void TableColumnHeader::contextMenuEvent(QContextMenuEvent* e) {
  const int logical = logicalIndexAt(e->pos());
  // Row 0 tells the menu that a heading was hit. The row labels do the reverse and pass column 0.
  if (logical >= 0) GridActions().ContextMenu(form_, logical + 1, 0, e->globalPos());
}

// ---- Row labels ---------------------------------------------------------------

TableRowHeader::TableRowHeader(TTableForm* form) : QHeaderView(Qt::Vertical, form), form_(form) {
  setSectionsClickable(true);
  setHighlightSections(false);
  // Rows keep the height computed from the font in the form's constructor; the user cannot drag
  // them.
  setSectionResizeMode(QHeaderView::Fixed);
}

void TableRowHeader::paintSection(QPainter* p, const QRect& rect, int logicalIndex) const {
  p->save();
  p->fillRect(rect, palette().color(QPalette::Button));
  p->setPen(palette().color(QPalette::Mid));
  p->drawLine(rect.topRight(), rect.bottomRight());
  p->drawLine(rect.bottomLeft(), rect.bottomRight());
  const TableRec* t = form_->Table();
  const int row = logicalIndex + 1;
  QString label;
  switch (form_->Kind()) {
    case kTableParametric: label = form_->SumRow(logicalIndex) ? "Sum" : "Run " + QString::number(row); break;
    case kTableArrays:
      // Array rows are labelled with the array index, which need not start at 1: with
      // MinArrayNumber 0 the first row is [0], and with 5 the third row is [7].
      label = "[" + QString::number(row + (t != nullptr ? t->MinArrayNumber : 1) - 1) + "]";
      break;
    default: label = "Row " + QString::number(row); break;
  }
  const QRect sel = form_->SelectionRect();
  QFont f = font();
  // The labels of selected rows are bold. SelectionRect gives -1 when nothing is selected, hence
  // the test on the top. Changes to the selection have to repaint this header for the bold to
  // follow.
  f.setBold(sel.top() >= 1 && row >= sel.top() && row <= sel.bottom());
  p->setFont(f);
  p->setPen(Qt::black);
  p->drawText(rect.left() + 10, rect.top() + 2 + QFontMetrics(f).ascent(), label);
  p->restore();
}

void TableRowHeader::contextMenuEvent(QContextMenuEvent* e) {
  const int logical = logicalIndexAt(e->pos());
  if (logical >= 0) GridActions().ContextMenu(form_, 0, logical + 1, e->globalPos());
}

bool TableRowHeader::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::Wheel) {
    // A wheel turn over the labels moves the selected rows in place of plain scrolling, and
    // returning true ends its handling here.
    wheelEvent(static_cast<QWheelEvent*>(e));
    return true;
  }
  return QHeaderView::viewportEvent(e);
}

// Moves the selection one row for each wheel event. With Shift, down extends the bottom and up
// shrinks it again; once the current row is the top one, up extends the top. Rows 2 to 4 with
// current row 4 become 2 to 5 on a turn down, and 2 to 4 again on a turn up.
void TableRowHeader::wheelEvent(QWheelEvent* e) {
  static uint32_t lastHit = 0;
  const uint32_t now = TTableForm::TickCount();
  // Drops an event that arrives less than 2 ms after the previous one was finished. The first
  // event passes, since TickCount starts at 1000.
  if (now - lastHit < 2) return;
  const int rows = form_->Model()->rowCount();
  if (rows == 0) return;
  const bool shift = e->modifiers() & Qt::ShiftModifier;
  QRect sel = form_->SelectionRect();
  int current = form_->Grid()->currentIndex().isValid() ? form_->Grid()->currentIndex().row() + 1 : 0;
  // Without a current cell the movement starts from row 1, so a first plain turn down lands on row
  // 2 if there is one.
  if (current == 0) {
    sel = QRect(QPoint(1, 1), QPoint(1, 1));
    current = 1;
  }
  const bool down = e->angleDelta().y() < 0;
  // With a current cell but no selection the rectangle holds -1, which is raised to row 1.
  int top = std::max(sel.top(), 1), bottom = std::max(sel.bottom(), 1);
  if (down) {
    if (shift) {
      bottom = std::min(bottom + 1, rows);
      current = bottom;
    } else if (current < rows) {
      top = bottom = ++current;
    }
  } else {
    if (shift) {
      if (current == top && top > 1) {
        current = --top;
      } else if (bottom > top) {
        current = --bottom;
      }
    } else if (current > 1) {
      top = bottom = --current;
    }
  }
  form_->SelectRows(top, bottom);
  form_->Grid()->setCurrentIndex(form_->Model()->index(current - 1, 0));
  // setCurrentIndex replaces the selection with the one cell, so the rows have to be selected a
  // second time.
  form_->SelectRows(top, bottom);
  form_->Grid()->scrollTo(form_->Model()->index(current - 1, 0));
  // The time is taken after the work, so slow repainting does not use up the interval.
  lastHit = TTableForm::TickCount();
  e->accept();
}

// ---- Tabs ---------------------------------------------------------------------

TableTabBar::TableTabBar(TTableForm* form) : QTabBar(form), form_(form) {
  setMovable(true);
  setExpanding(false);
  setDrawBase(true);
}

// Paints the tabs entirely by hand, since each takes the colour of its table. Tabs and the table
// list are matched by position; a tab past the end of the list gets the button colour.
void TableTabBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto& list = TableList(form_->Kind());
  for (int i = 0; i < count(); ++i) {
    const QRect r = tabRect(i);
    const uint32_t color = i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)]->TabColor : kButtonFace;
    p.fillRect(r.adjusted(1, 1, -1, 0), TabColorOf(color, palette()));
    p.setPen(palette().color(QPalette::Dark));
    // The frame of the current tab reaches one pixel lower than that of the others.
    p.drawRect(r.adjusted(0, 0, -1, i == currentIndex() ? 0 : -1));
    QFont f = font();
    f.setBold(i == currentIndex());
    p.setFont(f);
    p.setPen(Qt::black);
    const QFontMetrics fm(f);
    const int x = r.left() + (r.width() - fm.horizontalAdvance(tabText(i))) / 2;
    p.drawText(x, r.top() + 4 + fm.ascent(), tabText(i));
  }
}

void TableTabBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::RightButton) {
    const int i = tabAt(e->pos());
    // A right click does not go on to QTabBar. OpenTabInfo selects the tab itself, after
    // committing any pending edit.
    if (i >= 0) form_->OpenTabInfo(i);
    return;
  }
  QTabBar::mousePressEvent(e);
}

// ---- The grid -------------------------------------------------------------------

TableGridView::TableGridView(TTableForm* form) : QTableView(form), form_(form) {
  // Scrolling by item makes the scroll bar values count columns and rows. StoreState and LoadState
  // depend on this when they save and restore LeftCol and TopRow.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                  QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  // Contiguous selections are rectangles, so the bounding box that SelectionRect returns is the
  // selection itself.
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setCornerButtonEnabled(false);
  setWordWrap(false);
}

void TableGridView::keyPressEvent(QKeyEvent* e) {
  const int kind = form_->Kind();
  QModelIndex cur = currentIndex();
  auto* m = form_->Model();
  // With an open editor these shortcuts are left alone, so the copy and paste of whole cells do
  // not take over from the text being typed.
  if (e->modifiers() == Qt::ControlModifier && !Editing()) {
    // The clipboard keys when no main window menu takes them first.
    switch (e->key()) {
      case Qt::Key_C: GridActions().Copy(form_, false); return;
      case Qt::Key_H: GridActions().Copy(form_, true); return;
      case Qt::Key_X: GridActions().Cut(form_); return;
      case Qt::Key_V: GridActions().Paste(form_); return;
      default: break;
    }
  }
  switch (e->key()) {
    case Qt::Key_Delete: {
      const QRect s = form_->SelectionRect();
      // Clears a block of at least two cells. A single cell is left as it is, and the key goes no
      // further in either case.
      if ((kind == kTableParametric || kind == kTableLookup) && s.left() >= 1 &&
          (s.width() > 1 || s.height() > 1)) {
        form_->ClearSelectionCells();
      }
      return;
    }
    case Qt::Key_Shift:
      // While Shift is down the corner of a Parametric table shows the selected rows as the runs
      // to solve; keyReleaseEvent ends this.
      form_->SetShiftRange(true);
      break;
    case Qt::Key_Home:
      if (m->columnCount() > 0) {
        // Home stays in the current row; with Ctrl, or without a current cell, it goes to the
        // first row. End mirrors this with the last row and column.
        const int row = (e->modifiers() & Qt::ControlModifier) || !cur.isValid() ? 0 : cur.row();
        setCurrentIndex(m->index(row, 0));
        scrollTo(m->index(row, 0));
      }
      return;
    case Qt::Key_End:
      if (m->columnCount() > 0 && m->rowCount() > 0) {
        const int row = (e->modifiers() & Qt::ControlModifier) || !cur.isValid() ? m->rowCount() - 1 : cur.row();
        setCurrentIndex(m->index(row, m->columnCount() - 1));
        scrollTo(currentIndex());
      }
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter steps down one row. On the last row there is nowhere to go, so a pending edit is
      // committed instead.
      if (cur.isValid() && cur.row() + 1 < m->rowCount()) {
        setCurrentIndex(m->index(cur.row() + 1, cur.column()));
      } else {
        form_->CommitPending();
      }
      return;
    default:
      break;
  }
  QTableView::keyPressEvent(e);
}

void TableGridView::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Shift) form_->SetShiftRange(false);
  QTableView::keyReleaseEvent(e);
}

void TableGridView::mousePressEvent(QMouseEvent* e) {
  // The click that activated the window does nothing.
  if (TTableForm::TickCount() - form_->ActivatedAt() < 100 || e->button() == Qt::MiddleButton) return;
  QTableView::mousePressEvent(e);
}

void TableGridView::contextMenuEvent(QContextMenuEvent* e) {
  const QModelIndex i = indexAt(e->pos());
  if (i.isValid()) GridActions().ContextMenu(form_, i.column() + 1, i.row() + 1, e->globalPos());
}

void TableGridView::focusOutEvent(QFocusEvent* e) {
  QTableView::focusOutEvent(e);
  QWidget* now = QApplication::focusWidget();
  // Focus that moves to the cell editor or another child is still inside the grid, so nothing is
  // committed yet. A null focus widget does not stop here and goes on to the commit.
  if (now != nullptr && (now == form_->Editor() || isAncestorOf(now))) return;
  if (state() != QAbstractItemView::EditingState) form_->CommitPending();
}

void TableGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  const PendingEdit& e = form_->Edit();
  // Leaving the cell of a rejected edit brings the user back. ReopenRejected works with a delay,
  // which lets this change of the current cell finish first.
  if (e.Err && e.Pending() && current.isValid() && (current.row() + 1 != e.Row || current.column() + 1 != e.Col))
    form_->ReopenRejected();
  if (current.row() != previous.row()) verticalHeader()->viewport()->update();
}

// ---- The corner -------------------------------------------------------------------

TableCorner::TableCorner(TTableForm* form, QWidget* parent) : QWidget(parent), form_(form) {
  setMouseTracking(true);
  // Other kinds leave here without a button, which is why resizeEvent tests sort_.
  if (form->Kind() != kTableArrays) return;
  // The Arrays table sorts its columns by array name.
  sort_ = new QPushButton("Sort", this);
  connect(sort_, &QPushButton::clicked, this, [form] {
    // A rejected edit cancels the sort. StoreState then saves widths, scroll position and
    // selection while the columns still match what the grid shows.
    if (!form->CommitPending()) return;
    form->StoreState();
    SortArraysColumns();
    MarkTablesChanged();
    form->Refresh();
  });
}

void TableCorner::resizeEvent(QResizeEvent*) {
  // Five pixels of margin on each side, with a width of at least 20 however narrow the labels are.
  if (sort_ != nullptr) sort_->setGeometry(5, 10, std::max(width() - 10, 20), std::min(24, height() - 12));
}

// Draws what the corner offers for the kind: a solve triangle and run range for Parametric, Paste
// Special for Lookup when the clipboard holds text. It also sets goSquare_, which the mouse
// handlers use as the click area.
void TableCorner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().color(QPalette::Button));
  p.setPen(palette().color(QPalette::Mid));
  p.drawLine(rect().topRight(), rect().bottomRight());
  p.drawLine(rect().bottomLeft(), rect().bottomRight());
  QFont small = font();
  small.setPointSize(8);
  const QFontMetrics fm(small);
  if (form_->Kind() == kTableParametric) {
    const int x = (width() - 8) / 2, y = 10;
    QPainterPath tri;
    tri.moveTo(x, y);
    tri.lineTo(x, y + 14);
    tri.lineTo(x + 7, y + 7);
    tri.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(tri, QColor(0, 255, 0));
    p.setPen(Qt::black);
    p.drawPath(tri);
    // Set together with the triangle so that the two stay aligned. With a width of 88, x is 40:
    // the triangle spans 40 to 47 and the clickable area 40 to 48.
    goSquare_ = QRect(QPoint(x, 10), QPoint(x + 8, 25));
    const QString range = QString::number(form_->FirstShownRun()) + ".." + QString::number(form_->LastShownRun());
    p.setFont(small);
    p.setPen(kGreen);
    p.drawText((width() - fm.horizontalAdvance(range)) / 2, 25 + fm.ascent(), range);
  } else if (form_->Kind() == kTableLookup) {
    const QClipboard* clip = QGuiApplication::clipboard();
    if (clip != nullptr && clip->mimeData() != nullptr && clip->mimeData()->hasText()) {
      const QRect box = rect().adjusted(10, 9, -10, -9);
      p.setPen(kGreen);
      p.drawRect(box);
      p.setFont(small);
      p.drawText((width() - fm.horizontalAdvance("Paste")) / 2, 12 + fm.ascent(), "Paste");
      p.drawText((width() - fm.horizontalAdvance("Special")) / 2, 25 + fm.ascent(), "Special");
    }
  }
}

void TableCorner::mouseMoveEvent(QMouseEvent* e) {
  if (form_->Kind() == kTableParametric && goSquare_.contains(e->pos()))
    ShowTextToolTip(e->globalPosition().toPoint(), "Solve Table", this);
  else
    QToolTip::hideText();
}

void TableCorner::mousePressEvent(QMouseEvent* e) {
  if (TTableForm::TickCount() - form_->ActivatedAt() < 100) return;
  // For a Lookup table the whole corner acts as the Paste Special button, not just the frame drawn
  // around the words.
  if (form_->Kind() == kTableLookup && e->button() == Qt::LeftButton && !Clipboard().GetText().empty()) {
    GridActions().PasteSpecial(form_);
    return;
  }
  if (form_->Kind() != kTableParametric || !goSquare_.contains(e->pos())) return;
  // A right click on the triangle runs the SolveTable command, while a left click solves the
  // displayed range at once.
  if (e->button() == Qt::RightButton) {
    Commands().Run("SolveTable");
    return;
  }
  // The commit comes last in the test, so nothing is committed when the solver is not available,
  // and a rejected edit prevents solving with the old value.
  if (e->button() != Qt::LeftButton || !TableSolver().Available() || !form_->CommitPending()) return;
  ClearError();
  // Takes the runs shown under the triangle, which are the selected rows while Shift is held.
  TableSolver().SolveRuns(form_->FirstShownRun(), form_->LastShownRun());
  form_->Refresh();
}

// ---- The window -------------------------------------------------------------------

TTableForm::TTableForm(int kind, QWidget* parent) : TGForm(parent), kind_(kind) {
  setWindowTitle(Q(TableKindName(kind)));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tabs_ = new TableTabBar(this);
  view_ = new TableGridView(this);
  model_ = new TableGridModel(this);
  delegate_ = new TableCellDelegate(this);
  view_->setHorizontalHeader(new TableColumnHeader(this));
  view_->setVerticalHeader(new TableRowHeader(this));
  view_->setModel(model_);
  view_->setItemDelegate(delegate_);
  layout->addWidget(tabs_);
  layout->addWidget(view_, 1);
  // The corner is a child of the view and in no layout; PlaceCorner sets its position over the
  // spot where the two headers meet.
  corner_ = new TableCorner(this, view_);
  // Fonts and the fixed cell sizes.
  const QFont f = TableFont();
  view_->setFont(f);
  view_->horizontalHeader()->setFont(f);
  view_->verticalHeader()->setFont(f);
  const QFontMetrics fm(f);
  // Two pixels over the font height, and at least 19. A column gets 13 average characters but at
  // least 90 pixels: a width of 7 gives 91, a width of 6 gives 90. The heading takes two rows plus
  // 8 pixels.
  const int rowH = std::max(fm.height() + 2, 19);
  view_->verticalHeader()->setDefaultSectionSize(rowH);
  view_->verticalHeader()->setMinimumSectionSize(rowH);
  view_->horizontalHeader()->setDefaultSectionSize(std::max(13 * fm.averageCharWidth(), 90));
  view_->horizontalHeader()->setFixedHeight(2 * rowH + 8);
  const int chars = kind == kTableArrays ? 9 : kind == kTableIntegral ? 12 : 11;
  view_->verticalHeader()->setFixedWidth(chars * fm.averageCharWidth());
  // Arrays and Integral tables cannot be typed into, in line with the model's flags, so the text
  // cursor is left to the editable kinds.
  if (kind == kTableArrays || kind == kTableIntegral) {
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  } else {
    view_->viewport()->setCursor(Qt::IBeamCursor);
  }

  // syncing_ separates the user's clicks from changes made by SyncTabs and SelectTab, which raise
  // the same signal.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
    if (!syncing_ && i >= 0) SelectTab(i);
  });
  // The tab bar has already moved the tab, so the tables are put in the same order; Refresh then
  // rewrites the tab texts from the list.
  connect(tabs_, &QTabBar::tabMoved, this, [this](int from, int to) {
    if (syncing_) return;
    MoveTable(kind_, from + 1, to + 1);
    if (kind_ != kTableArrays) SolutionValues().Clear(1);
    Refresh();
  });
  auto* header = view_->horizontalHeader();
  connect(header, &QHeaderView::sectionMoved, this, [this, header](int, int oldVisual, int newVisual) {
    if (syncing_) return;
    syncing_ = true;
    // The drag is undone in the view and carried out in the records, so a section's logical index
    // stays its column number less one. Dragging column 4 to place 2 moves the section back from 1
    // to 3, then calls ReorderColumn with 4 and 2. syncing_ keeps this move from raising the
    // handler again.
    header->moveSection(newVisual, oldVisual);  // the records hold the order
    syncing_ = false;
    if (!CommitPending()) return;
    StoreState();
    if (ReorderColumn(kind_, oldVisual + 1, newVisual + 1)) {
      // Refresh skips LoadState when table and counts are unchanged, as they are after a
      // reordering; clearing this pointer forces it.
      shownTable_ = nullptr;  // widths and order afresh
      Refresh();
      view_->selectColumn(newVisual);
    }
  });
  connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
    // Widths set by LoadState are already those of the records, so just changes outside it are
    // written back.
    if (syncing_) return;
    if (TableRec* t = Table(); t != nullptr && t->ValidColumn(logical + 1))
      t->Columns[static_cast<size_t>(logical)].ColWidth = size;
    PlaceCorner();
  });
  connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceCorner(); });
  Refresh();
}

// Both global tables hold plain pointers. Clearing them here keeps them from pointing to a deleted
// window, whichever way it was destroyed.
TTableForm::~TTableForm() {
  for (auto& f : g_forms)
    if (f == this) f = nullptr;
  for (TGForm*& w : WindowTable())
    if (w == this) w = nullptr;
}

int TTableForm::ExtraRows() const { return kind_ == kTableParametric && FormatInfo().ShowSum ? 1 : 0; }

// The Sum row follows the last run: with NR of 10 it is model row 10, which is grid row 11.
bool TTableForm::SumRow(int modelRow) const {
  const TableRec* t = Table();
  return ExtraRows() > 0 && t != nullptr && modelRow == t->NR;
}

// Returns left, top, right and bottom counted from 1, so model rows 2 to 4 in column 1 give top 3,
// bottom 5, left and right 2. Without a selection all four are -1, yet the rectangle has width 1;
// test left or top for at least 1, not for emptiness.
QRect TTableForm::SelectionRect() const {
  const QItemSelectionModel* sm = view_->selectionModel();
  if (sm == nullptr || !sm->hasSelection()) return QRect(QPoint(-1, -1), QPoint(-1, -1));
  int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
  for (const QItemSelectionRange& range : sm->selection()) {
    l = std::min(l, range.left() + 1);
    t = std::min(t, range.top() + 1);
    r = std::max(r, range.right() + 1);
    b = std::max(b, range.bottom() + 1);
  }
  return QRect(QPoint(l, t), QPoint(r, b));
}

// Both rows count from 1 and are included. The labels are repainted because their bold type
// follows the selection.
void TTableForm::SelectRows(int top, int bottom) {
  const int cols = model_->columnCount();
  if (cols == 0 || top < 1) return;
  QItemSelection s(model_->index(top - 1, 0), model_->index(bottom - 1, cols - 1));
  view_->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
  view_->verticalHeader()->viewport()->update();
}

void TTableForm::ClearSelectionCells() {
  const QRect s = SelectionRect();
  if (s.left() < 1) return;
  StoreState();
  // The bottom is limited to NR, which keeps the Sum row out of the cleared block.
  zor::ClearSelection(kind_, s.left(), s.top(), s.right(), std::min(s.bottom(), Table() ? Table()->NR : 0));
  Refresh();
}

// The old range is read before the change, so the corner is repainted just when the numbers in it
// differ. A selection is needed; without one the table's own range stays in use.
void TTableForm::SetShiftRange(bool shiftHeld) {
  if (kind_ != kTableParametric) return;
  const int oldFirst = FirstShownRun(), oldLast = LastShownRun();
  const QRect s = SelectionRect();
  shiftRange_ = shiftHeld && s.top() >= 1;
  if (shiftRange_) {
    firstRun_ = s.top();
    lastRun_ = s.bottom();
  }
  if (oldFirst != FirstShownRun() || oldLast != LastShownRun()) corner_->update();
}

int TTableForm::FirstShownRun() const {
  if (shiftRange_) return firstRun_;
  const TableRec* t = Table();
  // The upper bound is raised to 1 for an empty table, since std::clamp needs a lower bound that
  // does not exceed the upper.
  return t == nullptr ? 1 : std::clamp(t->FirstR, 1, std::max(t->NR, 1));
}

int TTableForm::LastShownRun() const {
  if (shiftRange_) return lastRun_;
  const TableRec* t = Table();
  if (t == nullptr) return 1;
  // A LastR below 1 stands for the last run. With 10 runs, both 0 and 25 give 10; with a first run
  // of 6, a LastR of 4 is raised to 6, so the range does not run backwards.
  const int last = t->LastR < 1 ? t->NR : std::min(t->LastR, t->NR);
  return std::max(last, FirstShownRun());
}

// Takes text from the delegate, records it in edit_ and registers it with the table. False means
// that the text was refused; edit_ then still holds it for the reopened editor.
bool TTableForm::CommitText(int row, int col, const QString& text) {
  if (!edit_.Set(kind_, row, col, text.toStdString())) return true;  // the sum row takes no typing
  const bool ok = RegisterEdit(kind_, edit_);
  if (!ok) ReopenRejected();
  view_->viewport()->update();
  return ok;
}

// Returns to the refused cell and opens its editor again. The work waits for the event loop
// because callers are still closing an editor or changing the current cell. The flag merges
// several requests into one.
void TTableForm::ReopenRejected() {
  if (reopenPending_) return;
  reopenPending_ = true;
  QTimer::singleShot(0, this, [this] {
    reopenPending_ = false;
    // By the time the timer fires the edit may have been corrected, or cleared by SelectTab; then
    // there is nothing to reopen.
    if (!edit_.Err || !edit_.Pending()) return;
    const QModelIndex idx = model_->index(edit_.Row - 1, edit_.Col - 1);
    // The table may have lost the row or column in the meantime.
    if (!idx.isValid()) return;
    view_->setCurrentIndex(idx);
    view_->scrollTo(idx);
    view_->setFocus();
    if (!view_->Editing()) view_->edit(idx);
  });
}

// Must succeed before anything that reads, reorders or leaves the table; on false the caller has
// to stop. An open editor is handled first, as its text is newer than edit_. With no editor open,
// an edit left in edit_ is tried again.
bool TTableForm::CommitPending() {
  if (editor_ != nullptr && editor_->isVisible()) {
    const QModelIndex idx = view_->currentIndex();
    if (idx.isValid()) {
      if (!edit_.Set(kind_, idx.row() + 1, idx.column() + 1, editor_->text().toStdString())) return true;
      if (!RegisterEdit(kind_, edit_)) {
        editor_->setFocus();
        return false;
      }
      QLineEdit* e = editor_;
      // Cleared before the editor closes, so a commit triggered during closing does not find it.
      // The text has been registered by now, hence the close without a second commit.
      editor_ = nullptr;
      delegate_->CloseWithoutCommit(e);
      view_->viewport()->update();
      return true;
    }
  }
  if (edit_.Pending()) {
    if (!RegisterEdit(kind_, edit_)) {
      ReopenRejected();
      return false;
    }
  }
  return true;
}

// Saves the view's state in the current table's record, from which LoadState restores it. Call it
// while that table is still current and the columns are in the order shown; afterwards the values
// would go to the wrong record.
void TTableForm::StoreState() {
  TableRec* t = Table();
  if (t == nullptr) return;
  // The scroll bars count items from 0 and the record counts from 1, so a value of 3 is stored as
  // column 4.
  t->LeftCol = view_->horizontalScrollBar()->value() + 1;
  t->TopRow = view_->verticalScrollBar()->value() + 1;
  // Bounded by both counts, as the record may have gained or lost columns that the grid does not
  // show yet.
  for (int c = 0; c < t->NC() && c < model_->columnCount(); ++c)
    t->Columns[static_cast<size_t>(c)].ColWidth = view_->columnWidth(c);
  const QRect s = SelectionRect();
  t->SelRect[0] = s.left();
  t->SelRect[1] = s.top();
  t->SelRect[2] = s.right();
  t->SelRect[3] = s.bottom();
  t->ECol = edit_.Col;
  t->ERow = edit_.Row;
  // In the main window the size of the surrounding frame is saved, which is what RestoreTableSize
  // sets again.
  const QWidget* w = Frame() != nullptr ? static_cast<const QWidget*>(Frame()) : this;
  t->WH = w->height();
  t->WW = w->width();
  if (kind_ == kTableParametric) {
    t->FirstR = std::clamp(t->FirstR, 1, std::max(t->NR, 1));
  }
}

// Rebuilds the grid from the current table's record. The model is reset first so that rows and
// columns exist before widths, scroll position and selection are applied. syncing_ keeps the
// signals raised here from being taken as changes by the user.
void TTableForm::LoadState() {
  TableRec* t = Table();
  syncing_ = true;
  model_->Reset();
  if (t != nullptr) {
    for (int c = 0; c < t->NC(); ++c) {
      const int w = t->Columns[static_cast<size_t>(c)].ColWidth;
      // A width outside 10 to 2000 counts as unset or damaged and gives way to 90.
      view_->setColumnWidth(c, w >= 10 && w <= 2000 ? w : 90);
    }
    view_->verticalScrollBar()->setValue(std::max(t->TopRow - 1, 0));
    view_->horizontalScrollBar()->setValue(std::max(t->LeftCol - 1, 0));
    const int l = t->SelRect[0], top = t->SelRect[1], r = t->SelRect[2], b = t->SelRect[3];
    // The saved selection is used if it still fits the table. The -1 values stored for no
    // selection fail this test, and so does a block that reached into rows deleted since.
    if (l >= 1 && top >= 1 && r >= l && b >= top && r <= t->NC() && b <= model_->rowCount()) {
      // NoUpdate moves the current cell without touching the selection, which the next call then
      // sets as a block.
      view_->selectionModel()->setCurrentIndex(model_->index(top - 1, l - 1), QItemSelectionModel::NoUpdate);
      view_->selectionModel()->select(QItemSelection(model_->index(top - 1, l - 1), model_->index(b - 1, r - 1)),
                                      QItemSelectionModel::ClearAndSelect);
    }
    RestoreTableSize();
    // Remembered so that Refresh can tell a repaint from a rebuild.
    shownTable_ = t;
    shownRows_ = model_->rowCount();
    shownCols_ = model_->columnCount();
    SetTextToolTip(tabs_, Q(t->Description));
  }
  syncing_ = false;
  PlaceCorner();
}

void TTableForm::RestoreTableSize() {
  const TableRec* t = Table();
  QMdiSubWindow* frame = Frame();
  // A size under 100 by 80 is treated as not stored, and a maximized frame keeps its size.
  // Otherwise the size is cut to the area: 1200 by 500 in an area of 1000 by 700 becomes 1000 by
  // 500.
  if (t == nullptr || frame == nullptr || frame->isMaximized() || t->WW < 100 || t->WH < 80) return;
  const QWidget* area = frame->parentWidget();
  const int w = area != nullptr && area->width() > 0 ? std::min(t->WW, area->width()) : t->WW;
  const int h = area != nullptr && area->height() > 0 ? std::min(t->WH, area->height()) : t->WH;
  frame->resize(w, h);
}

// Adds or removes tabs at the end and rewrites the texts, so existing tabs are reused. The guard
// matters because adding, removing and selecting tabs raises currentChanged, which would otherwise
// call SelectTab.
void TTableForm::SyncTabs() {
  syncing_ = true;
  const auto& list = TableList(kind_);
  while (tabs_->count() > static_cast<int>(list.size())) tabs_->removeTab(tabs_->count() - 1);
  while (tabs_->count() < static_cast<int>(list.size())) tabs_->addTab(QString());
  for (size_t i = 0; i < list.size(); ++i) {
    tabs_->setTabText(static_cast<int>(i), Q(list[i]->Name));
    SetTabTextToolTip(tabs_, static_cast<int>(i), Q(list[i]->Description));
  }
  tabs_->setCurrentIndex(CurrentTableID(kind_) - 1);
  syncing_ = false;
  tabs_->update();
}

// Brings the window in line with the model. A different table or changed row or column counts call
// for LoadState; otherwise scroll position and selection stay and the parts are repainted. Setting
// shownTable_ to null beforehand forces the full rebuild.
void TTableForm::Refresh() {
  const QString caption = Q(TableWindowCaption(kind_));
  if (windowTitle() != caption) setWindowTitle(caption);
  SyncTabs();
  TableRec* t = Table();
  if (t == nullptr) return;
  // The row looks follow the grid's rows (entry r for grid row r); looks keep
  // their entry positions.
  const size_t looks = static_cast<size_t>(t->NR + ExtraRows()) + 1;
  if (t->RowInfo.size() != looks) t->RowInfo.resize(looks);
  const int rows = t->NR + ExtraRows();
  // Values shown with their uncertainties widen the columns they do not fit.
  const bool widened = SetUncertColWidths(*t, HeaderMeasure(view_->font()));
  // The corner's run range is the table's own: redrawn with it.
  corner_->update();
  if (t != shownTable_ || rows != shownRows_ || t->NC() != shownCols_) {
    LoadState();
  } else {
    if (widened)
      for (int c = 0; c < t->NC() && c < model_->columnCount(); ++c) {
        const int w = t->Columns[static_cast<size_t>(c)].ColWidth;
        // Columns are widened here but not narrowed, so a width the user has enlarged is kept.
        if (view_->columnWidth(c) < w) view_->setColumnWidth(c, w);
      }
    view_->viewport()->update();
    view_->horizontalHeader()->viewport()->update();
    view_->verticalHeader()->viewport()->update();
    corner_->update();
  }
}

bool TTableForm::RepaintRunInSight(int run) {
  if (!view_->isVisible() || run < 1 || run > model_->rowCount() || view_->isRowHidden(run - 1)) return false;
  const int top = view_->rowViewportPosition(run - 1);
  // True when the row lies wholly above or below the visible part, after scrolling.
  if (top + view_->rowHeight(run - 1) <= 0 || top >= view_->viewport()->height()) return false;
  // repaint paints at once, whereas update would wait for the event loop, which may not run
  // between the runs of a table.
  view_->viewport()->repaint();
  return true;
}

// Switches tables in a fixed order: commit, store the old table's state, clear the edit, select,
// rebuild. StoreState writes to the current table and reads the edit's cell, so it has to come
// before both Clear and SelectTable.
bool TTableForm::SelectTab(int index) {
  const int current = CurrentTableID(kind_) - 1;
  if (index == current) return true;
  if (index < 0 || index >= TableCount(kind_)) return false;
  if (!CommitPending()) {
    syncing_ = true;
    // The tab bar has already moved on, so after a rejected edit it is set back to the table that
    // stays current.
    tabs_->setCurrentIndex(current);
    syncing_ = false;
    return false;
  }
  StoreState();
  edit_.Clear();
  SelectTable(kind_, index + 1);
  shownTable_ = nullptr;
  Refresh();
  return true;
}

void TTableForm::PlaceCorner() {
  const int fw = view_->frameWidth();
  corner_->setGeometry(fw, fw, view_->verticalHeader()->width(), view_->horizontalHeader()->height());
  // The headers are siblings of the corner and could cover it, so it is raised each time it is
  // placed.
  corner_->raise();
  corner_->show();
}

// Opens the column dialog and applies its result to the column or to the selected block. The
// window is rebuilt after each result that the dialog returns, a cancel included.
void TTableForm::OpenColumnProperties(int col) {
  TableRec* t = Table();
  if (t == nullptr || !t->ValidColumn(col) || !ColumnFormatDialogs().Available()) return;
  StoreState();
  if (!CommitPending()) return;
  QRect s = SelectionRect();
  // A selection that includes the column is kept; otherwise the whole column is used. With columns
  // 2 to 4 selected, column 3 keeps the block and column 6 gives column 6 from row 1 to NR.
  if (s.left() < 1 || col < s.left() || col > s.right()) s = QRect(QPoint(col, 1), QPoint(col, t->NR));
  const int sel[4] = {s.left(), s.top(), s.right(), s.bottom()};
  ColumnFormatFields f;
  if (!PrepareColumnFormat(kind_, col, sel, view_->columnWidth(col - 1), f)) return;
  const ColumnFormatFields shown = f;
  const int result = ColumnFormatDialogs().Run(f);
  // OK with every field as it was shown leaves the column (and its
  // variable) as they are.
  if (result == kColumnFormatOk && !(f == shown)) {
    const ColumnFormatOutcome o = ApplyColumnFormat(kind_, col, f);
    // The frame grows or shrinks by as much as the columns did.
    if (Frame() != nullptr && o.WidthDelta != 0) Frame()->resize(Frame()->width() + o.WidthDelta, Frame()->height());
  } else if (result == kColumnFormatDelete) {
    t->DeleteColumn(col);
  }
  MarkTablesChanged();
  shownTable_ = nullptr;
  Refresh();
}

void TTableForm::OpenTabInfo(int index) {
  // The rest works on the current table, so a rejected edit that prevents the switch ends the
  // call.
  if (!SelectTab(index)) return;
  const int id = index + 1;
  // Indexed by the table kind; kinds start at 1, so entry 0 is a filler.
  static const char* const words[] = {"", "Parametric ", "Lookup ", "Arrays ", "Integral "};
  TabInfoFields f = TabInfoOf(kind_, id);
  TabInfoDlgFields d;
  d.TN = kind_;
  d.DialogCaption = std::string("Information for ") + words[kind_] + "Table " + std::to_string(id);
  d.Title = f.Title;
  d.Description = f.Description;
  d.Position = id;
  d.MaxPosition = TableCount(kind_);
  d.PrintDescription = f.PrintDescription;
  d.TabColor = f.Color;
  TableRec* rec = kind_ == 2 ? TableByID(kind_, id) : nullptr;
  if (rec != nullptr) {
    // The last dot counts and stays in the result: a name ending in ".lkt" gives ".LKT".
    const size_t dot = rec->CopyLookupName.rfind('.');
    if (dot != std::string::npos) d.Ext = UpperCase(rec->CopyLookupName.substr(dot));
    d.Modified = rec->Modified;
  }
  TTabInfoDlg dlg(d, this);
  // Runs while the dialog is still open, and writes the table with the title and extension shown
  // there.
  dlg.OnSave = [this, rec](TTabInfoDlg& dl) {
    const TabInfoDlgFields now = dl.Fields();
    if (rec != nullptr) {
      // The Lookup table keeps what the dialog shows before it is written.
      rec->Description = now.Description;
      rec->PrintDescription = now.PrintDescription;
      rec->TabColor = now.TabColor;
    }
    StoreState();
    // The Modified mark is removed after a successful save; a failed one leaves it in place.
    if (SaveTableFromTabInfo(kind_, now.Title, now.Ext) && rec != nullptr) rec->Modified = false;
  };
  const int result = dlg.exec();
  // OnSave has done the work for this result, so the fields are not applied a second time.
  if (result == kTabInfoResultSave) return;
  const TabInfoDlgFields back = dlg.Fields();
  f.Title = back.Title;
  f.Description = back.Description;
  f.Position = back.Position;
  f.PrintDescription = back.PrintDescription;
  f.Color = back.TabColor;
  StoreState();
  ApplyTabInfo(kind_, id, result, f);
  // Applying the result can remove the last table of the kind. The window then has nothing to show
  // and is left for the manager to release.
  if (TableCount(kind_) > 0) {
    shownTable_ = nullptr;
    Refresh();
  }
}

// Collects the grid's measurements and lets FitTableWindowSize turn a proposed frame size into a
// fitting one. The first width is that of the row labels, and the heading counts as a row. Sizes
// are passed one pixel smaller than Qt gives them.
QSize TTableForm::FitSize(QSize proposed, bool widening) const {
  TableGridMetrics m;
  m.ColWidths.push_back(view_->verticalHeader()->width() - 1);
  for (int c = 0; c < model_->columnCount(); ++c) m.ColWidths.push_back(view_->columnWidth(c) - 1);
  m.HeaderRowHeight = view_->horizontalHeader()->height() - 1;
  m.DefaultRowHeight = view_->verticalHeader()->defaultSectionSize() - 1;
  m.RowCount = model_->rowCount() + 1;
  m.LeftCol = view_->horizontalScrollBar()->value() + 1;
  const QWidget* outer = Frame() != nullptr ? static_cast<const QWidget*>(Frame()) : this;
  // The frame's thickness is taken from the widths, where no caption is included; the caption is
  // part of the height difference in the next line.
  m.FrameHeight = outer->width() - width();
  m.NonClientHeight = outer->height() - height();
  m.GridOnTabs = true;
  m.GridBorder = 2 * view_->frameWidth();
  m.GridFrameHeight = 2 * view_->frameWidth();
  m.TabStripHeight = tabs_->height();
  m.HScrollHeight = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  m.VScrollWidth = m.HScrollHeight;
  m.Widening = widening;
  if (Frame() != nullptr && Frame()->mdiArea() != nullptr)
    m.MaxHeight = std::max(Frame()->mdiArea()->viewport()->height() - Frame()->y(), 60);
  const TableWindowSize s = FitTableWindowSize(m, proposed.width(), proposed.height());
  return QSize(s.Width, s.Height);
}

// Fits the frame to the grid after a resize. Holding Ctrl leaves the chosen size alone, and
// maximized or minimized frames are skipped.
void TTableForm::ApplySizeRule() {
  QMdiSubWindow* frame = Frame();
  if (frame == nullptr || sizing_ || frame->isMaximized() || frame->isMinimized()) return;
  if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) return;
  const QSize proposed = frame->size();
  // The direction is judged against the width after the last fit, so lastFrameWidth_ is updated
  // even when the size already fits.
  const QSize s = FitSize(proposed, proposed.width() > lastFrameWidth_);
  lastFrameWidth_ = s.width();
  if (s != proposed) {
    // The resize below raises another resize event; the flag makes eventFilter ignore it, which
    // would otherwise start the rule again.
    sizing_ = true;
    frame->resize(s);
    sizing_ = false;
  }
}

bool TTableForm::eventFilter(QObject* o, QEvent* e) {
  if (o == watchedFrame_ && e->type() == QEvent::Resize && !sizing_) {
    // Waits until the frame has finished resizing, so the sizes that FitSize reads from the frame
    // and the form belong together.
    QTimer::singleShot(0, this, [this] { ApplySizeRule(); });
  }
  return TGForm::eventFilter(o, e);
}

void TTableForm::showEvent(QShowEvent* e) {
  TGForm::showEvent(e);
  // The frame exists once the form has been put into the main window, so it is looked up on
  // showing and again if it has changed.
  if (Frame() != nullptr && watchedFrame_ != Frame()) {
    watchedFrame_ = Frame();
    watchedFrame_->installEventFilter(this);
  }
  PlaceCorner();
}

void TTableForm::closeEvent(QCloseEvent* e) {
  // Closing hides the window and keeps the form, since its tables still exist. The manager
  // releases it when the kind has no tables left.
  e->ignore();
  HideFromMainWindow();
}

void TTableForm::changeEvent(QEvent* e) {
  TGForm::changeEvent(e);
  if (e->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    Activated();
  } else {
    Deactivated();
  }
}

void TTableForm::Activated() {
  // Starts the 100 ms in which the mouse handlers ignore a press.
  activatedAt_ = TickCount();
}

// Saves the state on leaving the window. If the edit is rejected, the frame is raised again so
// that the user sees the cell in question.
void TTableForm::Deactivated() {
  if (CommitPending()) {
    StoreState();
  } else if (Frame() != nullptr) {
    Frame()->raise();
  }
}

// ---- The windows of the kinds ---------------------------------------------------------

namespace {

// Keeps one window for each kind that has tables. Table events lead to Sync, which creates or
// releases windows at once but defers their refreshing. It also passes activation within the main
// window on to the forms, leaving the old window before entering the new one.
class TableWindowsManager : public QObject {
 public:
  explicit TableWindowsManager(ZorMainWindow* main) : main_(main) {
    signals_ = new ModelSignals(TableEvents(), this);
    connect(signals_, &ModelSignals::changed, this, [this] { Sync(); });
    // A Parametric column shows its variable's name and units: a document
    // read or a compile that changes them repaints the headers.
    auto* variables = new ModelSignals(SolutionEvents(), this);
    connect(variables, &ModelSignals::changed, this, [this] {
      for (int k = 1; k <= 4; ++k)
        if (TTableForm* f = g_forms[static_cast<size_t>(k)]) Schedule(f);
    });
    if (main_ != nullptr) {
      connect(main_->Area(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (active_ != nullptr && active_->Frame() != w) active_->Deactivated();
        active_ = w != nullptr ? qobject_cast<TTableForm*>(w->widget()) : nullptr;
        if (active_ != nullptr) active_->Activated();
      });
    }
    Sync();
    // A table's runs hold back the table's notices until they end: the
    // Parametric window repaints the run the progress window shows.
    InstallRunningTableView([](const std::string& tableName, int run) {
      TTableForm* f = g_forms[static_cast<size_t>(kTableParametric)];
      if (f == nullptr || f->Table() == nullptr) return;
      // An empty name accepts whichever table is shown. Otherwise the run belongs to a table that
      // may not be the one on the current tab, and nothing is repainted.
      if (!tableName.empty() && f->Table()->Name != tableName) return;
      f->RepaintRunInSight(run);
    });
  }
  ~TableWindowsManager() override {
    // The callback is removed before the windows it looks up are released.
    InstallRunningTableView(nullptr);
    for (int k = 1; k <= 4; ++k) Release(k);
  }

  // For each kind there are three cases: tables without a window create one, a window without
  // tables is released, and a window with tables is scheduled for a refresh.
  void Sync() {
    for (int k = 1; k <= 4; ++k) {
      TTableForm*& f = g_forms[static_cast<size_t>(k)];
      // A window whose slot was freed elsewhere waits for its deletion: it
      // is no longer the kind's window, and the kind's tables get a new one.
      if (f != nullptr && WindowTable()[static_cast<size_t>(TableKindToWindow(k) - 1)] != f) {
        if (active_ == f) active_ = nullptr;
        f = nullptr;
      }
      if (TableCount(k) > 0 && f == nullptr) {
        f = new TTableForm(k);
        const int slot = TableKindToWindow(k);
        if (main_ != nullptr) {
          QMdiSubWindow* sub = main_->AddChild(f, slot - 1);
          const QSize client = main_->Area()->viewport()->size();
          // Inside the client area, its caption in sight.
          sub->setGeometry(0, 0, std::max(client.width() - 20, 300), std::max(client.height() - 20, 200));
          f->RestoreTableSize();  // a table read from a lookup file brings its window's size
          // New windows start hidden; a command such as ShowParametricTable brings them up.
          sub->hide();
          Schedule(f);  // its caption and grid follow the table at once
        } else {
          // Without a main window nothing else registers the form, so its slot is filled here.
          // Slots count from 1 and the array from 0.
          WindowTable()[static_cast<size_t>(slot - 1)] = f;
        }
        f->Tag = slot;
      } else if (TableCount(k) == 0 && f != nullptr) {
        Release(k);
      } else if (f != nullptr) {
        Schedule(f);
      }
    }
  }

 private:
  // Merges a burst of notices into one refresh per window in the next pass of the event loop. The
  // guarded pointer turns null if the window is deleted first, and the table is tested again
  // because it may be gone too.
  void Schedule(TTableForm* f) {
    QPointer<TTableForm> p(f);
    pending_.removeAll(QPointer<TTableForm>());  // windows freed meanwhile
    if (pending_.contains(p)) return;
    pending_.append(p);
    QTimer::singleShot(0, this, [this, p] {
      pending_.removeAll(p);
      if (p != nullptr && p->Table() != nullptr) p->Refresh();
    });
  }
  // Removes each reference the manager and the global tables hold, then hides the window and
  // leaves its deletion for later, as events for it may still be in progress. The slot is cleared
  // only if it still holds this form.
  void Release(int k) {
    TTableForm*& f = g_forms[static_cast<size_t>(k)];
    if (f == nullptr) return;
    TTableForm* form = f;
    f = nullptr;
    if (active_ == form) active_ = nullptr;
    pending_.removeAll(QPointer<TTableForm>(form));
    const int slot = TableKindToWindow(k);
    if (WindowTable()[static_cast<size_t>(slot - 1)] == form) WindowTable()[static_cast<size_t>(slot - 1)] = nullptr;
    if (QMdiSubWindow* frame = form->Frame()) {
      frame->hide();
      ReleaseLater(frame);
    } else {
      form->hide();
      ReleaseLater(form);
    }
  }

  ZorMainWindow* main_;
  ModelSignals* signals_;
  // Windows with a refresh on the way; Schedule looks here before starting another timer.
  QList<QPointer<TTableForm>> pending_;
  QPointer<TTableForm> active_;
};

TableWindowsManager* g_manager = nullptr;
TableGridActions g_noGridActions;
// Points to the do-nothing default until real actions are installed, so GridActions can return a
// reference without a test.
TableGridActions* g_gridActions = &g_noGridActions;

// The column properties through the Format Table Column dialog.
class QtColumnFormatDialog : public ColumnFormatDialogService {
 public:
  bool Available() override { return true; }
  // Copies the fields into the dialog's own structure and, on OK, back again. On cancel or delete
  // f stays untouched, so the caller's comparison with the shown fields remains valid.
  int Run(ColumnFormatFields& f) override {
    FormatColumnFields d;
    d.TN = f.TN;
    d.ColNo = f.ColNo;
    d.BackColorIndex = f.BackColorIndex;
    d.ColWidth = f.ColWidth;
    d.TitleStr = f.TitleStr;
    d.UnitStr = f.UnitStr;
    d.AltUnitStr = f.AltUnitStr;
    d.Form = f.Form;
    d.V = f.V;
    d.SelLeft = f.SelRect[0];
    d.SelRight = f.SelRect[2];
    d.ShowAltUnits = f.ShowAltUnits;
    // The width as limited to the allowed column range, kept to find out afterwards whether the
    // user changed it.
    const int opened = std::clamp(f.ColWidth, kMinColumnWidth, kMaxColumnWidth);
    const TTableForm* form = TableForm(f.TN);
    const FormatColumnResult r = FormatTableColumn(d, CurrentTable(f.TN), false, 0, const_cast<TTableForm*>(form));
    if (r == FormatColumnResult::Delete) return kColumnFormatDelete;
    if (r != FormatColumnResult::Ok) return kColumnFormatCancel;
    f.ColNo = d.ColNo;
    f.BackColorIndex = d.BackColorIndex;
    // Several columns keep their widths unless the width was edited.
    f.ColWidth = d.SelLeft < d.SelRight && d.ColWidth == opened ? -99 : d.ColWidth;
    f.TitleStr = d.TitleStr;
    f.UnitStr = d.UnitStr;
    f.AltUnitStr = d.AltUnitStr;
    f.Form = d.Form;
    f.ShowAltUnits = d.ShowAltUnits;
    return kColumnFormatOk;
  }
};
QtColumnFormatDialog g_formatDialog;

// Null when the active child window belongs to no table kind. The commands below use this both to
// decide whether they are enabled and again when they run.
TTableForm* ActiveTableForm() {
  const int slot = ChildWindows().ActiveChild();
  const int kind = WindowToTableKind(slot);
  return kind > 0 ? TableForm(kind) : nullptr;
}

}  // namespace

TableGridActions& GridActions() { return *g_gridActions; }
// Null puts the default actions back. The caller keeps ownership and must uninstall the object
// before destroying it.
void InstallTableGridActions(TableGridActions* a) { g_gridActions = a != nullptr ? a : &g_noGridActions; }

bool AttachTableForms(ZorMainWindow* main) {
  // A second call changes nothing and reports false, so the manager and the commands are set up
  // once until DetachTableForms.
  if (g_manager != nullptr) return false;
  g_manager = new TableWindowsManager(main);
  InstallColumnFormatDialogService(&g_formatDialog);
  CommandRegistry& reg = Commands();
  reg.Add({"ShowParametricTable", "P&arametric Table", "", [] { return ChildWindows().Exists(kSlotParametric); },
           [] {
             ChildWindows().ShowChild(kSlotParametric);
             ChildWindows().BringToFront(kSlotParametric);
           }});
  reg.Add({"ShowLookupTable", "&Lookup Table", "", [] { return ChildWindows().Exists(kSlotLookup); },
           [] {
             ChildWindows().ShowChild(kSlotLookup);
             ChildWindows().BringToFront(kSlotLookup);
           }});
  reg.Add({"TableUndo", "&Undo", "",
           [] {
             TTableForm* f = ActiveTableForm();
             return f != nullptr && HasUndo(f->Kind());
           },
           [] {
             // The open edit is committed first, so it is part of the table before the undo; a
             // rejected edit cancels the undo.
             if (TTableForm* f = ActiveTableForm(); f != nullptr && f->CommitPending()) Undo(f->Kind());
           }});
  reg.Add({"TableColumnProperties", "Column &Properties...", "",
           [] { return ActiveTableForm() != nullptr && ColumnFormatDialogs().Available(); },
           [] {
             TTableForm* f = ActiveTableForm();
             if (f == nullptr) return;
             const QModelIndex i = f->Grid()->currentIndex();
             // Without a current cell the dialog opens for the first column.
             f->OpenColumnProperties(i.isValid() ? i.column() + 1 : 1);
           }});
  reg.Add({"TableSelectAll", "Select &All", "",
           [] { return ActiveTableForm() != nullptr; },
           [] {
             if (TTableForm* f = ActiveTableForm()) f->Grid()->selectAll();
           }});
  return true;
}

// Deleting the manager releases the windows. Resetting the pointer lets AttachTableForms run
// again, and a call without a manager does no harm, since deleting null is allowed.
void DetachTableForms() {
  InstallColumnFormatDialogService(nullptr);
  delete g_manager;
  g_manager = nullptr;
}

}  // namespace zor
