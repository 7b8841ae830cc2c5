#include "diagram/ui/diagram_rich_items.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <map>

#include "core/document_state.h"
#include "diagram/diagram_model.h"
#include "diagram/modes.h"
#include "diagram/rich_items.h"
#include "diagram/ui/diagram_form.h"
#include "diagram/ui/diagram_item_dialogs.h"
#include "diagram/ui/rich_text_menu.h"
#include "documents/rich_text.h"
#include "documents/ui/rich_text_qt.h"
#include "plots/model/plot_records.h"

namespace zor {
namespace {

// The edit leaves a margin of its rectangle free, where the window's handles
// and frame are pressed to move or size the object, and keeps the text at
// the painter's inset (5 pixels), where it prints.
constexpr int kTextInset = 5;
constexpr int kEditModeMargin = 4;
constexpr int kDocumentMargin = kTextInset - kEditModeMargin;

bool IsRichText(const DiagramObject& o) { return o.Rec.ObjectType == static_cast<uint8_t>(PlotObjectKind::RichText); }

std::string Bytes(const DiagramObject& o) { return std::string(o.RichText.begin(), o.RichText.end()); }

DiagramObject* ObjectAt(int index) {
  DiagramModel& m = TheDiagram();
  if (index < 0 || index >= static_cast<int>(m.ObjectList.size())) return nullptr;
  DiagramObject& o = m.ObjectList[static_cast<size_t>(index)];
  return IsRichText(o) ? &o : nullptr;
}

// "Insert Variable": the kind of marker (1 value … 5 name) and the name.
bool AskMarker(QWidget* parent, int& type, std::string& name) {
  QDialog d(parent);
  d.setWindowTitle("Insert Variable");
  auto* form = new QFormLayout(&d);
  auto* kind = new QComboBox(&d);
  kind->addItems({"1: value", "2: value and units", "3: name = value and units", "4: units", "5: name"});
  kind->setCurrentIndex(2);
  auto* edit = new QLineEdit(&d);
  form->addRow("Insert", kind);
  form->addRow("Variable", edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  if (d.exec() != QDialog::Accepted || edit->text().trimmed().isEmpty()) return false;
  type = kind->currentIndex() + 1;
  name = edit->text().trimmed().toStdString();
  return true;
}

}  // namespace

DiagramRichEdit::DiagramRichEdit(TDiagramForm* form, int object)
    : QTextEdit(form), form_(form), object_(object), menu_(new RichTextMenu(this, this)) {
  setObjectName("DiagramRichText");
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  document()->setDocumentMargin(kDocumentMargin);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  menu_->properties = [this] { RunDiagramObjectDialog(form_, form_->DiagramWindowNo(), object_); };
  menu_->askVariable = [this](int& type, std::string& name) { return AskMarker(this, type, name); };
  connect(this, &QTextEdit::textChanged, this, [this] {
    if (!loading_ && edit_) Store();
  });
}

void DiagramRichEdit::Show(bool editMode) {
  const DiagramObject* o = ObjectAt(object_);
  if (o == nullptr) return;
  const bool modeChanged = editMode != edit_;
  edit_ = editMode;
  if (modeChanged) {
    setReadOnly(!editMode);
    setTextInteractionFlags(editMode ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
  }
  // In run mode the window's painter draws the block with its values, as
  // printing and pictures do; the edit is hidden and keeps nothing.
  if (!editMode) {
    shown_.clear();
    return;
  }
  const std::string key = "E" + Bytes(*o);
  if (key == shown_) return;
  shown_ = key;
  loading_ = true;
  RichTextToDocument(ShownRichText(*o, true, MainBlockMarkerLookup()), *document());
  document()->setDocumentMargin(kDocumentMargin);
  document()->setModified(false);
  loading_ = false;
}

void DiagramRichEdit::Store() {
  DiagramObject* o = ObjectAt(object_);
  if (o == nullptr || !edit_) return;
  RichText text;
  std::string reason;
  const std::string before = Bytes(*o);
  if (!before.empty() && !ReadRichText(before, text, reason)) text = RichText{};
  text.paragraphs = RichTextFromDocument(*document());
  MarkRichTextEdited(text);
  const std::string after = WriteRichText(text);
  if (after == before) return;
  o->RichText.assign(after.begin(), after.end());
  shown_ = "E" + after;
  MarkDocumentChanged();
}

void DiagramRichEdit::contextMenuEvent(QContextMenuEvent* e) {
  if (!edit_) {
    QTextEdit::contextMenuEvent(e);
    return;
  }
  DiagramModel& m = TheDiagram();
  for (DiagramObject& o : m.ObjectList) o.Rec.Selected = false;
  if (DiagramObject* o = ObjectAt(object_)) o->Rec.Selected = true;
  form_->update();
  menu_->Popup(e->globalPos());
}

void DiagramRichEdit::mousePressEvent(QMouseEvent* e) {
  QTextEdit::mousePressEvent(e);
  // The text edit passes on presses other than the left one; a right press
  // then reached the Diagram window, which opened its own item menu beside
  // the one the context-menu event opens here. The press stops here.
  if (edit_ && e->button() == Qt::RightButton) {
    e->accept();
    return;
  }
  if (!edit_ || e->button() != Qt::LeftButton) return;
  DiagramObject* o = ObjectAt(object_);
  if (o == nullptr || o->Rec.Selected) return;
  // The press places the caret and selects the item it belongs to.
  for (DiagramObject& other : TheDiagram().ObjectList) other.Rec.Selected = false;
  o->Rec.Selected = true;
  form_->update();
}

DiagramRichEdit* RichTextItemEdit(TDiagramForm* form, int object) {
  if (form == nullptr) return nullptr;
  for (DiagramRichEdit* e : form->findChildren<DiagramRichEdit*>(Qt::FindDirectChildrenOnly))
    if (e->Object() == object) return e;
  return nullptr;
}

void SyncRichTextItems(TDiagramForm* form) {
  if (form == nullptr) return;
  DiagramModel& m = TheDiagram();
  const int win = form->DiagramWindowNo();
  const bool edit = DiagramWindowEditMode(m, win);
  std::map<int, DiagramRichEdit*> existing;
  for (DiagramRichEdit* e : form->findChildren<DiagramRichEdit*>(Qt::FindDirectChildrenOnly)) {
    const DiagramObject* o = ObjectAt(e->Object());
    if (o == nullptr || o->Rec.WindowNo != win || existing.count(e->Object()) != 0) {
      e->hide();
      e->SetObject(-1);
      e->deleteLater();
      continue;
    }
    existing[e->Object()] = e;
  }
  const QPoint scroll = form->ScrollOffset();
  for (int i = 0; i < static_cast<int>(m.ObjectList.size()); ++i) {
    const DiagramObject& o = m.ObjectList[static_cast<size_t>(i)];
    if (!IsRichText(o) || o.Rec.WindowNo != win) continue;
    DiagramRichEdit* e = existing.count(i) != 0 ? existing[i] : new DiagramRichEdit(form, i);
    const SmallRect& r = o.Rec.theRect;
    QRect place = QRect(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                        QPoint(std::max(r.Left, r.Right) - 1, std::max(r.Top, r.Bottom) - 1))
                      .translated(-scroll);
    place.adjust(kEditModeMargin, kEditModeMargin, -kEditModeMargin, -kEditModeMargin);
    if (e->geometry() != place) e->setGeometry(place);
    e->Show(edit);
    // Run mode draws the block with the window's painter alone.
    e->setVisible(edit && place.width() > 0 && place.height() > 0);
  }
}

void SwitchRichTextItems(TDiagramForm* form, bool toEdit) {
  if (form == nullptr) return;
  for (DiagramRichEdit* e : form->findChildren<DiagramRichEdit*>(Qt::FindDirectChildrenOnly)) {
    // The text edited so far stays in its object before it is shown processed.
    if (!toEdit && e->EditMode()) e->Store();
    e->Show(toEdit);
  }
  SyncRichTextItems(form);
}

}  // namespace zor
