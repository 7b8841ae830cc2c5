/*
 * Searches and replaces in the equations text and keeps the state of the Find and Replace dialogs
 * apart from any drawing. A dialog model stores its entries, looks up the target registered for
 * the window, sets the starting point where needed and then calls Find or Replace on it.
 * EquationsSearchTarget passes this on to FindInEquations and ReplaceInEquations, which both rest
 * on FindInText. The starting point must be set before the search, which uses it up. Both dialogs
 * live in one shared state, hand each other the find text, and the one used last decides what
 * FindNextCommand repeats. Positions are byte offsets into UTF-8.
 */
#include "windows/equations/find_replace.h"

#include <map>

#include "core/errors.h"
#include "core/options.h"
#include "windows/equations/commands.h"
#include "windows/equations/editing.h"
#include "windows/equations/text_model.h"
#include "windows/equations/window_model.h"

namespace zor {

namespace {

// One code point of UTF-8 at p (advanced past it); invalid bytes stand for
// themselves.
uint32_t NextCodePoint(std::string_view s, size_t& p) {
  const auto b = static_cast<unsigned char>(s[p]);
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  // A sequence cut off by the end of the text is read as a single byte. p moves on by at least one
  // in either case, so loops over a text come to an end.
  if (extra == 0 || p + static_cast<size_t>(extra) >= s.size()) {
    ++p;
    return b;
  }
  // The mask keeps the payload bits of the lead byte. For Ä, bytes C3 84, that is 3, and 3 * 64 +
  // 4 gives 0xC4.
  uint32_t c = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(s[p + static_cast<size_t>(k)]) & 0x3F);
  p += static_cast<size_t>(extra) + 1;
  return c;
}

// Lower case of the letters whose cases differ by 0x20 in the same UTF-8
// length: ASCII, Latin-1 and the basic Greek alphabet.
uint32_t FoldCase(uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  // 0xD7 is the multiplication sign; folding it would make it equal to the division sign at 0xF7.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  return c;
}

// Whether `what` stands at `at` of `text`; `end` gets the byte after it.
bool MatchAt(std::string_view text, size_t at, std::string_view what, bool matchCase, size_t& end) {
  if (matchCase) {
    // compare shortens the range at the end of the text, so a match running past it fails by
    // length. `at` must not lie beyond the end.
    if (text.compare(at, what.size(), what) != 0) return false;
    end = at + what.size();
    return true;
  }
  size_t p = at, q = 0;
  while (q < what.size()) {
    if (p >= text.size()) return false;
    if (FoldCase(NextCodePoint(text, p)) != FoldCase(NextCodePoint(what, q))) return false;
  }
  end = p;
  return true;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The character that ends just before `pos` / starts at `pos`.
uint32_t CodePointBefore(std::string_view s, size_t pos) {
  // pos must be above 0; FindInText checks this before it calls.
  size_t p = pos - 1;
  while (p > 0 && IsContinuationByte(s[p])) --p;
  return NextCodePoint(s, p);
}

std::map<int, TextSearchTarget*>& Targets() {
  static std::map<int, TextSearchTarget*> t;
  return t;
}

// Number of characters (code points) of a text.
size_t CharacterCount(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if (!IsContinuationByte(c)) ++n;
  return n;
}

std::string CutFindText(const std::string& s) {
  if (s.size() <= kMaxFindText) return s;
  // The limit counts bytes. If it falls inside a character, the cut moves back to that character's
  // first byte, so the whole character is dropped and no half of it is searched for.
  size_t cut = kMaxFindText;
  while (cut > 0 && IsContinuationByte(s[cut])) --cut;
  return s.substr(0, cut);
}

}  // namespace

int FindInText(std::string_view text, std::string_view what, int from, SearchOptions o) {
  // An empty find text would match at every position, so it counts as not found.
  if (what.empty() || from < 0) return -1;
  for (size_t at = static_cast<size_t>(from); at < text.size(); ++at) {
    // Matches start at whole characters only, which also lets callers pass a `from` that lies
    // inside one.
    if (IsContinuationByte(text[at])) continue;
    size_t end = 0;
    if (!MatchAt(text, at, what, o.MatchCase, end)) continue;
    // The characters on both sides must be delimiters; the start and end of the text count as
    // such. In "xy = x + y" the x at 0 fails because y follows, and the one at 5 is taken.
    if (o.WholeWord) {
      if (at > 0 && !IsWordDelimiter(CodePointBefore(text, at))) continue;
      if (end < text.size()) {
        size_t p = end;
        if (!IsWordDelimiter(NextCodePoint(text, p))) continue;
      }
    }
    return static_cast<int>(at);
  }
  return -1;
}

bool SameText(std::string_view a, std::string_view b, bool matchCase) {
  size_t end = 0;
  // Folded letters keep their byte length, so texts of different size cannot be equal. The size
  // check also rejects a `b` that is only the beginning of `a`.
  return a.size() == b.size() && MatchAt(a, 0, b, matchCase, end) && end == a.size();
}

void PlayNotFoundSound() { PlaySound(FormatInfo().Sounds[3]); }

bool FindInEquations(EquationsText& t, std::string_view what, SearchOptions o, int from) {
  // A negative `from` means the start of the selection. On a miss the selection is left as it was.
  const int at = FindInText(t.Str(), what, from < 0 ? t.SelMin() : from, o);
  if (at < 0) {
    PlayNotFoundSound();
    return false;
  }
  size_t end = 0;
  MatchAt(t.Str(), static_cast<size_t>(at), what, o.MatchCase, end);
  t.Select(at, static_cast<int>(end));
  return true;
}

int ReplaceInEquations(EquationsWindowModel& m, std::string_view find, std::string_view repl, SearchOptions o,
                       bool all, int firstVisibleLine) {
  EquationsText& t = m.Text();
  if (find.empty() || t.ReadOnly()) return 0;
  int count = 0;
  auto replaceAt = [&](int at, int len) {
    // One snapshot before the first edit lets a single Undo bring back all replacements.
    if (count == 0) m.TakeSnapshot(firstVisibleLine);
    const int n = t.Edit(at, len, repl);
    // The caret goes behind the inserted text, where the next search begins. Text just put in is
    // not searched again, so Replace All ends even if `repl` contains `find`.
    t.SetSelectionQuiet(at + n, at + n);
    ++count;
  };
  // 1. A selection that is the find text is replaced.
  if (t.SelMax() > t.SelMin() && SameText(t.SelectedText(), find, o.MatchCase))
    replaceAt(t.SelMin(), t.SelMax() - t.SelMin());
  // 2. The next match from the selection start (the end of a replacement).
  int at = FindInText(t.Str(), find, t.SelMin(), o);
  while (all && at >= 0) {
    size_t end = 0;
    MatchAt(t.Str(), static_cast<size_t>(at), find, o.MatchCase, end);
    replaceAt(at, static_cast<int>(end) - at);
    at = FindInText(t.Str(), find, t.SelMin(), o);
  }
  if (count > 0) {
    m.ProgramChangedText();
    // The view hears where the caret went.
    t.Select(t.SelStart(), t.SelEnd());
  }
  // The next match is only selected, so that the following Replace finds it as the selection and
  // replaces it in step 1.
  if (!all && at >= 0) {
    size_t end = 0;
    MatchAt(t.Str(), static_cast<size_t>(at), find, o.MatchCase, end);
    t.Select(at, static_cast<int>(end));
  }
  // Replace All leaves its loop only when nothing more is found, so the sound also ends a run that
  // did replace something.
  if (at < 0) PlayNotFoundSound();
  return count;
}

void EquationsSearchTarget::StepPastSelectionStart() {
  BeforeSearch();
  const EquationsText& t = m_.Text();
  // One byte past the start of a selection keeps the current match from being found again. With a
  // bare caret the search includes the caret position.
  from_ = t.SelMax() > t.SelMin() ? t.SelMin() + 1 : t.SelMin();
}

void EquationsSearchTarget::CaretToTop() {
  BeforeSearch();
  m_.Text().Select(0, 0);
  from_ = 0;
}

void EquationsSearchTarget::Find(const std::string& text, SearchOptions o, bool) {
  BeforeSearch();
  const int from = from_;
  // The starting point serves one search. Without a new call to set it, the next one begins at the
  // selection start.
  from_ = -1;
  if (FindInEquations(m_.Text(), text, o, from)) Found();
}

void EquationsSearchTarget::Replace(const std::string& find, const std::string& repl, SearchOptions o, bool all) {
  BeforeSearch();
  from_ = -1;
  ReplaceInEquations(m_, find, repl, o, all, FirstVisibleLine());
  if (!all && m_.Text().SelMax() > m_.Text().SelMin()) Found();
}

// The map holds plain pointers and owns none. Whoever installs a target must install null for its
// tag before the target goes away. A second target for the same tag takes the place of the first.
void InstallSearchTarget(int windowTag, TextSearchTarget* target) {
  if (target == nullptr) {
    Targets().erase(windowTag);
  } else {
    Targets()[windowTag] = target;
  }
}

TextSearchTarget* SearchTargetFor(int windowTag) {
  auto it = Targets().find(windowTag);
  return it == Targets().end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- Find dialog

void FindDialogModel::OpenFor(int windowTag, std::string_view selection) {
  WindowTag = windowTag;
  const size_t n = CharacterCount(selection);
  // The limit counts characters, not bytes: 99 Greek letters take 198 bytes and are still
  // accepted. Selections of other windows leave the find text alone.
  if (windowTag == kSlotEquations && n >= 1 && n < 100) FindText = std::string(selection);
  SearchDialogs().last = SearchDialogState::Last::Find;
}

SearchDialogView FindDialogModel::Open() {
  CancelCaption = "Cancel";
  IsFirstFind = true;
  SearchDialogView v;
  v.Text = FindText;
  v.CursorPosition = StartAtCursor;
  v.WholeWord = Options.WholeWord;
  v.MatchCase = Options.MatchCase;
  if (WindowTag == kSearchResiduals) v.WholeWord = true;
  if (WindowTag == kSearchMacro) v.WholeWordVisible = v.StartAtVisible = false;
  if (WindowTag == kSearchCompFlow) {
    v.WholeWordVisible = v.MatchCaseVisible = v.StartAtVisible = false;
    v.Label = "Variable:";
  }
  return v;
}

void FindDialogModel::FindNext(const std::string& text, bool wholeWord, bool matchCase, bool cursorPosition) {
  Options.WholeWord = wholeWord;
  Options.MatchCase = matchCase;
  // The choice of starting point holds for the first search after opening. Later ones go on from
  // the cursor, otherwise every press would find the first match again.
  if (!IsFirstFind) {
    StartAtCursor = true;
  } else {
    StartAtCursor = WindowTag == kSearchResiduals ? false : cursorPosition;
  }
  TextSearchTarget* target = SearchTargetFor(WindowTag);
  if (target != nullptr) {
    if (StartAtCursor) {
      target->StepPastSelectionStart();
    } else {
      target->CaretToTop();
    }
  }
  FindText = text;
  SearchDialogs().replace.FindText = text;
  SearchDialogs().last = SearchDialogState::Last::Find;
  // The full text stays in both dialogs and only the copy handed to the target is cut. IsFirstFind
  // must still have its old value here, so it is cleared afterwards.
  if (target != nullptr) target->Find(CutFindText(FindText), Options, IsFirstFind);
  IsFirstFind = false;
  CancelCaption = "Done";
}

// ------------------------------------------------------------- Replace dialog

void ReplaceDialogModel::OpenFor(std::string_view selection) {
  const size_t n = CharacterCount(selection);
  if (n >= 1 && n < 100) FindText = std::string(selection);
  SearchDialogs().last = SearchDialogState::Last::Replace;
}

SearchDialogView ReplaceDialogModel::Open() {
  CancelCaption = "Cancel";
  IsFirstFind = true;
  SearchDialogs().find.FindText = FindText;
  SearchDialogView v;
  v.Text = FindText;
  v.CursorPosition = StartAtCursor;
  v.WholeWord = Options.WholeWord;
  v.MatchCase = Options.MatchCase;
  return v;
}

// Common first step of the three buttons: stores the entries, shares the find text and, on a first
// search from the top, moves the caret there. Returns null if the Equations window has no target,
// which the callers have to check.
TextSearchTarget* ReplaceDialogModel::Read(const std::string& find, const std::string& repl, bool wholeWord,
                                           bool matchCase, bool cursorPosition) {
  Options.WholeWord = wholeWord;
  Options.MatchCase = matchCase;
  StartAtCursor = IsFirstFind ? cursorPosition : true;
  TextSearchTarget* target = SearchTargetFor(kSlotEquations);
  if (!StartAtCursor && target != nullptr) target->CaretToTop();
  FindText = find;
  ReplaceText = repl;
  SearchDialogs().find.FindText = FindText;
  SearchDialogs().last = SearchDialogState::Last::Replace;
  return target;
}

void ReplaceDialogModel::FindNext(const std::string& find, const std::string& repl, bool wholeWord, bool matchCase,
                                  bool cursorPosition) {
  TextSearchTarget* target = Read(find, repl, wholeWord, matchCase, cursorPosition);
  if (target != nullptr) {
    // The first search does not step past the selection, so a match already selected is found
    // again and can be replaced. It also keeps the start that CaretToTop may have set in Read.
    if (!IsFirstFind) target->StepPastSelectionStart();
    target->Find(CutFindText(FindText), Options, IsFirstFind);
  }
  IsFirstFind = false;
  CancelCaption = "Done";
}

void ReplaceDialogModel::Replace(const std::string& find, const std::string& repl, bool wholeWord, bool matchCase,
                                 bool cursorPosition) {
  TextSearchTarget* target = Read(find, repl, wholeWord, matchCase, cursorPosition);
  DoAll = false;
  // The replacement leaves the caret after the new text, where the search
  // for the next match starts: a match right behind it is not skipped.
  if (target != nullptr) target->Replace(CutFindText(FindText), ReplaceText, Options, false);
  IsFirstFind = false;
  CancelCaption = "Done";
}

void ReplaceDialogModel::ReplaceAll(const std::string& find, const std::string& repl, bool wholeWord,
                                    bool matchCase, bool cursorPosition) {
  TextSearchTarget* target = Read(find, repl, wholeWord, matchCase, cursorPosition);
  DoAll = true;
  if (target != nullptr) target->Replace(CutFindText(FindText), ReplaceText, Options, true);
  IsFirstFind = false;
  CancelCaption = "Done";
}

SearchDialogState& SearchDialogs() {
  static SearchDialogState s;
  return s;
}

bool CanFindNext(int windowTag) {
  const SearchDialogState& s = SearchDialogs();
  if (windowTag == kSearchCompFlow || SearchTargetFor(windowTag) == nullptr) return false;
  // The Replace dialog works on the Equations window only, so its text is not repeated in another
  // window.
  if (s.last == SearchDialogState::Last::Replace) return windowTag == kSlotEquations && !s.replace.FindText.empty();
  return s.last == SearchDialogState::Last::Find && !s.find.FindText.empty();
}

void FindNextCommand(int windowTag) {
  // This check also ensures that the target looked up below is not null.
  if (!CanFindNext(windowTag)) return;
  SearchDialogState& s = SearchDialogs();
  TextSearchTarget* target = SearchTargetFor(windowTag);
  target->StepPastSelectionStart();
  if (s.last == SearchDialogState::Last::Replace) {
    target->Find(CutFindText(s.replace.FindText), s.replace.Options, false);
  } else {
    target->Find(CutFindText(s.find.FindText), s.find.Options, false);
  }
}

}  // namespace zor
