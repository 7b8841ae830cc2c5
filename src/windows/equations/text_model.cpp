/*
 * Holds the equations as one UTF-8 string, together with highlights, colouring runs, bold marks
 * and a selection, all given as byte offsets into it. Incoming text is normalised first, and edits
 * then meet in ReplaceNormalised, which changes the string, the character count and the marks in
 * one step. SetTextWithHighlights and Restore go round it and set the whole state at once. Each
 * change of the string sets linesDirty_, and the next line query rebuilds the line starts.
 * Highlights and colouring are kept sorted and disjoint, because the lookup by position is a
 * binary search.
 */
#include "windows/equations/text_model.h"

#include <algorithm>

#include "windows/equations/editing.h"

namespace zor {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of a valid UTF-8 sequence at s[i], 0 when it is not valid.
int ValidSequence(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  // Past the end this gives 0, which is no continuation byte, so a sequence cut off by the end of
  // the text counts as invalid.
  auto at = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  if (c < 0x80) return 1;
  // C0 and C1 are left out, since they could only begin overlong forms of ASCII characters.
  if (c >= 0xC2 && c <= 0xDF) return IsContinuation(static_cast<unsigned char>(at(i + 1))) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned c1 = at(i + 1);
    if ((c1 & 0xC0) != 0x80 || (at(i + 2) & 0xC0) != 0x80) return 0;
    if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
    if (c == 0xED && c1 >= 0xA0) return 0;  // surrogates
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned c1 = at(i + 1);
    if ((c1 & 0xC0) != 0x80 || (at(i + 2) & 0xC0) != 0x80 || (at(i + 3) & 0xC0) != 0x80) return 0;
    // F0 with a second byte below 90 would be overlong, and F4 with 90 or more would lie above
    // U+10FFFF.
    if (c == 0xF0 && c1 < 0x90) return 0;
    if (c == 0xF4 && c1 >= 0x90) return 0;
    return 4;
  }
  return 0;
}

// Counts the bytes that begin a character, so C3 A9 counts once. The text must be valid UTF-8 for
// the result to be right.
int CountCodePoints(std::string_view s) {
  int n = 0;
  for (char c : s)
    if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
  return n;
}

// Cuts [s, e) out of a sorted list of disjoint spans, splitting where needed.
template <class Span>
void CutSpans(std::vector<Span>& spans, int s, int e) {
  // An empty range has to leave here: with s == e inside a span, the code below would split that
  // span in two. A real cut of [4, 6) out of [2, 9) leaves [2, 4) and [6, 9).
  if (e <= s) return;
  std::vector<Span> out;
  out.reserve(spans.size() + 1);
  for (const Span& x : spans) {
    if (x.End <= s || x.Start >= e) {
      out.push_back(x);
      continue;
    }
    if (x.Start < s) {
      Span left = x;
      left.End = s;
      out.push_back(left);
    }
    if (x.End > e) {
      Span right = x;
      right.Start = e;
      out.push_back(right);
    }
  }
  spans.swap(out);
}

// The new span wins over whatever it overlaps. Cutting first keeps the list disjoint, and the
// search by Start then finds the place that keeps it sorted.
template <class Span>
void InsertSpan(std::vector<Span>& spans, const Span& span) {
  CutSpans(spans, span.Start, span.End);
  auto it = std::lower_bound(spans.begin(), spans.end(), span,
                             [](const Span& a, const Span& b) { return a.Start < b.Start; });
  spans.insert(it, span);
}

// Moves spans through "removed bytes at pos, then n bytes inserted there".
template <class Span>
void MoveSpans(std::vector<Span>& spans, int pos, int removed, int n) {
  // Positions inside the removed part fall back to pos: with pos 5 and removed 3, 4 stays 4, 6
  // becomes 5 and 10 becomes 7. A span wholly inside the removed part ends up empty and is
  // dropped.
  auto through = [&](int x) { return x <= pos ? x : (x < pos + removed ? pos : x - removed); };
  std::vector<Span> out;
  out.reserve(spans.size());
  for (Span x : spans) {
    x.Start = through(x.Start);
    x.End = through(x.End);
    if (x.End <= x.Start) continue;
    if (n > 0) {
      // Only an insertion strictly inside a span makes it grow. For [2, 6) and two new bytes,
      // inserting at 4 gives [2, 8), at 2 gives [4, 8), and at 6 leaves the span alone.
      if (x.Start < pos && x.End > pos) x.End += n;
      else if (x.Start >= pos) {
        x.Start += n;
        x.End += n;
      }
    }
    out.push_back(x);
  }
  spans.swap(out);
}

// Finds the last span that starts at or before pos, then checks that pos lies before its exclusive
// End; a gap between spans gives -1. Needs a sorted, disjoint list.
template <class Span>
int SpanIndexAt(const std::vector<Span>& spans, int pos) {
  auto it = std::upper_bound(spans.begin(), spans.end(), pos,
                             [](int p, const Span& x) { return p < x.Start; });
  if (it == spans.begin()) return -1;
  --it;
  return pos < it->End ? static_cast<int>(it - spans.begin()) : -1;
}

// Clamps, sorts and makes disjoint (a later start cuts the span before it).
template <class Span>
void Tidy(std::vector<Span>& spans, int length) {
  std::vector<Span> in;
  in.reserve(spans.size());
  for (Span x : spans) {
    x.Start = std::clamp(x.Start, 0, length);
    x.End = std::clamp(x.End, 0, length);
    if (x.End > x.Start) in.push_back(x);
  }
  // The sort is stable, so of two spans with the same Start the one given later is still handled
  // later and takes the place of the other.
  std::stable_sort(in.begin(), in.end(), [](const Span& a, const Span& b) { return a.Start < b.Start; });
  std::vector<Span> out;
  out.reserve(in.size());
  for (Span x : in) {
    if (!out.empty() && out.back().End > x.Start) {
      // The part of the earlier span beyond the new one is kept as a tail: [0, 10) followed by [3,
      // 5) becomes [0, 3), [3, 5), [5, 10).
      Span tail = out.back();
      out.back().End = x.Start;
      if (out.back().End <= out.back().Start) out.pop_back();
      out.push_back(x);
      if (tail.End > x.End) {
        tail.Start = x.End;
        out.push_back(tail);
      }
      continue;
    }
    out.push_back(x);
  }
  // Nested spans can leave a tail that reaches into a later span.
  std::stable_sort(out.begin(), out.end(), [](const Span& a, const Span& b) { return a.Start < b.Start; });
  // Here the span that starts first keeps the overlap. From [0, 10), [3, 5), [4, 6) the loop above
  // leaves [3, 5) and [4, 6) overlapping, and the second is trimmed to [5, 6).
  std::vector<Span> fixed;
  for (Span x : out) {
    if (!fixed.empty() && x.Start < fixed.back().End) x.Start = fixed.back().End;
    if (x.End > x.Start) fixed.push_back(x);
  }
  spans.swap(fixed);
}

}  // namespace

// The map has one entry for each input byte and one for the end, each giving the matching offset
// in the output. "a\r\nb" becomes "a\nb" with the map 0, 1, 2, 2, 3.
std::string NormaliseEditorText(std::string_view in, std::vector<int>* map) {
  std::string out;
  out.reserve(in.size());
  if (map) map->assign(in.size() + 1, 0);
  size_t i = 0;
  while (i < in.size()) {
    if (map) (*map)[i] = static_cast<int>(out.size());
    const char c = in[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < in.size() && in[i + 1] == '\n') {
        if (map) (*map)[i + 1] = static_cast<int>(out.size());
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    if (c == '\v') {
      out += '\n';
      ++i;
      continue;
    }
    // A NUL is dropped, and its map entry points to where the next output byte goes.
    if (c == '\0') {
      ++i;
      continue;
    }
    const int n = ValidSequence(in, i);
    if (n == 0) {
      // Each invalid byte becomes its own U+FFFD, so one input byte grows to three and later
      // offsets shift; the map takes account of that.
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    for (int k = 0; k < n; ++k) {
      if (map && k > 0) (*map)[i + static_cast<size_t>(k)] = static_cast<int>(out.size());
      out += in[i + static_cast<size_t>(k)];
    }
    i += static_cast<size_t>(n);
  }
  if (map) (*map)[in.size()] = static_cast<int>(out.size());
  return out;
}

int EquationsText::Clamp(int pos) const { return std::clamp(pos, 0, Length()); }

void EquationsText::MarksChangedNotice(int start, int end) {
  if (listener_) listener_->MarksChanged(start, end);
}

void EquationsText::SetText(const std::string& text) {
  // Only the part that differs is replaced, so that highlights and colouring
  // of the unchanged text stay where they are.
  const std::string norm = NormaliseEditorText(text);
  // Finds the common start p and then the common end q. q is limited to what p left over, so the
  // two never overlap: going from "aa" to "aaa" gives p = 2, q = 0 and one inserted byte.
  size_t p = 0;
  const size_t oldLen = text_.size(), newLen = norm.size();
  while (p < oldLen && p < newLen && text_[p] == norm[p]) ++p;
  size_t q = 0;
  while (q < oldLen - p && q < newLen - p && text_[oldLen - 1 - q] == norm[newLen - 1 - q]) ++q;
  // Keep the cut on character boundaries.
  while (p > 0 && p < oldLen && IsContinuation(static_cast<unsigned char>(text_[p]))) --p;
  while (q > 0 && IsContinuation(static_cast<unsigned char>(text_[oldLen - q]))) --q;
  if (p == oldLen && p == newLen) return;
  ReplaceNormalised(static_cast<int>(p), static_cast<int>(oldLen - p - q), norm.substr(p, newLen - p - q), false,
                    true);
}

// Loads text and highlights together with no character limit. The highlight offsets refer to the
// text as passed in, so they go through the map, whose extra last entry serves an offset equal to
// the text's size.
void EquationsText::SetTextWithHighlights(const std::string& text, const std::vector<TextHighlight>& h) {
  std::vector<int> map;
  text_ = NormaliseEditorText(text, &map);
  chars_ = CountCodePoints(text_);
  linesDirty_ = true;
  highlights_.clear();
  for (TextHighlight x : h) {
    x.Start = map[static_cast<size_t>(std::clamp(x.Start, 0, static_cast<int>(text.size())))];
    x.End = map[static_cast<size_t>(std::clamp(x.End, 0, static_cast<int>(text.size())))];
    x.Rgb &= 0xFFFFFF;
    highlights_.push_back(x);
  }
  Tidy(highlights_, Length());
  colouring_.clear();
  bold_.clear();
  selStart_ = selEnd_ = 0;
  if (listener_) listener_->TextReset();
  if (onDocumentText) onDocumentText();
}

// The ends are stored as given, so start may be larger than end.
void EquationsText::Select(int start, int end) {
  selStart_ = Clamp(start);
  selEnd_ = Clamp(end);
  if (listener_) listener_->SelectionSet();
}

void EquationsText::SetReadOnly(bool on) {
  if (readOnly_ == on) return;
  readOnly_ = on;
  if (listener_) listener_->ReadOnlyChanged();
}

// Same as Select, but the listener is not told.
void EquationsText::SetSelectionQuiet(int start, int end) {
  selStart_ = Clamp(start);
  selEnd_ = Clamp(end);
}

std::string EquationsText::SelectedText() const {
  return text_.substr(static_cast<size_t>(SelMin()), static_cast<size_t>(SelMax() - SelMin()));
}

void EquationsText::ColourText(const std::vector<TextColourRun>& runs) {
  // Tidied before the comparison, because colouring_ holds runs in the tidy form and raw input
  // could differ from it without any visible change.
  std::vector<TextColourRun> tidy = runs;
  Tidy(tidy, Length());
  // Table runs compile the same text again and again: nothing to repaint then.
  if (tidy == colouring_) return;
  colouring_ = std::move(tidy);
  MarksChangedNotice();
}

// Keeps to the character limit but does not notify the listener of the edit; returns the number of
// bytes really inserted.
int EquationsText::Replace(int pos, int removed, std::string_view inserted) {
  return ReplaceNormalised(pos, removed, NormaliseEditorText(inserted), true, false);
}

// The opposite of Replace: no character limit, but the listener is told before and after.
int EquationsText::Edit(int pos, int removed, std::string_view inserted) {
  return ReplaceNormalised(pos, removed, NormaliseEditorText(inserted), false, true);
}

void EquationsText::ReplaceRanges(const std::vector<TextReplacement>& edits) {
  // Protected equations are changed by no command: a paste of Function
  // Information, a merged file or an inserted array leave them as they are.
  if (edits.empty() || readOnly_) return;
  std::vector<TextReplacement> sorted = edits;
  // Works from the back of the text to the front, so that an edit does not shift the offsets of
  // those still to come: with edits at 2 and 10, the one at 10 goes first.
  std::sort(sorted.begin(), sorted.end(),
            [](const TextReplacement& a, const TextReplacement& b) { return a.start > b.start; });
  // The two hooks enclose the whole batch once, not each edit. A range that does not fit the text
  // is skipped and the others still go in.
  if (beforeProgramEdit) beforeProgramEdit();
  for (const TextReplacement& r : sorted) {
    if (r.start < 0 || r.length < 0 || r.start + r.length > Length()) continue;
    Edit(r.start, r.length, r.text);
  }
  if (afterProgramEdit) afterProgramEdit();
}

int EquationsText::Paste(int pos, int removed, std::string_view inserted) {
  return ReplaceNormalised(pos, removed, NormaliseEditorText(inserted), true, true);
}

// The core of the edits. norm must already be normalised, since it goes into the text unchanged.
// The result is its length in bytes after any cut.
int EquationsText::ReplaceNormalised(int pos, int removed, std::string norm, bool capped, bool tell) {
  pos = Clamp(pos);
  removed = std::clamp(removed, 0, Length() - pos);
  const int charsRemoved = CountCodePoints(std::string_view(text_).substr(static_cast<size_t>(pos),
                                                                          static_cast<size_t>(removed)));
  int charsIn = CountCodePoints(norm);
  if (capped) {
    // Removed characters free their room first. The text may already be over the limit through the
    // uncapped calls, hence the floor of 0.
    const int room = std::max(0, kMaxCharacters - (chars_ - charsRemoved));
    if (charsIn > room) {
      size_t cut = 0;
      int seen = 0;
      while (cut < norm.size()) {
        if (!IsContinuation(static_cast<unsigned char>(norm[cut]))) {
          // Stops only at the first byte of the next character, so the last one that fits keeps
          // its continuation bytes.
          if (seen == room) break;
          ++seen;
        }
        ++cut;
      }
      norm.resize(cut);
      charsIn = room;
    }
  }
  // Told while text_ still holds the part to be removed, and after the cut, so the listener gets
  // exactly what will be inserted.
  if (tell && listener_) listener_->TextEditing(pos, removed, norm);
  const int n = static_cast<int>(norm.size());
  text_.replace(static_cast<size_t>(pos), static_cast<size_t>(removed), norm);
  chars_ += charsIn - charsRemoved;
  linesDirty_ = true;
  MoveSpans(highlights_, pos, removed, n);
  MoveSpans(colouring_, pos, removed, n);
  std::vector<int> bold;
  // A bold mark is one byte position, not a span: it goes when its byte is removed and otherwise
  // moves with the text behind the edit.
  for (int x : bold_) {
    if (x >= pos && x < pos + removed) continue;
    if (x >= pos + removed) x += n - removed;
    bold.push_back(x);
  }
  bold_.swap(bold);
  // An end of the selection inside the removed part lands behind the new text, while one at pos
  // stays in front. With pos 5, removed 3 and n 2, 5 stays 5, 6 becomes 7 and 10 becomes 9.
  auto move = [&](int x) {
    if (x <= pos) return x;
    if (x < pos + removed) return pos + n;
    return x - removed + n;
  };
  selStart_ = Clamp(move(selStart_));
  selEnd_ = Clamp(move(selEnd_));
  if (tell && listener_) listener_->TextEdited(pos, n);
  return n;
}

void EquationsText::IndexLines() const {
  if (!linesDirty_) return;
  lineStarts_.clear();
  lineStarts_.push_back(0);
  for (size_t i = 0; i < text_.size(); ++i)
    if (text_[i] == '\n') lineStarts_.push_back(static_cast<int>(i + 1));
  linesDirty_ = false;
}

int EquationsText::LineCount() const {
  IndexLines();
  return static_cast<int>(lineStarts_.size());
}

int EquationsText::LineFromChar(int pos) const {
  IndexLines();
  pos = Clamp(pos);
  // The first start beyond pos belongs to the next line, hence the minus one below. A '\n' counts
  // to the line it ends.
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos);
  return static_cast<int>(it - lineStarts_.begin()) - 1;
}

int EquationsText::LineIndex(int line) const {
  IndexLines();
  if (line < 0) return 0;
  if (line >= static_cast<int>(lineStarts_.size())) return Length();
  return lineStarts_[static_cast<size_t>(line)];
}

std::string_view EquationsText::LineText(int line) const {
  IndexLines();
  if (line < 0 || line >= static_cast<int>(lineStarts_.size())) return {};
  const int s = lineStarts_[static_cast<size_t>(line)];
  // The minus one leaves out the '\n'. The result is a view into text_, so it must not be kept
  // across an edit.
  const int e = line + 1 < static_cast<int>(lineStarts_.size()) ? lineStarts_[static_cast<size_t>(line) + 1] - 1
                                                                 : Length();
  return std::string_view(text_).substr(static_cast<size_t>(s), static_cast<size_t>(e - s));
}

void EquationsText::AddHighlight(int start, int end, uint32_t rgb) {
  start = Clamp(start);
  end = Clamp(end);
  if (end <= start) return;
  InsertSpan(highlights_, TextHighlight{start, end, rgb & 0xFFFFFF});
  MarksChangedNotice(start, end);
}

void EquationsText::RemoveHighlight(int start, int end) {
  CutSpans(highlights_, Clamp(start), Clamp(end));
  MarksChangedNotice(Clamp(start), Clamp(end));
}

uint32_t EquationsText::HighlightAt(int pos) const {
  const int k = SpanIndexAt(highlights_, pos);
  // 0 means no highlight here, so a span stored with colour 0 looks the same to the caller;
  // IsHighlighted skips that colour too, along with white.
  return k < 0 ? 0 : highlights_[static_cast<size_t>(k)].Rgb;
}

bool EquationsText::IsHighlighted(int start, int end) const {
  // An empty range is tested as the one byte at start.
  if (end <= start) end = start + 1;
  for (const TextHighlight& h : highlights_)
    if (h.Start < end && h.End > start && h.Rgb != 0 && h.Rgb != 0xFFFFFF) return true;
  return false;
}

void EquationsText::SetComment(int start, int end, int code) {
  start = Clamp(start);
  end = Clamp(end);
  if (end <= start) return;
  InsertSpan(colouring_, TextColourRun{start, end, code});
  MarksChangedNotice(start, end);
}

void EquationsText::SetNormal(int start, int end) {
  // A negative end means the whole text: all colouring and bold marks go, whatever start is.
  if (end < 0) {
    colouring_.clear();
    bold_.clear();
  } else {
    start = Clamp(start);
    end = Clamp(end);
    CutSpans(colouring_, start, end);
    std::erase_if(bold_, [&](int x) { return x >= start && x < end; });
    MarksChangedNotice(start, end);
    return;
  }
  MarksChangedNotice();
}

int EquationsText::ColourAt(int pos) const {
  const int k = SpanIndexAt(colouring_, pos);
  return k < 0 ? -1 : colouring_[static_cast<size_t>(k)].Code;
}

void EquationsText::MarkUnbalancedParenthesis(int line) {
  if (line < 0 || line >= LineCount()) return;
  const int s = LineIndex(line);
  const std::string_view t = LineText(line);
  const int e = s + static_cast<int>(t.size());
  // The old mark of this line goes first, so a line that is now balanced loses its mark. The new
  // one is put in by binary search, which keeps bold_ sorted.
  std::erase_if(bold_, [&](int x) { return x >= s && x < e; });
  const int k = UnbalancedParenthesis(t);
  if (k >= 0) bold_.insert(std::lower_bound(bold_.begin(), bold_.end(), s + k), s + k);
  MarksChangedNotice(s, e);
}

EquationsSnapshot EquationsText::Snapshot(int firstVisibleLine) const {
  EquationsSnapshot s;
  s.Text = text_;
  s.Highlights = highlights_;
  s.Colouring = colouring_;
  s.BoldMarks = bold_;
  s.SelStart = selStart_;
  s.SelEnd = selEnd_;
  // The model does not store the scroll position; the caller supplies it here, and Restore leaves
  // it to the caller as well.
  s.FirstVisibleLine = firstVisibleLine;
  return s;
}

void EquationsText::Restore(const EquationsSnapshot& s) {
  text_ = s.Text;
  chars_ = CountCodePoints(text_);
  linesDirty_ = true;
  highlights_ = s.Highlights;
  colouring_ = s.Colouring;
  bold_ = s.BoldMarks;
  // Clamped against the restored text, so text_ has to be set before this.
  selStart_ = Clamp(s.SelStart);
  selEnd_ = Clamp(s.SelEnd);
  if (listener_) listener_->TextReset();
}

// A four-byte character counts as two UTF-16 units. A column between its two halves gives the byte
// behind it, and one past the end of the line gives the line's end, before the '\n'.
int EquationsText::ByteOfUtf16InLine(int line, int units) const {
  const int s = LineIndex(line);
  const std::string_view t = LineText(line);
  int u = 0;
  size_t i = 0;
  while (i < t.size() && u < units) {
    const auto c = static_cast<unsigned char>(t[i]);
    const int len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    u += len == 4 ? 2 : 1;
    i += static_cast<size_t>(len);
  }
  return s + static_cast<int>(std::min(i, t.size()));
}

int EquationsText::Utf16ColumnOf(int pos) const {
  pos = Clamp(pos);
  int i = LineIndex(LineFromChar(pos));
  int u = 0;
  while (i < pos) {
    const auto c = static_cast<unsigned char>(text_[static_cast<size_t>(i)]);
    const int len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    u += len == 4 ? 2 : 1;
    i += len;
  }
  return u;
}

// Unlike ByteOfUtf16InLine this runs on over line ends, each '\n' counting as one unit, and stops
// at the end of the text.
int EquationsText::AdvanceUtf16(int pos, int units) const {
  int i = Clamp(pos);
  int u = 0;
  while (i < Length() && u < units) {
    const auto c = static_cast<unsigned char>(text_[static_cast<size_t>(i)]);
    const int len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    u += len == 4 ? 2 : 1;
    i += len;
  }
  return std::min(i, Length());
}

// Counts code points, not UTF-16 units, so a four-byte character is one here; a reversed range
// gives 0.
int EquationsText::CharactersBetween(int from, int to) const {
  from = Clamp(from);
  to = Clamp(to);
  if (to <= from) return 0;
  return CountCodePoints(std::string_view(text_).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

}  // namespace zor
