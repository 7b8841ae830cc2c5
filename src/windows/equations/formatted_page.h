// The formatted page of the Formatted Equations window, without Qt: one pass
// lays out and draws the $Include lines, every function, procedure, module
// and subprogram with its header, equations and END line, the Main equations
// (side by side where they share a text line), the comments beside and
// between them and the statements left out by $IF; it records where each
// object went (FormatRec), so that the window can hit-test, select and drag
// them, jump to bookmarks and to an equation's text. The same pass serves the
// screen (only what meets the display rectangle is laid out anew), Select All
// and the printer (everything, with page breaks and long equations cut
// before an operator).
//
// How to use it:
//   FormattedPageModel& m = FormattedEquationsPage();
//   PagePass pass;                        // screen defaults
//   m.DrawFormatEqns(canvas, pass, visibleRect);
//   if (m.LayoutFailed()) m.ReportLayoutFailure();  // then close the window
//   m.MouseDown({x, y}); ... m.MouseUp({x, y});     // layout units of the page
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "windows/equations/typeset/canvas.h"
#include "windows/equations/typeset/typesetter.h"

namespace zor {

struct EquationRec;
struct BlockRec;
struct CommentInfoRec;
struct BookMarkRec;


// The typesetter's canvas with a text colour (0xRRGGBB) for what is drawn
// from now on. Equations are drawn black; comments in their colours.
class PageCanvas : public typeset::Canvas {
 public:
  virtual void SetTextColor(uint32_t rgb) = 0;
};

// A recording page canvas for tests: the typesetter's recording canvas, and
// "color RRGGBB" lines in the same list.
class RecordingPageCanvas : public PageCanvas {
 public:
  int TextWidth(std::string_view text, int size, int style) override { return rec.TextWidth(text, size, style); }
  int TextHeight(std::string_view text, int size, int style) override { return rec.TextHeight(text, size, style); }
  void Text(int x, int y, std::string_view text, int size, int style, bool blue) override {
    rec.Text(x, y, text, size, style, blue);
  }
  void Line(int x1, int y1, int x2, int y2) override { rec.Line(x1, y1, x2, y2); }
  void Arc(const typeset::Rect& b, int x1, int y1, int x2, int y2) override { rec.Arc(b, x1, y1, x2, y2); }
  void FilledDot(int cx, int cy, int r) override { rec.FilledDot(cx, cy, r); }
  void InvertRect(const typeset::Rect& r) override { rec.InvertRect(r); }
  void SetTextColor(uint32_t rgb) override;
  typeset::RecordingCanvas rec;
};

// Page breaks of a printed page.
class PageBreaks {
 public:
  virtual ~PageBreaks() = default;
  // Ends the page and starts the next; answers the y where its rows begin.
  virtual int NewPage() = 0;
  // The user closed the preview or cancelled: the pass ends.
  virtual bool Stopped() const { return false; }
};

// What one pass draws on.
struct PagePass {
  bool printing = false;
  int points = 10;            // equation font, points
  int startY = 5;             // print position before the first row
  int leftMargin = 0;         // printing: the rows start here
  int rightMargin = 40;
  int pageWidth = 999999;     // printing: the printable width
  int pageBottom = 32000;     // printing: rows end above this y
  int clientWidth = 600;      // screen: comment lines end before this
  bool ctrlHeld = false;      // lay out every equation again
  bool shiftHeld = false;     // comments drawn black
  PageBreaks* breaks = nullptr;
};

// One placed object of the page: an equation, or a header or END line of a
// routine (FuncNo: routine slot, negated for END) or of a module or
// subprogram (BlockNo: the block's Tag, negated for END).
struct FormatRec {
  typeset::Rect theBox;  // where it was drawn, before the user's drag offset
  EquationRec* theEqn = nullptr;
  int FuncNo = 0;
  int BlockNo = 0;
  int BookMark = -1;  // index into BookmarkList of the bookmark placed here
};

struct PagePoint {
  int x = 0, y = 0;
};

// The three display switches of the window.
struct FormattedDisplayOptions {
  bool ShowComments = true;
  bool ShowConstantUnits = true;
  bool ShowVariableUnits = false;
};

class FormattedPageModel {
 public:
  FormattedDisplayOptions Display;

  // Height of the page laid out by the last paint; 0 makes the next pass lay
  // out every equation (after activation).
  int MaxVPos = 0;

  // One pass over the page. On the screen only the equations whose last
  // rectangle meets display are laid out anew (all of them when MaxVPos is
  // 0, with Ctrl held, or for Select All); when printing every equation is.
  void DrawFormatEqns(PageCanvas& canvas, const PagePass& pass, const typeset::Rect& display);
  // The pass covers the whole page (Select All).
  bool DoSelectAll = false;

  const std::vector<FormatRec>& Records() const { return records_; }
  int PrintPosition() const { return printPos_; }
  int MaxXPos() const { return maxXPos_; }
  int LineUnit() const { return lineUnit_; }
  int StartX() const { return startX_; }

  // A layout error ended the last pass (nothing was shown yet). Report shows
  // the message with the equation's text selected in the Equations window,
  // brings that window forward and clears the failure; the caller closes
  // the Formatted Equations window.
  bool LayoutFailed() const { return failedError_ != 0; }
  void ReportLayoutFailure();

  // Selection.
  void UnselectAll();
  // The mark of one object of the page (equation, header or END line).
  bool ObjectSelected(const FormatRec& r) const;
  void SetObjectSelected(const FormatRec& r, bool on);
  // Marks every object of the last pass (equations, headers and END lines;
  // comments are not selected). The caller runs a Select-All pass first.
  void MarkAllSelected();
  // Whether an equation, header or END line is selected; when none is and
  // onlyEqns is false, whether a comment is.
  bool IsSelected(bool onlyEqns) const;

  // Mouse, in layout units of the page. A press on an object (drag offsets
  // counted) starts a drag; a release within one unit is a click that
  // toggles the object's mark, a longer move adds to its offset. A press
  // on empty page clears every mark.
  void MouseDown(PagePoint p);
  void MouseMove(PagePoint p);
  void MouseUp(PagePoint p);
  bool Dragging() const { return movingEquation_ || movingComment_; }
  // The outline of the dragged object where it would go now.
  typeset::Rect DragOutline() const;

  // The equation whose box (no drag offsets) holds p, nullptr when none:
  // the target of "Jump to Equation Window".
  EquationRec* EquationAt(PagePoint p) const;
  // Selects the equation's text in the Equations window and brings it up.
  static void JumpToEquation(EquationRec* e);
  // The vertical position of the last Main equation whose text begins
  // before caret (0-based position in the text), 0 when none.
  int PositionForCaret(int caret) const;
  // The page position the last pass gave the bookmark of that line; -1 none.
  int BookmarkPosition(int lineNo) const;

  // What a copy of the selection holds, in page order: text lines of the
  // selected headers and END lines, and the selected equations (walked from
  // the records of a Select-All pass). The marks of what is taken are
  // cleared.
  struct CopyPiece {
    std::string text;             // a header or END line; empty for an equation
    EquationRec* eqn = nullptr;
    int routineNo = 0, blockTag = 0;
  };
  std::vector<CopyPiece> TakeSelectedPieces();
  // Lays one equation out again with its top at 0 and draws it at (x, y)
  // (its drag offset added); answers its box as laid out (before the offset
  // and the move), empty when it shows nothing or its layout failed.
  typeset::Rect DrawEquationAlone(PageCanvas& canvas, EquationRec& e, int routineNo, int blockTag, int x, int y,
                                  int points = 10);

  // The Debug window's view of one equation: comments off, both units on;
  // the window's rectangle is kept by the caller in the saved fields.
  void BeginSingleEquationView(const EquationRec& e, int routineNo, int blockTag);
  // Ends the view: the display options come back. False when it was not on.
  bool EndSingleEquationView();
  bool SingleEquationView() const { return single_.on; }
  int SavedRect[4] = {0, 0, 0, 0};  // left, top, width, height of the window

  // Forget everything of the document (new compile, new document).
  void Clear();

 private:
  struct Pass;
  void EquationList(Pass& s, std::vector<EquationRec*> eqns, int routineNo);
  void OneEquation(Pass& s, EquationRec& e, int routineNo);
  void CommentsUpTo(Pass& s, int lastEnd, int stop);
  void DrawCommentText(Pass& s, CommentInfoRec& c, std::string text, int x, int y);
  void FuncHeader(Pass& s, bool footer, int slot);
  void BlockHeader(Pass& s, bool footer, BlockRec& b);
  void AddRecord(Pass& s, FormatRec r, int lineNo, bool equation);
  void Advance(Pass& s, int dy);
  int LineOf(int pos) const;
  void PrintPieces(Pass& s, typeset::ItemList& list, int x, int oy, int height);
  PagePoint ObjectOffset(const FormatRec& r) const;
  void AddObjectOffset(const FormatRec& r, int dx, int dy);

  std::vector<FormatRec> records_;
  int printPos_ = 0, maxXPos_ = 0, lineUnit_ = 12, startX_ = 10;
  size_t bookmarkCursor_ = 0;
  size_t commentCursor_ = 0;
  typeset::Rect lastCommentBox_{9999, 9999, 0, 0};
  std::string text_;              // the compiled text comments are taken from
  std::vector<int> lineStarts_;   // 0-based positions where lines begin
  // Layout failure of the last pass.
  int failedError_ = 0, failedStart_ = 0, failedEnd_ = 0, failedLine_ = 0;
  // Drag state.
  bool movingEquation_ = false, movingComment_ = false;
  int hitRecord_ = -1, hitComment_ = -1;
  PagePoint hitPt_, lastPt_;
  // Single-equation view.
  struct {
    bool on = false;
    const EquationRec* eqn = nullptr;
    int routineNo = 0, blockTag = 0;
    FormattedDisplayOptions saved;
  } single_;
};

// The one page model of the program.
FormattedPageModel& FormattedEquationsPage();

// Units written in brackets in a comment: a letter followed by a digit (or
// "-" and a digit) gets "^" before the digit, so m2 reads m^2 and s-1 s^-1.
std::string RaiseBracketedUnits(const std::string& text);

}  // namespace zor
