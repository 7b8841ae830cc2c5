// Textbook problems: a textbook index file (.TXB) turns a collection of
// prepared documents into a menu of the main window and a problem list per
// menu item.
//
// The index file, one item a line (lines cut to 255 characters):
//   1 the menu's caption; 2 the format number (1); 3-5 the three heading
//   lines of the problem list; 6 not used; from 7 on:
//   ">Caption" a chapter item, ">>Caption" a section under the last chapter,
//   "Caption|document|help|unused|" a problem (help and the fourth field
//   optional; document "-": no document, OK shows the help),
//   a line holding "@@@@@": the next three lines are new headings for the
//   lists that follow (one further line skipped), ";" a comment.
// Menu items are numbered from 1 in file order, chapters and sections
// together; item n lists the problems after the n-th menu line.
//
// How to use it:
//   TextbookMenu menu;
//   if (ReadTextbookMenu(path, menu)) ...build the menu...    // else message 394 shown
//   TextbookProblemList list = ReadTextbookProblems(path, item.Number);
#pragma once
#include <array>
#include <string>
#include <vector>

namespace zor {

struct TextbookMenuItem {
  int Number = 0;       // 1-based, chapters and sections together
  std::string Caption;
  int Chapter = -1;     // a section: index in Items of its chapter; -1 a chapter
  bool HasSections = false;  // a chapter with sections does nothing itself
};
struct TextbookMenu {
  std::string Caption;
  std::vector<TextbookMenuItem> Items;
};
// Reads the menu of an index file. false with the message shown (394 for a
// format number other than 1, 374 for a file that cannot be read).
bool ReadTextbookMenu(const std::string& path, TextbookMenu& menu);

struct TextbookProblem {
  std::string Caption, Document, Unused, Help;
};
struct TextbookProblemList {
  std::array<std::string, 3> Headings;
  std::vector<TextbookProblem> Problems;
};
// The problems of menu item itemNo; a line without the required "|" ends
// the list with message 421 (the index file's path) shown.
TextbookProblemList ReadTextbookProblems(const std::string& path, int itemNo);

// The problem dialog's state over a list (the Qt dialog shows it).
class TextbookProblemDialogModel {
 public:
  TextbookProblemDialogModel(std::string indexPath, int itemNo);
  const TextbookProblemList& List() const { return list_; }
  // A heading that begins with "HTTP" (any case) is a link.
  static bool IsLink(const std::string& heading);
  void Select(int index);
  int Selected() const { return selected_; }
  bool OkEnabled() const { return selected_ >= 0; }
  bool HelpVisible() const { return !helpFile_.empty(); }
  const std::string& HelpFile() const { return helpFile_; }
  const TextbookProblem* Chosen() const;

 private:
  std::string indexPath_;
  TextbookProblemList list_;
  int selected_ = -1;
  std::string helpFile_;
};

// Paths of an entry: a document beginning with "..\" lies in the data folder
// (the user folder); one that is not absolute lies beside the index file.
std::string TextbookDocumentPath(const std::string& indexPath, const std::string& document);
// The help file of an entry as the Help button finds it ("" none found).
std::string TextbookHelpPath(const std::string& indexPath, const TextbookProblem& p);

// The textbook in use and the problem opened last.
struct TextbookState {
  std::string FileName;     // the index file whose menu is built ("" none)
  std::string HelpFile;     // help of the opened problem ("" none)
  std::string ProblemName;  // its caption
};
TextbookState& Textbook();

// Shows message id with p1 as its first placeholder, as an alert of the given
// kind, and leaves the error state clear.
void ShowTextbookMessage(int id, const std::string& p1, int kind);
}  // namespace zor
