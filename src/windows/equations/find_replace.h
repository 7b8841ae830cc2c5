// Finding and replacing text: the search rules (forward only, whole words by
// the editor's word delimiters, optional match of letter case), the
// Equations window's Find and Replace, and the models of the Find and Replace
// dialogs. A window that can be searched registers a TextSearchTarget under
// its window number; the dialogs search the window they were opened for.
//
// How to use it:
//   SearchDialogs().find.OpenFor(kSlotEquations, selectedText);   // Search > Find
//   auto view = SearchDialogs().find.Open();                     // what the dialog shows
//   SearchDialogs().find.FindNext(text, wholeWord, matchCase, cursorPosition);
#pragma once
#include <string>
#include <string_view>

namespace zor {

class EquationsText;
class EquationsWindowModel;

struct SearchOptions {
  bool WholeWord = false;
  bool MatchCase = false;
};

// Byte position of the first match of `what` in `text` at or after `from`,
// -1 when there is none (or `what` is empty). Without MatchCase, letters
// compare without case (ASCII, Latin-1 and Greek letters). A whole word has
// a delimiter of the Equations editor (or the text's end) on both sides.
int FindInText(std::string_view text, std::string_view what, int from, SearchOptions o);
// Whether two texts are equal, by the same case rule.
bool SameText(std::string_view a, std::string_view b, bool matchCase);

// The Find of the Equations window: searches forward from `from` (-1: the
// selection start); a match is selected, otherwise the not-found sound plays
// (the fourth event sound of the display options) and the selection stays.
bool FindInEquations(EquationsText& t, std::string_view what, SearchOptions o, int from = -1);
void PlayNotFoundSound();

// The Replace of the Equations window. An empty find text or protected
// equations change nothing. The selection is replaced when it equals the find
// text (by the case rule of the options); with `all` every later match is
// replaced too, otherwise the next match is selected. The first change takes
// one undo snapshot, so one Undo brings the text back. The not-found sound
// plays when the last search found nothing. Answers the replacements made.
int ReplaceInEquations(EquationsWindowModel& m, std::string_view find, std::string_view repl,
                       SearchOptions o, bool all, int firstVisibleLine = 0);

// A window that the Find dialog can search.
class TextSearchTarget {
 public:
  virtual ~TextSearchTarget() = default;
  // Searching from the cursor: with a selection, the caret goes to the
  // selection start + 1 so that the same match is not found again.
  virtual void StepPastSelectionStart() = 0;
  // Searching from the top: the caret goes to 0, no selection.
  virtual void CaretToTop() = 0;
  virtual void Find(const std::string& text, SearchOptions o, bool firstSearch) = 0;
  // Replace (the Equations window only).
  virtual void Replace(const std::string& /*find*/, const std::string& /*repl*/, SearchOptions /*o*/,
                       bool /*all*/) {}
};
// The Equations window as a search target. The step past the selection
// start only moves where the next search begins, so that a search that finds
// nothing leaves the selection as it was. A view overrides the hooks.
class EquationsSearchTarget : public TextSearchTarget {
 public:
  explicit EquationsSearchTarget(EquationsWindowModel& m) : m_(m) {}
  void StepPastSelectionStart() override;
  void CaretToTop() override;
  void Find(const std::string& text, SearchOptions o, bool firstSearch) override;
  void Replace(const std::string& find, const std::string& repl, SearchOptions o, bool all) override;

 protected:
  // Before a search: the view hands over its selection.
  virtual void BeforeSearch() {}
  // A match was selected: the view takes the focus.
  virtual void Found() {}
  virtual int FirstVisibleLine() { return 0; }

 private:
  EquationsWindowModel& m_;
  int from_ = -1;
};

// Registers the target of a window number (nullptr removes it).
void InstallSearchTarget(int windowTag, TextSearchTarget* target);
TextSearchTarget* SearchTargetFor(int windowTag);

// Window numbers the Find dialog serves besides the Equations window.
inline constexpr int kSearchResiduals = 3;
inline constexpr int kSearchCompFlow = 14;
inline constexpr int kSearchMacro = 99;
// Longest find text handed to a search.
inline constexpr size_t kMaxFindText = 255;

// What a search dialog shows when it opens.
struct SearchDialogView {
  std::string Label = "Fi&nd what:";
  std::string Text;
  bool WholeWordVisible = true, MatchCaseVisible = true, StartAtVisible = true;
  bool WholeWord = false, MatchCase = false, CursorPosition = true;
};

class FindDialogModel {
 public:
  std::string FindText;
  SearchOptions Options;
  bool StartAtCursor = true;
  bool IsFirstFind = true;
  int WindowTag = 1;
  std::string CancelCaption = "Cancel";

  // The Find command: the window to search, and the selection (Equations
  // window) that becomes the find text when it has 1 to 99 characters.
  void OpenFor(int windowTag, std::string_view selection = {});
  SearchDialogView Open();
  void TopClicked() { IsFirstFind = true; }
  // Find Next with the dialog's fields.
  void FindNext(const std::string& text, bool wholeWord, bool matchCase, bool cursorPosition);
};

class ReplaceDialogModel {
 public:
  std::string FindText, ReplaceText;
  SearchOptions Options;
  bool StartAtCursor = true;
  bool IsFirstFind = true;
  bool DoAll = false;
  std::string CancelCaption = "Cancel";

  void OpenFor(std::string_view selection = {});
  SearchDialogView Open();
  void TopClicked() { IsFirstFind = true; }
  // The buttons, each with the dialog's fields.
  void FindNext(const std::string& find, const std::string& repl, bool wholeWord, bool matchCase,
                bool cursorPosition);
  void Replace(const std::string& find, const std::string& repl, bool wholeWord, bool matchCase,
               bool cursorPosition);
  void ReplaceAll(const std::string& find, const std::string& repl, bool wholeWord, bool matchCase,
                  bool cursorPosition);

 private:
  TextSearchTarget* Read(const std::string& find, const std::string& repl, bool wholeWord, bool matchCase,
                         bool cursorPosition);
};

// The two dialogs (one of each for the whole run; they share the find text)
// and which one the Search menu's Next repeats.
struct SearchDialogState {
  FindDialogModel find;
  ReplaceDialogModel replace;
  enum class Last { None, Find, Replace } last = Last::None;
};
SearchDialogState& SearchDialogs();

// Next of the Search menu: the search of the last dialog again, one
// character past the current selection start.
bool CanFindNext(int windowTag);
void FindNextCommand(int windowTag);

}  // namespace zor
