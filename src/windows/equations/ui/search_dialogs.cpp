/*
 * Two modal dialogs form the surface of the search models behind SearchDialogs(), one for finding
 * and one for replacing. Each show loads the widgets from the model's Open(), and a search or
 * replace click reads the widgets back and hands their values to the model inside RunCommand.
 * These handlers do not close the dialog themselves; they refresh the Cancel caption from the
 * model and activate the window again. One instance of each dialog is kept in a file-level
 * pointer, made on first request and deleted by ReleaseSearchDialogs.
 */
#include "windows/equations/ui/search_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/command_runner.h"
#include "core/ui/plain_text.h"
#include "windows/equations/find_replace.h"

namespace zor {

namespace {

// QPointer turns null by itself when the dialog is destroyed, for instance along with its parent,
// so the accessors below then build a new dialog instead of returning a dangling one.
QPointer<TFindDialog> g_find;
QPointer<TReplaceDialog> g_replace;

// Gives both buttons back through the reference parameters. As children of one group box they
// exclude each other, so the handlers need to read only CursorPosRB.
QGroupBox* StartAtGroup(QWidget* parent, QRadioButton*& cursor, QRadioButton*& top) {
  auto* g = new QGroupBox("Start at", parent);
  cursor = new QRadioButton("Cursor position", g);
  top = new QRadioButton("Top of file", g);
  auto* v = new QVBoxLayout(g);
  v->addWidget(cursor);
  v->addWidget(top);
  return g;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ------------------------------------------------------------------- Find

TFindDialog::TFindDialog(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Find");
  setModal(true);
  FindWhatLabel = new TextLabel("Fi&nd what:", this);
  FindWhat = new QLineEdit(this);
  // The limit also cuts text set from code, so a longer text from the model is shortened when
  // showEvent fills the field.
  FindWhat->setMaxLength(static_cast<int>(kMaxFindText));
  FindWhatLabel->setBuddy(FindWhat);
  WholeWord = new QCheckBox("Match &whole word only", this);
  MatchCase = new QCheckBox("Match &case", this);
  GroupBox1 = StartAtGroup(this, CursorPosRB, TopRB);
  FindNext = new QPushButton("&Find Next", this);
  FindNext->setDefault(true);
  Cancel = new QPushButton("Cancel", this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(FindWhatLabel, 0, 0);
  grid->addWidget(FindWhat, 0, 1);
  auto* checks = new QVBoxLayout();
  checks->addWidget(WholeWord);
  checks->addWidget(MatchCase);
  checks->addStretch(1);
  grid->addLayout(checks, 1, 0);
  grid->addWidget(GroupBox1, 1, 1);
  auto* buttons = new QVBoxLayout();
  buttons->addWidget(FindNext);
  buttons->addWidget(Cancel);
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 2, 2, 1);
  grid->setColumnMinimumWidth(1, 220);

  connect(FindNext, &QPushButton::clicked, this, &TFindDialog::FindNextClick);
  connect(FindWhat, &QLineEdit::returnPressed, this, &TFindDialog::FindNextClick);
  // The clicked signal does not come from setChecked, so showEvent can select the top button
  // without calling TopClicked.
  connect(TopRB, &QRadioButton::clicked, this, [] { SearchDialogs().find.TopClicked(); });
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFindDialog::showEvent(QShowEvent* e) {
  const SearchDialogView v = SearchDialogs().find.Open();
  FindWhatLabel->setText(Q(v.Label));
  FindWhat->setText(Q(v.Text));
  FindWhat->selectAll();
  WholeWord->setChecked(v.WholeWord);
  MatchCase->setChecked(v.MatchCase);
  (v.CursorPosition ? CursorPosRB : TopRB)->setChecked(true);
  WholeWord->setVisible(v.WholeWordVisible);
  MatchCase->setVisible(v.MatchCaseVisible);
  GroupBox1->setVisible(v.StartAtVisible);
  Cancel->setText(Q(SearchDialogs().find.CancelCaption));
  TDlgForm::showEvent(e);
  FindWhat->setFocus();
}

void TFindDialog::FindNextClick() {
  const std::string text = FindWhat->text().toStdString();
  // A hidden option counts as off whatever its check mark says: WholeWord checked but hidden gives
  // whole = false. isVisible is also false while the dialog itself is not shown.
  const bool whole = WholeWord->isVisible() && WholeWord->isChecked();
  const bool match = MatchCase->isVisible() && MatchCase->isChecked();
  const bool cursor = CursorPosRB->isChecked();
  // The lambda captures locals by reference and the caption is read right after it, so both rely
  // on RunCommand finishing the command before it returns.
  RunCommand("Find", [&] { SearchDialogs().find.FindNext(text, whole, match, cursor); });
  Cancel->setText(Q(SearchDialogs().find.CancelCaption));
  // The dialog keeps the focus for the next click.
  activateWindow();
}

// ---------------------------------------------------------------- Replace

TReplaceDialog::TReplaceDialog(QWidget* parent) : TDlgForm(parent) {
  setWindowTitle("Replace");
  setModal(true);
  auto* label1 = new TextLabel("Fi&nd what:", this);
  auto* label2 = new TextLabel("Re&place with:", this);
  FindWhat = new QLineEdit(this);
  // Only the search text is capped at kMaxFindText; ReplaceWith keeps the default limit of
  // QLineEdit.
  FindWhat->setMaxLength(static_cast<int>(kMaxFindText));
  ReplaceWith = new QLineEdit(this);
  label1->setBuddy(FindWhat);
  label2->setBuddy(ReplaceWith);
  WholeWord = new QCheckBox("Match &whole word only", this);
  MatchCase = new QCheckBox("Match &case", this);
  GroupBox1 = StartAtGroup(this, CursorPosRB, TopRB);
  FindNext = new QPushButton("Find Next", this);
  FindNext->setDefault(true);
  Replace = new QPushButton("&Replace", this);
  ReplaceAll = new QPushButton("Replace &All", this);
  Cancel = new QPushButton("Cancel", this);

  auto* grid = new QGridLayout(this);
  grid->addWidget(label1, 0, 0);
  grid->addWidget(FindWhat, 0, 1);
  grid->addWidget(label2, 1, 0);
  grid->addWidget(ReplaceWith, 1, 1);
  auto* checks = new QVBoxLayout();
  checks->addWidget(WholeWord);
  checks->addWidget(MatchCase);
  checks->addStretch(1);
  grid->addLayout(checks, 2, 0);
  grid->addWidget(GroupBox1, 2, 1);
  auto* buttons = new QVBoxLayout();
  for (QPushButton* b : {FindNext, Replace, ReplaceAll, Cancel}) buttons->addWidget(b);
  buttons->addStretch(1);
  grid->addLayout(buttons, 0, 2, 3, 1);
  grid->setColumnMinimumWidth(1, 220);

  connect(FindNext, &QPushButton::clicked, this, &TReplaceDialog::FindNextClick);
  connect(FindWhat, &QLineEdit::returnPressed, this, &TReplaceDialog::FindNextClick);
  connect(Replace, &QPushButton::clicked, this, &TReplaceDialog::ReplaceClick);
  connect(ReplaceAll, &QPushButton::clicked, this, &TReplaceDialog::ReplaceAllClick);
  connect(TopRB, &QRadioButton::clicked, this, [] { SearchDialogs().replace.TopClicked(); });
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TReplaceDialog::showEvent(QShowEvent* e) {
  // Unlike in the Find dialog, the view's label and visibility flags are not applied here, so the
  // options stay in place and the click handlers read them without an isVisible test.
  const SearchDialogView v = SearchDialogs().replace.Open();
  FindWhat->setText(Q(v.Text));
  FindWhat->selectAll();
  ReplaceWith->setText(Q(SearchDialogs().replace.ReplaceText));
  WholeWord->setChecked(v.WholeWord);
  MatchCase->setChecked(v.MatchCase);
  (v.CursorPosition ? CursorPosRB : TopRB)->setChecked(true);
  Cancel->setText(Q(SearchDialogs().replace.CancelCaption));
  TDlgForm::showEvent(e);
  FindWhat->setFocus();
}

void TReplaceDialog::FindNextClick() {
  const std::string f = FindWhat->text().toStdString(), r = ReplaceWith->text().toStdString();
  const bool w = WholeWord->isChecked(), m = MatchCase->isChecked(), c = CursorPosRB->isChecked();
  RunCommand("Find", [&] { SearchDialogs().replace.FindNext(f, r, w, m, c); });
  Cancel->setText(Q(SearchDialogs().replace.CancelCaption));
  activateWindow();
}

void TReplaceDialog::ReplaceClick() {
  const std::string f = FindWhat->text().toStdString(), r = ReplaceWith->text().toStdString();
  const bool w = WholeWord->isChecked(), m = MatchCase->isChecked(), c = CursorPosRB->isChecked();
  // The model gets both fields and all options anew on each click, so edits made between two
  // clicks count from the next one.
  RunCommand("Replace", [&] { SearchDialogs().replace.Replace(f, r, w, m, c); });
  Cancel->setText(Q(SearchDialogs().replace.CancelCaption));
  activateWindow();
}

void TReplaceDialog::ReplaceAllClick() {
  const std::string f = FindWhat->text().toStdString(), r = ReplaceWith->text().toStdString();
  const bool w = WholeWord->isChecked(), m = MatchCase->isChecked(), c = CursorPosRB->isChecked();
  RunCommand("ReplaceAll", [&] { SearchDialogs().replace.ReplaceAll(f, r, w, m, c); });
  Cancel->setText(Q(SearchDialogs().replace.CancelCaption));
  activateWindow();
}

// The parent matters only when a dialog is built; while one exists, a call with another parent
// returns it under its old one.
TFindDialog* FindDialog(QWidget* parent) {
  if (g_find.isNull()) g_find = new TFindDialog(parent);
  return g_find.data();
}

TReplaceDialog* ReplaceDialog(QWidget* parent) {
  if (g_replace.isNull()) g_replace = new TReplaceDialog(parent);
  return g_replace.data();
}

// Deleting a null pointer does nothing and deletion nulls the QPointers, so this may run with no
// dialog built or twice in a row. Pointers handed out earlier are invalid afterwards.
void ReleaseSearchDialogs() {
  delete g_find.data();
  delete g_replace.data();
}

}  // namespace zor
