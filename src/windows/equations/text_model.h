// The Equations text as the editor holds it: UTF-8 text with "\n" line
// breaks, the highlights the user put on it, the colouring of the last
// compile (comments, marked statements, inactive $IF branches) and the bold
// marks on unbalanced parentheses. Every position is a byte offset of the
// text, ends exclusive. Edits move the marks with the text, as character
// formats move in a rich-text editor. The model is the EditorHost that the
// compiler and the documents work on; a view listens for the changes that do
// not come from itself.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/host.h"

namespace zor {

// The whole state an Undo brings back.
struct EquationsSnapshot {
  std::string Text;
  std::vector<TextHighlight> Highlights;
  std::vector<TextColourRun> Colouring;
  std::vector<int> BoldMarks;
  int SelStart = 0, SelEnd = 0;
  int FirstVisibleLine = 0;
};

// What a view hears of changes it did not make itself.
class EquationsTextListener {
 public:
  virtual ~EquationsTextListener() = default;
  // The text was replaced as a whole (document read, New, Undo).
  virtual void TextReset() {}
  // The program is about to replace `removed` bytes at `pos` with `inserted`
  // (already normalised); called before the model changes, so that the view
  // can still measure the old text.
  virtual void TextEditing(int /*pos*/, int /*removed*/, std::string_view /*inserted*/) {}
  // The program's edit announced by TextEditing is done: `length` bytes now
  // stand at `pos`.
  virtual void TextEdited(int /*pos*/, int /*length*/) {}
  // Colouring, highlights or bold marks of [start, end) changed (end < 0:
  // anywhere); the text did not.
  virtual void MarksChanged(int /*start*/, int /*end*/) {}
  // The program selected text (an equation in error, a search hit).
  virtual void SelectionSet() {}
  // The text was protected or its protection lifted.
  virtual void ReadOnlyChanged() {}
};

class EquationsText : public EditorHost {
 public:
  // Typing and pasting stop at this many characters.
  static constexpr int kMaxCharacters = 1572864;

  // ---- EditorHost ----
  std::string Text() const override { return text_; }
  void SetText(const std::string& text) override;
  void Select(int start, int end) override;
  int SelectionStart() const override { return SelMin(); }
  int SelectionLength() const override { return SelMax() - SelMin(); }
  // Program edits (Edit) from the last run to the first, after one call of
  // beforeProgramEdit, so that one Undo takes them all back, and before one
  // call of afterProgramEdit. Nothing changes while the text is read-only.
  void ReplaceRanges(const std::vector<TextReplacement>& edits) override;
  bool ReadOnly() const override { return readOnly_; }
  std::vector<TextHighlight> Highlights() const override { return highlights_; }
  void SetTextWithHighlights(const std::string& text, const std::vector<TextHighlight>& h) override;
  void ColourText(const std::vector<TextColourRun>& runs) override;

  const std::string& Str() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }
  int CharacterCount() const { return chars_; }
  // Protection: the view hears of every change (ReadOnlyChanged).
  void SetReadOnly(bool on) override;

  // An edit of the user: replaces `removed` bytes at `pos` with `inserted`
  // (line breaks made "\n", invalid UTF-8 replaced). The insertion is cut at
  // a character boundary so that the text stays within kMaxCharacters.
  // Marks move with the text; text typed strictly inside a highlight or a
  // coloured run takes its colour. Answers the bytes inserted. No notice.
  int Replace(int pos, int removed, std::string_view inserted);
  // The same, made by the program: no limit, and the view is told first
  // (TextEditing).
  int Edit(int pos, int removed, std::string_view inserted);
  // A paste of the user made through the program: capped, and the view is told.
  int Paste(int pos, int removed, std::string_view inserted);

  // Selection (anchor order kept: start may exceed end).
  int SelStart() const { return selStart_; }
  int SelEnd() const { return selEnd_; }
  int SelMin() const { return selStart_ < selEnd_ ? selStart_ : selEnd_; }
  int SelMax() const { return selStart_ < selEnd_ ? selEnd_ : selStart_; }
  std::string SelectedText() const;
  // Sets the selection without telling the view (the view's own moves).
  void SetSelectionQuiet(int start, int end);

  // ---- Lines (counted from 0) ----
  int LineCount() const;
  int LineFromChar(int pos) const;
  int LineIndex(int line) const;  // start of the line; Length() past the last
  std::string_view LineText(int line) const;  // without its line break

  // ---- Highlights ----
  const std::vector<TextHighlight>& HighlightList() const { return highlights_; }
  void AddHighlight(int start, int end, uint32_t rgb);
  void RemoveHighlight(int start, int end);
  // The colour at a position, 0 for none.
  uint32_t HighlightAt(int pos) const;
  // The range (or the character at `start` when empty) carries a highlight
  // that is neither black nor white.
  bool IsHighlighted(int start, int end) const;

  // ---- Colouring ----
  const std::vector<TextColourRun>& Colouring() const { return colouring_; }
  // Colours [start, end) as a comment of the type; other colouring there goes.
  void SetComment(int start, int end, int code);
  // Back to black and plain: the colouring and bold marks of [start, end),
  // or of the whole text when end < 0.
  void SetNormal(int start, int end);
  // The colour code at a position, -1 for none.
  int ColourAt(int pos) const;

  // ---- Bold marks on unbalanced parentheses ----
  const std::vector<int>& BoldMarks() const { return bold_; }
  // Clears the marks of the line and marks its unbalanced parenthesis.
  void MarkUnbalancedParenthesis(int line);

  // ---- Snapshots ----
  EquationsSnapshot Snapshot(int firstVisibleLine) const;
  void Restore(const EquationsSnapshot& s);

  // ---- Positions for views that count UTF-16 units ----
  // Byte position of `units` UTF-16 units into the line (clamped to it).
  int ByteOfUtf16InLine(int line, int units) const;
  // UTF-16 units from the start of its line to a byte position.
  int Utf16ColumnOf(int pos) const;
  // Byte position `units` UTF-16 units after `pos` (clamped to the text).
  int AdvanceUtf16(int pos, int units) const;
  // Characters (code points) between two byte positions.
  int CharactersBetween(int from, int to) const;

  void SetListener(EquationsTextListener* l) { listener_ = l; }
  // Called after a document's text replaced the whole text
  // (SetTextWithHighlights): the undo ring must not reach back past it.
  std::function<void()> onDocumentText;
  // Called once before ReplaceRanges changes the text (the window takes its
  // undo snapshot there).
  std::function<void()> beforeProgramEdit;
  // Called once after ReplaceRanges changed the text: the change counts as
  // an edit (the document changed, the solution is gone).
  std::function<void()> afterProgramEdit;

 private:
  int ReplaceNormalised(int pos, int removed, std::string norm, bool capped, bool tell);
  int Clamp(int pos) const;
  void MarksChangedNotice(int start = 0, int end = -1);
  void IndexLines() const;

  std::string text_;
  int chars_ = 0;
  bool readOnly_ = false;
  int selStart_ = 0, selEnd_ = 0;
  std::vector<TextHighlight> highlights_;  // sorted, disjoint
  std::vector<TextColourRun> colouring_;   // sorted, disjoint
  std::vector<int> bold_;                  // sorted
  mutable std::vector<int> lineStarts_;
  mutable bool linesDirty_ = true;
  EquationsTextListener* listener_ = nullptr;
};

// UTF-8 with "\n" line breaks: CR LF, CR and vertical tabs become "\n", NUL
// characters go, invalid sequences become U+FFFD. `map`, when given, gets for
// every input byte position (and the end) its position in the result.
std::string NormaliseEditorText(std::string_view in, std::vector<int>* map = nullptr);

}  // namespace zor
