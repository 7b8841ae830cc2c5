/*
 * Connects the button records of the diagram model with what the user sees and presses. Each
 * record is shown by a push button widget that holds only an index into the model's list, so the
 * sync functions must run after the list changes to match, create or retire widgets. In edit mode,
 * presses go to the owning window or open a properties dialog; in run mode they start the button's
 * action. Actions and edits that can replace or delete buttons finish through zero-delay timers,
 * after the mouse handler has returned. The same records can also be painted without widgets on
 * any painter, and the tool and dialog code at the end adds new buttons and edits existing ones.
 */
#include "diagram/ui/diagram_buttons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QImageReader>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/ui/message_box.h"
#include "core/ui/plain_text.h"
#include "diagram/diagram_model.h"
#include "diagram/dialogs/button_dialogs.h"
#include "diagram/ui/button_dlgs.h"
#include "diagram/ui/diagram_calc_button_dlg.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_item_dialogs.h"
#include "diagram/ui/diagram_movies.h"
#include "diagram/movies.h"
#include "diagram/ui/diagram_plot_pictures.h"
#include "equations/diagram_inputs.h"
#include "equations/solution_state.h"

namespace zor {
namespace {

// Measuring, the widgets and the painted copy all start from this font, so a change here alters
// the measured caption widths together with the captions drawn.
QFont ButtonFont() {
  QFont f("MS Sans Serif");
  f.setPointSize(8);
  f.setBold(true);
  return f;
}

// A null form is treated as window 0, the main Diagram window.
bool EditMode(const TDiagramForm* form) { return DiagramWindowInEditMode(form != nullptr ? form->DiagramWindowNo() : 0); }

// A 16 by 16 face drawn for a kind of button.
QIcon DrawnIcon(int kind, int variant) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor ink(30, 30, 90);
  p.setPen(QPen(ink, 1.4));
  switch (kind) {
    case 0: {  // Calculate: an equals sign in a box, coloured by the action
      static const QColor kAction[6] = {QColor(40, 140, 40), QColor(40, 90, 180), QColor(180, 120, 20),
                                        QColor(160, 60, 160), QColor(190, 50, 50), QColor(90, 90, 90)};
      // A variant outside the table takes the nearest end: -1 is drawn green like 0, and 9 is
      // drawn grey like 5.
      p.setBrush(kAction[std::clamp(variant, 0, 5)]);
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
      p.setPen(QPen(Qt::white, 1.6));
      p.drawLine(QPointF(4.5, 6.5), QPointF(11.5, 6.5));
      p.drawLine(QPointF(4.5, 9.5), QPointF(11.5, 9.5));
      break;
    }
    case 1: {  // plot: axes and a curve
      p.drawLine(QPointF(2, 2), QPointF(2, 14));
      p.drawLine(QPointF(2, 14), QPointF(14, 14));
      p.setPen(QPen(QColor(200, 40, 40), 1.6));
      QPainterPath c(QPointF(3, 12));
      c.cubicTo(QPointF(6, 2), QPointF(9, 14), QPointF(14, 3));
      p.drawPath(c);
      break;
    }
    case 2:  // print: a printer
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 1.5, 7, 5));
      p.setBrush(QColor(150, 150, 160));
      p.drawRect(QRectF(1.5, 6.5, 13, 6));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 10.5, 7, 4));
      break;
    case 3:  // help: a question mark
      p.setBrush(QColor(40, 90, 180));
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      p.setPen(Qt::white);
      p.setFont(QFont("Sans", 9, QFont::Bold));
      p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "?");
      break;
    case 4:  // save: a disk
      p.setBrush(QColor(60, 90, 160));
      p.drawRect(QRectF(1.5, 1.5, 13, 13));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 1.5, 7, 5));
      break;
    case 5:  // load: an open folder
      p.setBrush(QColor(230, 190, 80));
      p.drawRect(QRectF(1.5, 4.5, 13, 9));
      p.drawLine(QPointF(1.5, 4.5), QPointF(5, 2));
      break;
    case 6: {  // link: an arrow, in one of several colours
      // Steps of 37 degrees keep neighbouring variants apart: variant 2 gives hue 74, and variant
      // 10 gives 370, which wraps to 10. Since 37 and 360 share no factor, hues repeat only after
      // 360 variants.
      const QColor c = QColor::fromHsv((variant * 37) % 360, 200, 180);
      p.setPen(QPen(c, 2));
      p.drawLine(QPointF(2, 8), QPointF(13, 8));
      p.drawLine(QPointF(9, 4), QPointF(13, 8));
      p.drawLine(QPointF(9, 12), QPointF(13, 8));
      break;
    }
    default:  // movie: a strip of film
      p.setBrush(Qt::black);
      p.drawRect(QRectF(1.5, 3.5, 13, 9));
      p.setPen(Qt::white);
      for (int x = 3; x < 14; x += 3) p.drawPoint(x, 5);
      break;
  }
  return QIcon(pm);
}

// The tools' print state by window: kept between uses of the print tool
// as long as the program runs, as the window's own fields would be.
std::map<int, PrintToolState>& PrintStates() {
  static std::map<int, PrintToolState> states;  // one per Diagram window number
  return states;
}

// The group is asked first, then the button itself, and the two use their variable differently.
// For a group, a HideVarNo above 0 replaces the Hide flag, so a group with Hide set but its
// variable not set does not hide its buttons. For the button, either Hidden or a set variable is
// enough. An inGroup outside ObjectList counts as no group.
bool HiddenInRunMode(const DiagramModel& m, const DiagramButtonRec& b) {
  if (b.inGroup >= 0 && b.inGroup < static_cast<int>(m.ObjectList.size())) {
    const PlotObject& g = m.ObjectList[static_cast<size_t>(b.inGroup)].Rec;
    if (g.HideVarNo > 0 ? VisibilityVariableSet(g.HideVarNo) : g.Hide) return true;
  }
  return b.Hidden || (b.HideVarNo > 0 && VisibilityVariableSet(b.HideVarNo));
}

}  // namespace

// Edit mode overrides every kind of run-mode hiding, so that a hidden button can still be reached
// and edited, but a record with Visible false stays out of sight in both modes.
bool DiagramButtonShown(const DiagramModel& m, const DiagramButtonRec& b, bool editMode) {
  return b.Visible && (editMode || !HiddenInRunMode(m, b));
}

// Paints the record without a widget. The position is used as stored, with no scroll offset
// subtracted, so the caller's painter must already carry any shift or scale. The face is chosen in
// the order film frame, picture, then icon with caption; a film or picture that cannot be had
// falls through to the next. The painter's state is restored at the end.
void PaintDiagramButton(QPainter& p, const DiagramButtonRec& b) {
  if (b.GlyphInd == kFaceTransparent) return;
  const QRect r(b.HoldLeft, b.HoldTop, std::max(b.Width, 4), std::max(b.Height, 4));
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.setPen(QPen(QColor(128, 128, 128), 1));
  p.setBrush(QColor(192, 192, 192));
  // The half-pixel inset puts the one-unit pen on pixel centres, which keeps the outline inside
  // the button's rectangle.
  p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  const QImage film =
      b.ButtonType == TButtonType::MovieBButton && b.GlyphInd != kFaceIcon ? DiagramMovieFace(b.LinkButtonFileName) : QImage();
  QPixmap picture;
  if (b.GlyphInd == kFacePicture && b.HasGlyph && !b.GlyphFileName.empty()) {
    // AssignGlyph gets a copy because the record is const here and painting must not alter the
    // model; only the path it reports is used.
    DiagramButtonRec probe = b;
    std::string path;
    if (AssignGlyph(probe, ButtonMetrics(), &path)) picture = QPixmap(QString::fromStdString(path));
  }
  if (!film.isNull()) {
    p.drawImage(r, film);
  } else if (!picture.isNull()) {
    p.drawPixmap(r.adjusted(2, 2, -2, -2), picture);
  } else {
    int textLeft = r.left();
    if (b.HasGlyph && b.GlyphInd == kFaceIcon) {
      const int side = 16;
      // The icon sits 5 from the left and at most 5 from the top, moving up on low buttons: height
      // 40 gives 5, height 25 gives (25 - 16) / 2 = 4, and height 10 gives -3, which is raised to
      // 0.
      const QPoint at(r.left() + 5, r.top() + std::min(5, std::max(0, (r.height() - side) / 2)));
      // Drawn from a larger picture so that a printer's scale keeps it sharp.
      p.drawPixmap(QRect(at, QSize(side, side)), StandardButtonIcon(b).pixmap(QSize(4 * side, 4 * side)));
      textLeft = at.x() + side;
    }
    // The caption in the button's font, sized in pixels so that it follows
    // the painter's scale on any device.
    QFont f("Arial");
    // Points become pixels at 96 to the inch: 8 * 96 / 72 is 10.67, rounded to 11. A size in
    // points would be resolved against the device's own resolution and come out wrong under a
    // scaled printer painter.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(ButtonFont().pointSizeF() * 96.0 / 72.0))));
    f.setBold(ButtonFont().bold());
    p.setFont(f);
    p.setPen(Qt::black);
    // QRect's right() is the last column inside, hence the + 1. A button at left 100 and width 80
    // has right() 179; with an icon the text starts at 121 and is 59 wide, so the caption is
    // centred in the space beside the icon.
    p.drawText(QRect(textLeft, r.top(), r.right() + 1 - textLeft, r.height()), Qt::AlignCenter,
               QString::fromStdString(b.Caption));
  }
  p.restore();
}

// ---- Metrics -------------------------------------------------------------------------

int QtButtonFaceMetrics::TextWidth(const std::string& text) const {
  return QFontMetrics(ButtonFont()).horizontalAdvance(QString::fromStdString(text));
}

// Width and height are written only on success, so a caller must not read them after false. The
// second argument plays no part in the result.
bool QtButtonFaceMetrics::ReadPicture(const std::string& path, const std::string&, int& width, int& height) const {
  // A device or a pipe is no picture (and would be read without end).
  if (!IsRegularFile(path)) return false;
  QImageReader reader(QString::fromStdString(path));
  // The picture is decoded, not just asked for its size, so the dimensions come from an image that
  // could really be read.
  const QImage image = reader.read();
  if (image.isNull()) return false;
  width = image.width();
  height = image.height();
  return true;
}

const QtButtonFaceMetrics& ButtonMetrics() {
  static const QtButtonFaceMetrics metrics;  // stateless
  return metrics;
}

// Tag selects the colour of a Calculate face and LinkBitmapNo the hue of a link arrow; the other
// kinds have one fixed face. A type value outside the cases gives an empty icon.
QIcon StandardButtonIcon(const DiagramButtonRec& b) {
  switch (b.ButtonType) {
    case TButtonType::CalcBButton: return DrawnIcon(0, b.Tag);
    case TButtonType::PlotBButton: return DrawnIcon(1, 0);
    case TButtonType::PrintBButton: return DrawnIcon(2, 0);
    case TButtonType::HelpBButton: return DrawnIcon(3, 0);
    case TButtonType::SaveBButton: return DrawnIcon(4, 0);
    case TButtonType::LoadBButton: return DrawnIcon(5, 0);
    case TButtonType::LinkBButton: return DrawnIcon(6, b.LinkBitmapNo);
    case TButtonType::MovieBButton: return DrawnIcon(7, 0);
  }
  return {};
}

// ---- The widget ----------------------------------------------------------------------

DiagramPushButton::DiagramPushButton(TDiagramForm* form, int index)
    : QPushButton(form), form_(form), index_(index) {
  SetIndex(index);
  setFont(ButtonFont());
  // Without focus, pressing a diagram button leaves the keyboard with whatever control had it.
  setFocusPolicy(Qt::NoFocus);
  SetTextToolTip(this, QString());
  UpdateFromModel();
}

// The record is looked up afresh on each call because the list can grow, shrink or be replaced,
// which would leave a kept pointer dangling. Null means the index is out of range, as it is for a
// widget retired with index -1, so callers must test for it. The pointer must not be held across
// anything that may change the list.
DiagramButtonRec* DiagramPushButton::Rec() const {
  DiagramModel& m = TheDiagram();
  if (index_ < 0 || index_ >= static_cast<int>(m.ButtonList.size())) return nullptr;
  return &m.ButtonList[static_cast<size_t>(index_)];
}

// Brings position, caption and face in line with the record. The stored place is in document
// coordinates, so the scroll offset is subtracted: HoldLeft 300 with ScrollX 120 puts the widget
// at 180.
void DiagramPushButton::UpdateFromModel() {
  const DiagramButtonRec* b = Rec();
  if (b == nullptr) return;
  // The window paints its buttons into place on every repaint: only what
  // differs from the model is set, since every change repaints the window
  // under the button again.
  const DiagramViewport view = FormViewport(form_);
  const QRect place(b->HoldLeft - view.ScrollX, b->HoldTop - view.ScrollY, std::max(b->Width, 4),
                    std::max(b->Height, 4));
  if (geometry() != place) setGeometry(place);
  const QString caption = QString::fromStdString(b->Caption);
  if (text() != caption) setText(caption);
  const bool picture = b->GlyphInd == kFacePicture && b->HasGlyph && !b->GlyphFileName.empty();
  const bool standard = !picture && b->HasGlyph && b->GlyphInd == kFaceIcon;
  // The face is summed up in one string so that a single comparison tells whether the icon or
  // picture must be rebuilt. A Tag going from 1 to 2 changes the string, while a button that only
  // moved keeps it and stops at the return below. For a picture the string holds the file name,
  // not the file's contents.
  const std::string face = picture ? "picture " + b->GlyphFileName
                           : standard ? "icon " + std::to_string(static_cast<int>(b->ButtonType)) + " " +
                                            std::to_string(b->Tag) + " " + std::to_string(b->LinkBitmapNo)
                                      : std::string("none");
  if (face == face_) return;
  face_ = face;
  if (picture) {
    if (pictureFile_ != b->GlyphFileName) {
      pictureFile_ = b->GlyphFileName;
      DiagramButtonRec probe = *b;
      std::string path;
      picture_ = AssignGlyph(probe, ButtonMetrics(), &path) ? QPixmap(QString::fromStdString(path)) : QPixmap();
    }
    // The picture is drawn by paintEvent from picture_, so the base class must have no icon of its
    // own to show.
    setIcon(QIcon());
  } else {
    // Forgetting the file name makes a later return to the same picture load it again, since the
    // pixmap is dropped here too.
    pictureFile_.clear();
    picture_ = QPixmap();
    setIcon(standard ? StandardButtonIcon(*b) : QIcon());
  }
  update();
}

// Picks the face in the same order as PaintDiagramButton, but leaves the icon and caption to Qt.
// The selection frame comes last so that it lies over whichever face was drawn.
void DiagramPushButton::paintEvent(QPaintEvent* e) {
  const DiagramButtonRec* b = Rec();
  if (b == nullptr) return;
  const bool edit = EditMode(form_);
  if (b->GlyphInd == kFaceTransparent) {
    // A transparent button is a hot area over the drawing: only edit mode
    // shows where it lies.
    if (edit) {
      QPainter p(this);
      p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
      p.drawRect(rect().adjusted(0, 0, -1, -1));
      p.drawText(rect(), Qt::AlignCenter, text());
    }
  } else if (const QImage face = b->ButtonType == TButtonType::MovieBButton && b->GlyphInd != kFaceIcon
                                      ? DiagramMovieFace(b->LinkButtonFileName)
                                      : QImage();
             !face.isNull()) {
    // A film's face: the frame taken last, over the whole button.
    QPainter p(this);
    p.drawImage(rect(), face);
  } else if (!picture_.isNull()) {
    QStylePainter sp(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // With text and icon removed, the style draws only the bevel, so the button still shows its
    // pressed and raised states around the picture.
    opt.text.clear();
    opt.icon = QIcon();
    sp.drawControl(QStyle::CE_PushButtonBevel, opt);
    // The picture fills the button (stretched when its size differs).
    sp.drawPixmap(rect().adjusted(2, 2, -2, -2), picture_);
  } else {
    QPushButton::paintEvent(e);
  }
  if (edit && b->Selected) {
    QPainter p(this);
    // Green marks a selected button that belongs to a group, red one that stands alone.
    p.setPen(QPen(b->inGroup >= 0 ? Qt::green : Qt::red, 1, Qt::DotLine));
    p.drawRect(rect().adjusted(2, 2, -3, -3));
  }
}

// In run mode a movie button starts on the left press, while the other kinds go through
// QPushButton and act on release. In edit mode a right press opens the properties and a left press
// is handed to the window.
void DiagramPushButton::mousePressEvent(QMouseEvent* e) {
  DiagramButtonRec* b = Rec();
  if (b == nullptr) return;
  if (!EditMode(form_)) {
    if (b->ButtonType != TButtonType::MovieBButton) {
      QPushButton::mousePressEvent(e);
    } else if (e->button() == Qt::LeftButton) {
      // A movie acts on the press; a message it may show comes after it.
      const int index = index_;
      // The timer captures the index rather than the widget, because a sync may delete the widget
      // before the timer fires.
      QTimer::singleShot(0, [index] { Movies().Click(TheDiagram(), index); });
    }
    return;
  }
  // This comes before the test of which mouse button was pressed, so the movie code hears of a
  // right press before the dialog opens.
  if (b->ButtonType == TButtonType::MovieBButton) Movies().EditPress(TheDiagram(), index_);
  if (e->button() == Qt::RightButton) {
    EditDiagramButton(form_, index_);
    return;
  }
  if (e->button() != Qt::LeftButton) return;
  // The window's editor selects and drags the button as one of the
  // Diagram's items: with its group, and carrying the rest of the selection.
  ForwardToForm(e);
}

// Rebuilds the event in the form's coordinates: a press at (5, 6) on a button placed at (40, 30)
// arrives as (45, 36). The global position, buttons, modifiers and timestamp are kept so that the
// form can handle it like a press of its own. sendEvent delivers at once, so the event can live on
// the stack.
void DiagramPushButton::ForwardToForm(QMouseEvent* e) {
  QMouseEvent fwd(e->type(), QPointF(mapTo(form_, e->position().toPoint())), e->globalPosition(), e->button(),
                  e->buttons(), e->modifiers());
  fwd.setTimestamp(e->timestamp());
  QCoreApplication::sendEvent(form_, &fwd);
}

void DiagramPushButton::mouseMoveEvent(QMouseEvent* e) {
  if (Rec() == nullptr) return;
  if (!EditMode(form_)) {
    QPushButton::mouseMoveEvent(e);
    return;
  }
  // Qt keeps sending moves to the widget that took the press, even outside its rectangle, so the
  // form can follow a whole drag through here. Moves without the left button are dropped.
  if (e->buttons() & Qt::LeftButton) ForwardToForm(e);
}

void DiagramPushButton::mouseReleaseEvent(QMouseEvent* e) {
  DiagramButtonRec* b = Rec();
  if (b == nullptr) return;
  if (EditMode(form_)) {
    if (e->button() == Qt::LeftButton) ForwardToForm(e);
    return;
  }
  // Letting go outside the button cancels the action, as with an ordinary push button.
  const bool inside = rect().contains(e->position().toPoint());
  QPushButton::mouseReleaseEvent(e);
  if (e->button() != Qt::LeftButton || !inside) return;
  // The action may open another document, which replaces the buttons: it
  // runs after this handler has returned.
  const int index = index_;
  QTimer::singleShot(0, [index] {
    // The order matters: the action may change or replace the button list, the sync then fits the
    // widgets of all windows to it, and only then are the windows redrawn.
    ButtonAction(TheDiagram(), index, DiagramButtons());
    SyncAllDiagramButtons();
    RedrawDiagramWindows();
  });
}

void DiagramPushButton::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!EditMode(form_)) {
    // Qt's default handler passes a double click on to mousePressEvent, so in run mode the second
    // press of a quick pair counts like the first.
    QPushButton::mouseDoubleClickEvent(e);
    return;
  }
  EditDiagramButton(form_, index_);
}

// ---- Windows --------------------------------------------------------------------------

DiagramViewport FormViewport(const TDiagramForm* form) {
  DiagramViewport v;
  if (form != nullptr) {
    v.ClientWidth = form->width();
    v.ClientHeight = form->height();
    v.ScrollX = form->ScrollOffset().x();
    v.ScrollY = form->ScrollOffset().y();
  }
  return v;
}

// Searches direct children only and returns null when no widget stands for the index. Widgets
// awaiting deletion carry index -1 and so do not match a real button.
DiagramPushButton* DiagramButtonWidget(TDiagramForm* form, int index) {
  if (form == nullptr) return nullptr;
  for (DiagramPushButton* w : form->findChildren<DiagramPushButton*>(Qt::FindDirectChildrenOnly))
    if (w->Index() == index) return w;
  return nullptr;
}

// Works in two passes: the first keeps one widget for each index that still belongs to this window
// and retires the others, the second updates the kept widgets and creates the lacking ones.
// Matching is by index, not identity: if record 1 leaves a window's list of four, widgets 1 and 2
// take over the records that moved down and widget 3 is retired.
void SyncDiagramButtons(TDiagramForm* form) {
  if (form == nullptr) return;
  DiagramModel& m = TheDiagram();
  const bool edit = EditMode(form);
  std::map<int, DiagramPushButton*> existing;
  for (DiagramPushButton* w : form->findChildren<DiagramPushButton*>(Qt::FindDirectChildrenOnly)) {
    const int i = w->Index();
    // A widget is kept only if its index is in range, its record is in this window and no earlier
    // child already took that index.
    const bool belongs = i >= 0 && i < static_cast<int>(m.ButtonList.size()) &&
                         m.ButtonList[static_cast<size_t>(i)].WindowNo == form->DiagramWindowNo() &&
                         existing.count(i) == 0;
    if (!belongs) {
      w->hide();
      // Deletion is deferred because the widget may still have events under way. Hiding it takes
      // it off the screen at once, and index -1 makes Rec() return null, so its handlers do
      // nothing in the meantime.
      w->deleteLater();
      w->SetIndex(-1);
      continue;
    }
    existing[i] = w;
  }
  for (int i = 0; i < static_cast<int>(m.ButtonList.size()); ++i) {
    const DiagramButtonRec& b = m.ButtonList[static_cast<size_t>(i)];
    if (b.WindowNo != form->DiagramWindowNo()) continue;
    // A new widget is a child of the form, which owns and eventually deletes it.
    DiagramPushButton* w = existing.count(i) ? existing[i] : new DiagramPushButton(form, i);
    w->UpdateFromModel();
    w->setVisible(DiagramButtonShown(m, b, edit));
    // The main window's Save Inputs button saves the inputs of a calculation,
    // Load Inputs fills inputs: in run mode each needs inputs to act on.
    const bool save = b.ButtonType == TButtonType::SaveBButton, load = b.ButtonType == TButtonType::LoadBButton;
    // With inputs but no solution, for example, Load Inputs is enabled and Save Inputs is grey.
    // Edit mode enables both so that they still receive the presses that select and drag them.
    if (form->DiagramWindowNo() == 0 && (save || load))
      w->setEnabled(edit || (m.HasInput() && (load || SolutionAvailable())));
  }
}

void SyncAllDiagramButtons() {
  // The main form may be null, in which case SyncDiagramButtons returns at once; hot areas without
  // an open window are skipped below.
  SyncDiagramButtons(MainDiagramForm());
  for (const HotAreaWindow& w : TheDiagram().HotAreaWindows)
    if (THotAreaForm* f = HotAreaForm(w.DiagramWindowNo)) SyncDiagramButtons(f);
}

// ---- Tools -----------------------------------------------------------------------------

int RunDiagramButtonTool(TDiagramForm* form, DiagramButtonTool tool) {
  if (form == nullptr) return -1;
  DiagramModel& m = TheDiagram();
  const int windowNo = form->DiagramWindowNo();
  const DiagramViewport view = FormViewport(form);
  const ButtonFaceMetrics& metrics = ButtonMetrics();
  DiagramButtonDialogs& dialogs = ButtonDialogs();
  // Clears the selection in the whole model, not only in this window, before the tool runs.
  for (DiagramButtonRec& b : m.ButtonList) b.Selected = false;
  int made = -1;
  switch (tool) {
    case DiagramButtonTool::Calculate: made = CalcButtonTool(m, windowNo, view, metrics, dialogs); break;
    case DiagramButtonTool::Plot:
      made = PlotButtonTool(m, windowNo, metrics, dialogs, DiagramButtons());
      // A new embedded plot is drawn from its plot at once.
      if (made < 0) RenewDiagramPlotPictures();
      break;
    case DiagramButtonTool::Save:
      made = LoadSaveButtonTool(m, windowNo, TButtonType::SaveBButton, view, metrics, dialogs);
      break;
    case DiagramButtonTool::Load:
      made = LoadSaveButtonTool(m, windowNo, TButtonType::LoadBButton, view, metrics, dialogs);
      break;
    case DiagramButtonTool::Help: made = HelpButtonTool(m, windowNo, view, metrics, dialogs); break;
    case DiagramButtonTool::Link: made = LinkButtonTool(m, windowNo, metrics, dialogs); break;
    case DiagramButtonTool::Print:
      // The subscript creates a default state the first time a window uses the print tool and
      // finds the same one again on later uses.
      made = PrintButtonTool(m, windowNo, view, metrics, PrintStates()[windowNo]);
      break;
    case DiagramButtonTool::Movie: made = MovieButtonTool(m, windowNo, dialogs); break;
  }
  SyncDiagramButtons(form);
  form->update();
  return made;
}

// Runs the properties dialog for one record after clearing every selection. The form is held
// through a QPointer because it may be gone when the timer fires; the redraw of the windows
// happens either way.
void EditDiagramButton(TDiagramForm* form, int index) {
  if (form == nullptr) return;
  for (DiagramButtonRec& b : TheDiagram().ButtonList) b.Selected = false;
  EditButtonProperties(TheDiagram(), index, FormViewport(form), ButtonMetrics(), ButtonDialogs(), DiagramButtons());
  // The dialog may have deleted the button: the widgets follow the model
  // once this handler has returned.
  QPointer<TDiagramForm> guard(form);
  QTimer::singleShot(0, [guard] {
    if (guard) SyncDiagramButtons(guard);
    RedrawDiagramWindows();
  });
}

void AddDiagramButtonTools(QWidget* bar, TDiagramForm* form) {
  struct Tool {
    DiagramButtonTool tool;
    const char* hint;
    int icon, variant;
  };
  static const Tool kTools[] = {
      {DiagramButtonTool::Calculate, "Add Calculate Button", 0, 0},
      {DiagramButtonTool::Plot, "Add plot access button", 1, 0},
      {DiagramButtonTool::Save, "Add Save Inputs Button", 4, 0},
      {DiagramButtonTool::Load, "Add Load Inputs Button", 5, 0},
      {DiagramButtonTool::Help, "Add Help button", 3, 0},
      {DiagramButtonTool::Link, "Add file link button", 6, 2},
      {DiagramButtonTool::Print, "Add Print Button", 2, 0},
      {DiagramButtonTool::Movie, "Play audio-visual file", 7, 0},
  };
  QPointer<TDiagramForm> guard(form);
  for (const Tool& t : kTools) {
    auto* b = new QToolButton(bar);
    b->setIcon(DrawnIcon(t.icon, t.variant));
    SetTextToolTip(b, t.hint);
    b->setAutoRaise(true);
    const DiagramButtonTool tool = t.tool;
    // The tool button is the connection's context, so the connection ends with it, while the guard
    // covers a form that is destroyed before the bar.
    QObject::connect(b, &QToolButton::clicked, b, [guard, tool] {
      if (guard) RunDiagramButtonTool(guard, tool);
    });
    if (auto* grid = qobject_cast<QGridLayout*>(bar->layout())) {
      // Two tools a row, after those already there.
      b->setFixedSize(26, 22);
      // The item count gives the next cell: with 4 items present the new tool goes to row 2,
      // column 0, and with 5 to row 2, column 1. This relies on the earlier items filling the two
      // columns one cell each, without gaps.
      const int n = grid->count();
      grid->addWidget(b, n / 2, n % 2);
    } else if (bar->layout() != nullptr) {
      bar->layout()->addWidget(b);
    }
  }
}

// ---- The dialogs of the program ------------------------------------------------------

namespace {

// The view of a button kind's dialog model, shown modally: answers the
// view's result.
int ShowButtonDialog(TButtonType t, ButtonDialogModel& model) {
  QWidget* parent = QApplication::activeWindow();
  std::unique_ptr<TDiagButtonDlg> d;
  // The casts are unchecked, so the model must be the one made for this type. Calculate and movie
  // buttons have no view here and would be answered as cancelled; EditButton sends them to their
  // own dialogs first.
  switch (t) {
    case TButtonType::PlotBButton:
      d = std::make_unique<TDiagPlotButtonDlg>(static_cast<PlotButtonDialogModel&>(model), parent);
      break;
    case TButtonType::HelpBButton:
      d = std::make_unique<THelpButtonInfoDlg>(static_cast<HelpButtonDialogModel&>(model), parent);
      break;
    case TButtonType::PrintBButton:
      d = std::make_unique<TPrintButtonDlg>(static_cast<PrintButtonDialogModel&>(model), parent);
      break;
    case TButtonType::LinkBButton:
      d = std::make_unique<TDiagLinkButtonDlg>(static_cast<LinkButtonDialogModel&>(model), parent);
      break;
    case TButtonType::SaveBButton:
    case TButtonType::LoadBButton:
      d = std::make_unique<TLoadSaveButtonInfoDlg>(static_cast<LoadSaveButtonDialogModel&>(model), parent);
      break;
    default: return kButtonDialogCancel;
  }
  d->exec();
  // The answer is the view's own Result(), not the value of exec(), and it is read before the
  // dialog is destroyed on return.
  return d->Result();
}

// Supplies the Qt dialogs behind the toolkit-neutral interface that the button tools call.
// Calculate and movie buttons have complete dialogs of their own; for the other kinds
// EditButtonThroughModel is given a callback that shows the matching view of the dialog model.
class QtDiagramButtonDialogs : public DiagramButtonDialogs {
 public:
  int EditButton(TButtonType t, ButtonDialogFields& f) override {
    switch (t) {
      case TButtonType::CalcBButton: return ExecCalcButtonDialog(QApplication::activeWindow(), f);
      case TButtonType::MovieBButton: return ExecMovieButtonPropertiesDialog(QApplication::activeWindow(), f);
      default:
        return EditButtonThroughModel(TheDiagram(), t, f,
                                      [t](ButtonDialogModel& model) { return ShowButtonDialog(t, model); });
    }
  }
  void EditGroup(int objectIndex) override { RunGroupDialog(QApplication::activeWindow(), objectIndex); }
  int SelectCalcType() override {
    TextMessageBox box(QMessageBox::NoIcon, "Select Type", "Add a Calculate button or the animation control bar?",
                       QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* calc = box.addButton("Calculation Button", QMessageBox::AcceptRole);
    QPushButton* bar = box.addButton("Animation Control Bar", QMessageBox::YesRole);
    // Escape or closing the box counts as Cancel, so any result other than the two named buttons
    // ends in kModalCancel.
    box.setEscapeButton(box.addButton(QMessageBox::Cancel));
    box.setDefaultButton(calc);  // OK makes a Calculate button
    box.exec();
    if (box.clickedButton() == calc) return kModalOk;
    if (box.clickedButton() == bar) return kModalYes;
    return kModalCancel;
  }
};

}  // namespace

void InstallQtDiagramButtonDialogs() {
  // Only the address is handed over, so the object has to outlive its installation; being static,
  // it lasts until the program exits, and a repeated call installs the same one.
  static QtDiagramButtonDialogs dialogs;  // the program's one set of dialogs
  InstallDiagramButtonDialogs(&dialogs);
  InstallQtMoviePlayer();
}

}  // namespace zor
