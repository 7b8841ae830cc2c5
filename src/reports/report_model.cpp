/*
 * Keeps variable values and plot pictures inside the Report's rich text up to date. Insertions
 * that can be updated are delimited by hidden byte sequences. FindReportMarkers() returns them as
 * offsets into a paragraph's flat text, and refresh, renumbering and export edit through
 * ReplaceRange() from the last marker to the first, so that earlier offsets stay true. r.vars
 * remembers what was last shown of a variable. A codec wrapped round the Diagram's objects section
 * loads the Report after the Diagram and commits it before the Diagram is stored, taking pending
 * edits from the view first.
 */
#include "reports/report_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "app/variable_references.h"
#include "core/charsets.h"
#include "core/document_resets.h"
#include "core/document_state.h"
#include "core/formatted_names.h"
#include "core/handles.h"
#include "core/model_events.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "diagram/diagram_model.h"
#include "documents/doc_model.h"
#include "documents/section_codec.h"
#include "equations/solution_state.h"
#include "plots/model/plot_list.h"
#include "plots/output/plot_output.h"
#include "windows/equations/commands.h"

namespace zor {

// Loading and reset assign a fresh ReportDocument to this object, so references to it stay valid
// while pointers into its paragraphs or vars do not.
ReportDocument& TheReport() {
  // The one open document's Report, as TheDiagram() is its Diagram.
  static ReportDocument report;
  return report;
}

namespace {

// ---- Flat text of a paragraph ----

constexpr char kPictureByte = '\x01';

// A paragraph's runs as one byte string with two flags for each byte. The three members have equal
// length, so one offset indexes them all.
struct FlatText {
  std::string s;
  std::vector<uint8_t> hidden;
  std::vector<uint8_t> picture;
};

// Offsets count bytes, not characters. A picture takes exactly one byte, the same length SplitAt()
// and FormatAt() give it; the three must agree or marker offsets would point at the wrong run.
FlatText Flatten(const RichParagraph& p) {
  FlatText f;
  for (const RichRun& r : p.runs) {
    if (r.picture) {
      f.s += kPictureByte;
      f.hidden.push_back(r.format.hidden);
      f.picture.push_back(1);
      continue;
    }
    f.s += r.text;
    f.hidden.insert(f.hidden.end(), r.text.size(), r.format.hidden);
    f.picture.insert(f.picture.end(), r.text.size(), 0);
  }
  return f;
}

// True only if `what` stands at `at` with each of its bytes hidden and none a picture, so "##0"
// typed as visible text is no marker. The length test also keeps compare() within the string.
bool HiddenAt(const FlatText& f, size_t at, std::string_view what) {
  if (at + what.size() > f.s.size() || f.s.compare(at, what.size(), what) != 0) return false;
  for (size_t k = at; k < at + what.size(); ++k)
    if (!f.hidden[k] || f.picture[k]) return false;
  return true;
}

// A visible match is stepped over by one byte, so a hidden match that overlaps it or follows it is
// still found.
size_t FindHidden(const FlatText& f, size_t from, std::string_view what) {
  for (size_t at = f.s.find(what, from); at != std::string::npos; at = f.s.find(what, at + 1))
    if (HiddenAt(f, at, what)) return at;
  return std::string::npos;
}

// A run boundary at byte `off` of the paragraph's flat text: the index of the
// run that starts there (runs.size() at the end).
size_t SplitAt(RichParagraph& p, size_t off) {
  size_t pos = 0;
  for (size_t i = 0; i < p.runs.size(); ++i) {
    if (pos == off) return i;
    const size_t len = p.runs[i].picture ? 1 : p.runs[i].text.size();
    // The offset falls inside this run. With runs "abc" and "def" and offset 4, "d" stays and "ef"
    // becomes a new run at index 2. A picture is one byte long and so cannot be divided here.
    if (off < pos + len) {
      RichRun tail = p.runs[i];
      tail.text = p.runs[i].text.substr(off - pos);
      p.runs[i].text.resize(off - pos);
      p.runs.insert(p.runs.begin() + static_cast<long>(i) + 1, std::move(tail));
      return i + 1;
    }
    pos += len;
  }
  return p.runs.size();
}

// Adjacent text runs of one format as one run, empty text runs dropped.
std::vector<RichRun> Merged(const std::vector<RichRun>& runs) {
  // Brings a run list into one form for comparison, so that ReplaceRange() does not take a
  // different division into runs for a change of text.
  std::vector<RichRun> out;
  for (const RichRun& r : runs) {
    if (!r.picture && r.text.empty()) continue;
    if (!r.picture && !out.empty() && !out.back().picture && out.back().format == r.format) out.back().text += r.text;
    else out.push_back(r);
  }
  return out;
}

// Replaces bytes [a, b) of the paragraph by `runs`; nothing when they say the
// same. Answers whether the paragraph changed.
bool ReplaceRange(RichParagraph& p, size_t a, size_t b, const std::vector<RichRun>& runs) {
  // SplitAt() divides runs even when the content turns out to be the same, so the work is done on
  // a copy and p keeps its runs if nothing changes.
  RichParagraph copy = p;
  const size_t ia = SplitAt(copy, a);
  // b must not lie before a. The split at b then adds a run only behind index ia, which stays
  // valid.
  const size_t ib = SplitAt(copy, b);
  const std::vector<RichRun> old(copy.runs.begin() + static_cast<long>(ia), copy.runs.begin() + static_cast<long>(ib));
  if (Merged(old) == Merged(runs)) return false;
  copy.runs.erase(copy.runs.begin() + static_cast<long>(ia), copy.runs.begin() + static_cast<long>(ib));
  copy.runs.insert(copy.runs.begin() + static_cast<long>(ia), runs.begin(), runs.end());
  p = std::move(copy);
  return true;
}

// The format of the run that holds byte `off`.
RichCharFormat FormatAt(const RichParagraph& p, size_t off) {
  size_t pos = 0;
  for (const RichRun& r : p.runs) {
    const size_t len = r.picture ? 1 : r.text.size();
    if (off < pos + len) return r.format;
    pos += len;
  }
  // An offset at or past the end takes the last run's format, and a paragraph without runs the
  // default one.
  return p.runs.empty() ? RichCharFormat{} : p.runs.back().format;
}

// Keeps the font attributes but drops what belongs to a marker or a script. RefreshReport() passes
// in the format of the hidden marker itself, and without this the visible text built from it would
// be hidden too.
RichCharFormat Plain(RichCharFormat f) {
  f.hidden = f.protect = false;
  f.script = RichScript::None;
  f.offset = 0;
  return f;
}

// The characters that end a subscript or superscript in MarkSubSupInText().
bool IsDelimiter(char c) {
  static constexpr std::string_view kDelimiters = " =+-*/^(){},:;[]\"\r";
  return kDelimiters.find(c) != std::string_view::npos;
}

// Variable numbers start at 1. Numbers parsed from the text may be 0 or too large and have to pass
// here before MainBlock().Var() is asked.
bool ValidVar(int varNo) { return varNo >= 1 && varNo <= MainBlock().NVars(); }

// Insertion types that show the variable's value (1 value, 2 value and
// units, 3 name = value and units, 6 name = value).
bool ShowsValue(int type) { return type == 1 || type == 2 || type == 3 || type == 6; }

// The colour of a value left out.
constexpr uint32_t kStaleValueGrey = 0x808080;

// InUse 0 gives "n/a" before the value is looked at. A string variable's Value is the index of its
// string, hence the rounding. The text is formatted even when it will be left out, because its
// length sets the number of stars: "12.5" gives four, an empty text one.
std::string ShownValueText(const VariableRec& v) {
  if (v.InUse == 0) return "n/a";
  // A string in quotes, as the Solution window lists it.
  const std::string value = v.isStringVar ? "'" + StringByIndex(static_cast<int>(std::lround(v.Value))) + "'"
                                          : FormatNumber(v.Value, v.DisplayF);
  // A value that is no solution of the equations as they stand (after an
  // edit, before a solve) is left out, one star a character, as a printed
  // Diagram leaves out a stale output.
  if (!ValueStands(v)) return std::string(std::max<size_t>(value.size(), 1), '*');
  return value;
}

}  // namespace

// ---- Markers ----

std::vector<ReportMarker> FindReportMarkers(const std::vector<RichParagraph>& paragraphs) {
  // Each paragraph is scanned alone, so a marker cannot span two. The results ascend and do not
  // overlap, which the callers that edit from the last marker back depend on.
  std::vector<ReportMarker> out;
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    const FlatText f = Flatten(paragraphs[p]);
    size_t i = 0;
    while ((i = FindHidden(f, i, "##")) != std::string::npos) {
      ReportMarker m;
      m.paragraph = p;
      m.start = i;
      if (HiddenAt(f, i, "##97_")) {
        const size_t close = FindHidden(f, i + 5, "##98");
        // A plot marker without its hidden "##98" ends the scan of this paragraph, unlike an
        // unclosed variable marker, which is stepped over.
        if (close == std::string::npos) break;
        m.plot = true;
        // PlotInsertionRuns() writes "_" before "##98", and that one underscore is cut off:
        // "##97_Flow_##98" gives "Flow". The test on close keeps the length from wrapping below
        // zero when nothing stands between the two parts.
        m.caption = f.s.substr(i + 5, close > i + 5 && f.s[close - 1] == '_' ? close - 1 - (i + 5) : close - (i + 5));
        m.textStart = m.textEnd = close + 4;
        m.end = m.textEnd;
        // Visible blanks and tabs may stand between the marker and its picture. If a picture
        // follows, end takes them in and end - 1 is the picture's byte, which RefreshReport()
        // replaces; otherwise end stays behind "##98".
        size_t k = m.end;
        while (k < f.s.size() && !f.picture[k] && (f.s[k] == ' ' || f.s[k] == '\t') && !f.hidden[k]) ++k;
        if (k < f.s.size() && f.picture[k]) {
          m.end = k + 1;
          m.hasPicture = true;
        }
        out.push_back(m);
        i = m.end;
        continue;
      }
      // "##0", the type digit, "_", the number, "_".
      size_t k = i + 3;
      // The length is checked before the digit is read. A mismatch moves the scan just past this
      // "##", so a marker further on is still found.
      if (!HiddenAt(f, i, "##0") || k >= f.s.size() || !std::isdigit(static_cast<unsigned char>(f.s[k])) ||
          !HiddenAt(f, k + 1, "_")) {
        i += 2;
        continue;
      }
      m.type = f.s[k] - '0';
      size_t n = k + 2;
      std::string digits;
      while (n < f.s.size() && f.hidden[n] && f.s[n] != '_' && digits.size() < 12) digits += f.s[n++];
      if (!HiddenAt(f, n, "_")) {
        i += 2;
        continue;
      }
      // For "##03_12_x=5##99" at offset 0 the type digit is at 3, the number starts at 5,
      // textStart is 8, textEnd 11 and end 15.
      m.textStart = n + 1;
      const size_t close = FindHidden(f, m.textStart, "##99");
      if (close == std::string::npos) {
        i = m.textStart;
        continue;
      }
      const bool number = !digits.empty() && std::all_of(digits.begin(), digits.end(),
                                                           [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
      // Nine digits fit an int, so stoi() cannot overflow. Anything else gives 0, which ValidVar()
      // rejects; the marker is still listed, so export can strip it.
      m.varNo = number && digits.size() <= 9 ? std::stoi(digits) : 0;
      m.textEnd = close;
      m.end = close + 4;
      out.push_back(m);
      i = m.end;
    }
  }
  return out;
}

// ---- Display text ----

std::vector<ReportTextPiece> MarkSubSupInText(const std::string& text) {
  // One pass with a single state: "_" opens a subscript, "^" or "|" a superscript, and a delimiter
  // ends either. "[m^2/s]" becomes "[m", a raised "2" and "/s]".
  std::vector<ReportTextPiece> out;
  RichScript state = RichScript::None;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) out.push_back({cur, state});
    cur.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (state != RichScript::None && IsDelimiter(c)) {
      flush();
      state = RichScript::None;
      // the delimiter is read again outside the run ("^" may start one)
    }
    if (c == '_' && state != RichScript::Super) {
      if (state == RichScript::Sub) {
        // A second "_" inside a subscript separates indices: x_1_2 has the subscript 1,
        // ListSeparator, 2. Inside a superscript "_" stays as text.
        cur += ListSeparator;
        continue;
      }
      // "_dot", "_bar" and "_hat" in either case are dropped from the text. The i += 3 and the
      // loop's own step skip all four bytes, so x_dot_1 gives "x" with the subscript 1.
      const std::string next = UpperCase(text.substr(i + 1, 3));
      if (next == "DOT" || next == "BAR" || next == "HAT") {
        i += 3;
        continue;
      }
      flush();
      state = RichScript::Sub;
      continue;
    }
    // "^" is a delimiter as well, so it ends a running script and opens a new superscript. "|" is
    // not, and inside a script it stays as text.
    if ((c == '^' || c == '|') && state == RichScript::None) {
      flush();
      state = RichScript::Super;
      continue;
    }
    cur += c;
  }
  flush();
  // Trailing blanks go.
  while (!out.empty()) {
    std::string& t = out.back().text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty()) break;
    out.pop_back();
  }
  return out;
}

std::vector<ReportTextPiece> VariableDisplayText(int type, int varNo) {
  if (!ValidVar(varNo)) return {{"??", RichScript::None}};
  const VariableRec& v = MainBlock().Var(varNo);
  const std::string value = ShownValueText(v);
  const std::string units = v.Units.empty() ? std::string() : " [" + v.Units + "]";
  // The name as the Solution window sets it; the value (a string's too)
  // as it stands; the units with their exponents raised.
  std::vector<ReportTextPiece> name;
  for (const NameScriptPiece& p : NameScriptPieces(v.Name, FormatInfo().ShowSubscripts))
    name.push_back({p.text, p.script < 0 ? RichScript::Sub : p.script > 0 ? RichScript::Super : RichScript::None});
  std::vector<ReportTextPiece> out;
  // Joins neighbours of the same script, so that the plain end of a name and the "=" with the
  // value become one piece and later one run.
  auto add = [&out](std::vector<ReportTextPiece> pieces) {
    for (ReportTextPiece& p : pieces) {
      if (!out.empty() && out.back().script == p.script) out.back().text += p.text;
      else out.push_back(std::move(p));
    }
  };
  // Type 3 for a variable x of 5 m gives "x=5 [m]". Types not listed here, 5 among them, show the
  // name alone.
  switch (type) {
    case 1: add({{value, RichScript::None}}); break;
    case 2: add({{value, RichScript::None}}); add(MarkSubSupInText(units)); break;
    case 3: add(name); add({{"=" + value, RichScript::None}}); add(MarkSubSupInText(units)); break;
    case 4: add(MarkSubSupInText(units)); break;
    case 6: add(name); add({{"=" + value, RichScript::None}}); break;
    default: add(name); break;
  }
  while (!out.empty() && out.back().script == RichScript::None && !out.back().text.empty() &&
         out.back().text.back() == ' ') {
    out.back().text.pop_back();
    if (out.back().text.empty()) out.pop_back();
  }
  if (out.empty()) out.push_back({"", RichScript::None});
  return out;
}

// Builds a hidden opening part, the visible protected text and a hidden "##99"; type 1 of variable
// 12 opens with "##01_12_". This layout has to match what FindReportMarkers() parses. The two
// spaces added for `blanks` lie outside the marker, so a refresh leaves them alone.
std::vector<RichRun> VariableInsertionRuns(int type, int varNo, const RichCharFormat& base, bool blanks) {
  const RichCharFormat plain = Plain(base);
  RichCharFormat marker = plain;
  marker.hidden = marker.protect = true;
  RichCharFormat shown = plain;
  shown.protect = true;
  // A value left out is greyed as well.
  if (ShowsValue(type) && ValidVar(varNo) && !ValueStands(MainBlock().Var(varNo))) shown.colour = kStaleValueGrey;
  std::vector<RichRun> runs;
  runs.push_back({"##0" + std::to_string(type) + "_" + std::to_string(varNo) + "_", marker, std::nullopt});
  for (const ReportTextPiece& p : VariableDisplayText(type, varNo)) {
    RichCharFormat f = shown;
    if (p.script != RichScript::None) {
      // A third of the height off the line, two thirds of the size.
      f.offset = (p.script == RichScript::Sub ? -1 : 1) * (plain.halfPoints / 3);
      // With 24 half-points the script is shifted by 8 and set in 16.
      f.halfPoints = plain.halfPoints * 2 / 3;
    }
    if (!p.text.empty()) runs.push_back({p.text, f, std::nullopt});
  }
  runs.push_back({"##99", marker, std::nullopt});
  if (blanks) runs.push_back({"  ", plain, std::nullopt});
  return runs;
}

// The limit is absolute for values up to 0.01 and relative above: near 0 a difference over 1e-8
// counts, at 100 it must exceed 1e-6. A current value of -9999 is not reported as a change.
bool ReportValueChanged(double shown, double current) {
  if (current == -9999) return false;
  const double d = std::fabs(current - shown);
  return std::fabs(current) <= 0.01 ? d > 1e-8 : d > 1e-8 * std::fabs(current);
}

// ---- The list ----

void RebuildReportVars(ReportDocument& r) {
  // One entry is made for each variable marker, so a variable inserted twice is listed twice.
  // Value, Units and InsertType keep the record's defaults until RefreshReport() fills them.
  r.vars.clear();
  for (const ReportMarker& m : FindReportMarkers(r.text.paragraphs)) {
    if (m.plot || !ValidVar(m.varNo)) continue;
    ReportVarRec e;
    e.VarNo = m.varNo;
    e.Name = MainBlock().Var(m.varNo).Name;
    e.DisplayF = MainBlock().Var(m.varNo).DisplayF;
    r.vars.push_back(e);
  }
}

namespace {


// Returns the first entry of the variable. The pointer goes into r.vars and does not survive a
// push_back(), so RefreshReport() looks it up again for each marker.
ReportVarRec* Entry(ReportDocument& r, int varNo) {
  for (ReportVarRec& e : r.vars)
    if (e.VarNo == varNo) return &e;
  return nullptr;
}

// Whether the shown text of a marker of type t for an entry is out of date
// (and the entry takes the marker's type and the variable's use).
bool InsertedVarChanged(ReportVarRec& e, int t) {
  const VariableRec& v = MainBlock().Var(e.VarNo);
  const bool value = ReportValueChanged(e.Value, v.Value);
  const bool units = e.Units != v.Units, name = e.Name != v.Name;
  // Only what type t shows is compared: new units matter to types 2, 3 and 4 but not to type 1.
  bool changed = t != e.InsertType;
  switch (t) {
    case 1: changed |= value; break;
    case 2: changed |= value || units; break;
    case 3: changed |= value || units || name; break;
    case 4: changed |= units; break;
    case 5: changed |= name; break;
    case 6: changed |= name || value; break;
    default: break;
  }
  // A variable with InUse 0 is reported as changed at each call. That costs no edit, since
  // ReplaceRange() drops a replacement that says the same.
  changed |= v.InUse != e.InUse || v.InUse == 0;
  changed |= !(v.DisplayF == e.DisplayF);
  // Value, Units and Name are not taken over here, so further markers of the variable still
  // compare with the old ones. RefreshReport() updates them after its loop.
  e.InsertType = t;
  e.InUse = v.InUse;
  return changed;
}

}  // namespace

// ---- Plots ----

bool ReportPlotPicture(int number, RichPicture& picture, std::string& reason) {
  // The plot as the Plot window would show it now, hidden or not.
  PlotTab* tab = PlotTabForPicture(number);
  if (tab == nullptr) {
    reason = "there is no plot " + std::to_string(number);
    return false;
  }
  PictureRequest r;
  r.Format = PictureFormat::Png;
  r.Color = FormatInfo().CopyPlotInColor;
  r.Caption = PlotTabCaption(Plots(), number);
  ReportPicture out;
  if (!PlotPictures().ReportPicture(*tab, r, out, reason)) return false;
  // picture is written only after the last step that can fail, so on false the caller's picture is
  // unchanged.
  picture = RichPicture{};
  picture.format = RichPictureFormat::Png;
  picture.bytes = std::move(out.Png);
  picture.width = out.Width;
  picture.height = out.Height;
  picture.goalWidth = out.GoalWidth;
  picture.goalHeight = out.GoalHeight;
  return true;
}

// The caption alone serves while no other tab has it. If two tabs are captioned "Flow", number 3
// is named "Flow_3", which ReportPlotOfMarker() takes apart again.
std::string ReportPlotMarkerName(int number) {
  const std::string caption = PlotTabCaption(Plots(), number);
  for (int n = 1; n <= Plots().Count(); ++n)
    if (n != number && PlotTabCaption(Plots(), n) == caption) return caption + "_" + std::to_string(number);
  return caption;
}

int ReportPlotOfMarker(const std::string& name) {
  const PlotList& plots = Plots();
  auto first = [&plots](const std::string& caption) {
    for (int n = 1; n <= plots.Count(); ++n)
      if (PlotTabCaption(plots, n) == caption) return n;
    return 0;
  };
  // A tab of its own name, unless that name is shared: then the number the
  // marker carries picks among the tabs of that caption.
  const int exact = first(name);
  const size_t bar = name.rfind('_');
  // One to eight digits must follow the last underscore, which also keeps stoi() from overflowing.
  if (bar != std::string::npos && bar + 1 < name.size() && bar + 10 > name.size() &&
      std::all_of(name.begin() + static_cast<long>(bar) + 1, name.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const std::string caption = name.substr(0, bar);
    const int n = std::stoi(name.substr(bar + 1));
    // "Flow_3" means tab 3 if that tab is captioned "Flow". If not, a tab really captioned
    // "Flow_3" is taken, and without one the first "Flow". The result is 0 when none of these
    // exists.
    if (exact == 0 || first(caption) != 0) {
      if (n >= 1 && n <= plots.Count() && PlotTabCaption(plots, n) == caption) return n;
      // The tabs were renumbered since: the first of that caption.
      if (exact == 0) return first(caption);
    }
  }
  return exact;
}

// An empty result means that the picture could not be made, and reason then says why. Without
// autoUpdate no marker is written, so FindReportMarkers() does not list the picture and later
// refreshes leave it as it was inserted.
std::vector<RichRun> PlotInsertionRuns(int number, const RichCharFormat& base, bool autoUpdate, std::string& reason) {
  RichPicture pic;
  if (!ReportPlotPicture(number, pic, reason)) return {};
  const RichCharFormat plain = Plain(base);
  std::vector<RichRun> runs;
  if (autoUpdate) {
    RichCharFormat hidden = plain;
    hidden.hidden = true;
    runs.push_back({"##97_" + ReportPlotMarkerName(number) + "_##98", hidden, std::nullopt});
  }
  runs.push_back({std::string(), plain, std::move(pic)});
  return runs;
}

// ---- Editing ----

std::pair<size_t, size_t> InsertReportParagraphs(std::vector<RichParagraph>& paragraphs, size_t paragraph,
                                                 size_t offset, const std::vector<RichParagraph>& pieces) {
  // The paragraph is split at the offset; the first piece joins the front part and the rest moves
  // behind the last piece. Inserting "X" and "Y" between "ab" and "cd" gives "abX" and "Ycd". The
  // answer is the end of the inserted text, here offset 1 of the second paragraph.
  if (paragraphs.empty()) paragraphs.emplace_back();
  paragraph = std::min(paragraph, paragraphs.size() - 1);
  if (pieces.empty()) return {paragraph, offset};
  RichParagraph& p = paragraphs[paragraph];
  const size_t at = SplitAt(p, offset);
  RichParagraph tail = p;
  tail.runs.assign(p.runs.begin() + static_cast<long>(at), p.runs.end());
  p.runs.resize(at);
  p.runs.insert(p.runs.end(), pieces[0].runs.begin(), pieces[0].runs.end());
  std::vector<RichParagraph> more(pieces.begin() + 1, pieces.end());
  size_t lastPara = paragraph;
  if (!more.empty()) {
    // This insertion may move the paragraphs in memory. The reference p must not be used after it,
    // so the last paragraph is fetched again by index.
    paragraphs.insert(paragraphs.begin() + static_cast<long>(paragraph) + 1, more.begin(), more.end());
    lastPara = paragraph + more.size();
  }
  RichParagraph& last = paragraphs[lastPara];
  // Measured before the tail is appended, so that it marks where the inserted text ends.
  const size_t end = Flatten(last).s.size();
  last.runs.insert(last.runs.end(), tail.runs.begin(), tail.runs.end());
  return {lastPara, end};
}

// Takes the format of the byte before the offset, or of the first byte at offset 0.
RichCharFormat ReportFormatAt(const RichParagraph& p, size_t offset) {
  return FormatAt(p, offset > 0 ? offset - 1 : 0);
}

// ---- Refresh ----

bool RefreshReport(ReportDocument& r) {
  if (r.text.paragraphs.empty()) return false;
  bool changed = false;
  const bool solved = SolutionAvailable();
  const std::vector<ReportMarker> markers = FindReportMarkers(r.text.paragraphs);
  // From the last marker back, so that the offsets of earlier ones stay.
  for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
    const ReportMarker& m = *it;
    RichParagraph& p = r.text.paragraphs[m.paragraph];
    if (m.plot) {
      // When the plot is gone or cannot be drawn, the marker is skipped and a picture already in
      // the text stays.
      const int number = ReportPlotOfMarker(m.caption);
      if (number == 0) continue;
      RichPicture pic;
      std::string why;
      if (!ReportPlotPicture(number, pic, why)) continue;
      const RichCharFormat f = Plain(FormatAt(p, m.start));
      if (m.hasPicture) {
        // The old picture keeps its place; only its data and size change.
        changed |= ReplaceRange(p, m.end - 1, m.end, {{std::string(), f, std::move(pic)}});
      } else {
        // The range is empty, so the picture is inserted directly behind "##98" and nothing is
        // removed.
        changed |= ReplaceRange(p, m.textEnd, m.textEnd, {{std::string(), f, std::move(pic)}});
      }
      continue;
    }
    if (!ValidVar(m.varNo)) continue;
    ReportVarRec* e = Entry(r, m.varNo);
    // The variables hold a solution of the current equations only while one
    // stands: until then a shown value is left out (a value given from
    // outside the equations is shown as it is), and the first refresh with
    // a solution writes it again.
    if (!solved && ShowsValue(m.type)) {
      // Without a solution the marker is compared with what it should read now, not with the
      // entry. The bytes alone would miss a change of colour, so the format of the first visible
      // run is compared as well.
      std::vector<RichRun> runs = VariableInsertionRuns(m.type, m.varNo, FormatAt(p, m.start), false);
      std::string now;
      for (const RichRun& run : runs) now += run.text;
      const RichRun* shown = nullptr;
      for (const RichRun& run : runs)
        if (shown == nullptr && !run.format.hidden && !run.text.empty()) shown = &run;
      if (Flatten(p).s.substr(m.start, m.end - m.start) != now ||
          (shown != nullptr && !(FormatAt(p, m.textStart) == shown->format)))
        changed |= ReplaceRange(p, m.start, m.end, runs);
      // 0 is none of the types that show a value, so the next InsertedVarChanged() with such a
      // type reports a change even if the number is the same as before.
      if (e != nullptr) e->InsertType = 0;
      continue;
    }
    // A marker added since RebuildReportVars() ran has no entry yet. The pointer is taken after
    // push_back(), which may move the vector.
    if (e == nullptr) {
      ReportVarRec added;
      added.VarNo = m.varNo;
      r.vars.push_back(added);
      e = &r.vars.back();
    }
    if (!InsertedVarChanged(*e, m.type)) continue;
    changed |= ReplaceRange(p, m.start, m.end, VariableInsertionRuns(m.type, m.varNo, FormatAt(p, m.start), false));
  }
  for (ReportVarRec& e : r.vars) {
    if (!ValidVar(e.VarNo)) continue;
    const VariableRec& v = MainBlock().Var(e.VarNo);
    e.Name = v.Name;
    // Without a solution the entry keeps its former Value, which stays the one
    // ReportValueChanged() compares with.
    if (solved) e.Value = v.Value;
    e.Units = v.Units;
    e.DisplayF = v.DisplayF;
    e.InUse = v.InUse;
  }
  if (changed) MarkRichTextEdited(r.text);
  return changed;
}

// map is indexed by the old number, and numbers it does not cover stay. Each marker is mapped once
// from its old number, so {0, 2, 1} swaps variables 1 and 2 without mixing them up.
bool RenumberReport(ReportDocument& r, const std::vector<int>& map) {
  auto renumbered = [&map](int old) {
    return old >= 1 && old < static_cast<int>(map.size()) ? map[static_cast<size_t>(old)] : old;
  };
  bool changed = false;
  const std::vector<ReportMarker> markers = FindReportMarkers(r.text.paragraphs);
  for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
    if (it->plot || it->varNo < 1) continue;
    const int now = renumbered(it->varNo);
    if (now == it->varNo) continue;
    RichParagraph& p = r.text.paragraphs[it->paragraph];
    RichCharFormat f = FormatAt(p, it->start);
    // Only the opening part is rewritten, "##03_12_" to "##03_9_" for instance. The shown text
    // stays, and f is passed on as it is because this part must remain hidden.
    changed |= ReplaceRange(p, it->start, it->textStart,
                            {{"##0" + std::to_string(it->type) + "_" + std::to_string(now) + "_", f, std::nullopt}});
  }
  for (ReportVarRec& e : r.vars) e.VarNo = renumbered(e.VarNo);
  if (changed) MarkRichTextEdited(r.text);
  return changed;
}

// A variable is added once for each marker, so varNos may hold duplicates. Numbers above NVars()
// are passed on too; 0, the mark of an unreadable number, is not.
void CollectReportReferences(const ReportDocument& r, std::vector<int>& varNos) {
  for (const ReportMarker& m : FindReportMarkers(r.text.paragraphs))
    if (!m.plot && m.varNo > 0) varNos.push_back(m.varNo);
}

// ---- Status bar ----

std::string InsertedVarHint(int varNo) {
  // The hint starts with a blank, as in " x = 5 [m]", and is empty for a number out of range.
  if (!ValidVar(varNo)) return {};
  const VariableRec& v = MainBlock().Var(varNo);
  std::string s = " " + v.Name + " = " + ShownValueText(v);
  if (!v.Units.empty()) s += " [" + v.Units + "]";
  return s;
}

// Both ends count as inside, so between two adjoining markers the earlier one is found. The
// pointer goes into the caller's vector and is valid only as long as that is.
const ReportMarker* MarkerAt(const std::vector<ReportMarker>& markers, size_t paragraph, size_t offset) {
  for (const ReportMarker& m : markers)
    if (!m.plot && m.paragraph == paragraph && offset >= m.start && offset <= m.end) return &m;
  return nullptr;
}

// Text that contains \\ZOR_ in either case is dispatched as a command of the Equations window.
// Other text comes back unaltered as a Web request; nothing is opened here.
LinkRequest ReportLinkClick(const std::string& linkText) {
  if (UpperCase(linkText).find("\\\\ZOR_") != std::string::npos) return DispatchEquationsLink(linkText, EqCommands());
  LinkRequest web;
  web.kind = LinkRequest::Kind::Web;
  web.target = linkText;
  return web;
}

// ---- Export and import ----

std::vector<RichParagraph> StripReportMarkers(const std::vector<RichParagraph>& paragraphs) {
  std::vector<RichParagraph> out = paragraphs;
  const std::vector<ReportMarker> markers = FindReportMarkers(paragraphs);
  for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
    RichParagraph& p = out[it->paragraph];
    if (it->plot) {
      // Ends at textEnd, not at end, so the plot's picture stays in the exported text.
      ReplaceRange(p, it->start, it->textEnd, {});
    } else {
      // The closing part goes first, because removing the opening part would shift textEnd. With
      // the parts at 0 to 8 and 11 to 15, bytes 8 to 11 remain.
      ReplaceRange(p, it->textEnd, it->end, {});
      ReplaceRange(p, it->start, it->textStart, {});
    }
  }
  // Applies to all runs, not only those that stood between markers.
  for (RichParagraph& p : out)
    for (RichRun& r : p.runs) r.format.hidden = r.format.protect = false;
  return out;
}

std::string ReportExportRtf(const std::vector<RichParagraph>& paragraphs) {
  return FormatRichText(StripReportMarkers(paragraphs));
}

std::string ReportExportText(const std::vector<RichParagraph>& paragraphs) {
  std::string text = RichTextPlain(StripReportMarkers(paragraphs));
  if (!paragraphs.empty()) text += "\r\n";
  return text;
}

bool ExportReportFile(const std::vector<RichParagraph>& paragraphs, const std::string& path, std::string& reason) {
  // The extension decides, in either case: .rtf writes rich text, any other name plain text.
  const bool rtf = UpperCase(FileExtension(path)) == ".RTF";
  const std::string bytes = rtf ? ReportExportRtf(paragraphs) : ReportExportText(paragraphs);
  // A new file renamed over the name: a hard link there (another name of
  // someone's file) is replaced, never emptied, and a failed write leaves the
  // old file whole.
  std::string error;
  if (!WriteFileAtomic(path, bytes, &error)) {
    reason = "cannot write " + path + (error.empty() ? "" : ": " + error);
    return false;
  }
  return true;
}

// text is set only on success. missing tells a path where nothing exists from the other failures,
// which leave it false.
bool ImportReportFile(const std::string& path, std::string& text, bool& missing, std::string& reason) {
  missing = false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    missing = !std::filesystem::exists(path, ec);
    reason = missing ? "not found" : "not a file";
    return false;
  }
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    reason = "cannot be read";
    return false;
  }
  // The first bytes decide, not the extension. Rich text is parsed and then reduced to its plain
  // text, so both branches hand back a plain string.
  if (bytes.rfind("{\\rtf", 0) == 0) {
    RichText rich;
    if (!ReadRichText(bytes, rich, reason)) return false;
    text = RichTextPlain(rich.paragraphs);
    return true;
  }
  text = TextFromFile(bytes);
  return true;
}

// ---- Installation ----

namespace {

// g_view points here while no view is installed, so it is not null and the calls through it need
// no test.
ReportView g_noView;
// The installed view of the one Report window (none in console programs).
ReportView* g_view = &g_noView;
// The open document's Report object could not be read: its bytes stay in the
// Diagram model and are written back as they are.
bool g_unreadable = false;

void LoadFromDiagram() {
  ReportDocument& r = TheReport();
  // Starts from an empty document, so nothing of the previous Report survives a failed or empty
  // read. The view is told last, when both the text and r.vars are complete.
  r = ReportDocument{};
  g_unreadable = false;
  const std::vector<uint8_t>& bytes = TheDiagram().ReportText;
  if (!bytes.empty()) {
    std::string why;
    if (!ReadRichText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), r.text, why)) {
      g_unreadable = true;
      r = ReportDocument{};
    }
  }
  RebuildReportVars(r);
  r.justRead = !r.text.paragraphs.empty();
  g_view->ShowReport();
}

// Reading and saving the Diagram's objects section carries the Report along.
class ReportObjectsCodec : public DocumentSectionCodec {
 public:
  // The codec that was installed before this one; it is not owned. InstallReportModel() sets it
  // before installing g_codec, and both Load() and Store() depend on it.
  DocumentSectionCodec* inner = nullptr;
  bool Load(const std::vector<uint8_t>& bytes, double version, bool hasModeChar) override {
    // The inner codec has to run first, as LoadFromDiagram() reads TheDiagram().ReportText. The
    // Report is reloaded even if this fails, and the caller gets the inner result.
    const bool ok = inner->Load(bytes, version, hasModeChar);
    LoadFromDiagram();
    return ok;
  }
  bool Store(bool oldLayout, std::vector<uint8_t>& bytes) override {
    // Puts the current text into TheDiagram().ReportText before the inner codec writes the
    // section; in the other order the latest edits would be missing from it.
    CommitReport();
    return inner->Store(oldLayout, bytes);
  }
};

class ReportReferences : public VariableReferenceHolder {
 public:
  void CollectReferences(std::vector<int>& varNos) const override {
    // Edits still held by the view are taken over first, so the markers are searched in the
    // current text.
    g_view->TakeEdits();
    CollectReportReferences(TheReport(), varNos);
  }
  void Renumber(const std::vector<int>& map) override {
    g_view->TakeEdits();
    // Commits, marks the document and redraws only if a marker's text changed; the entries in
    // r.vars are renumbered in either case.
    if (RenumberReport(TheReport(), map)) {
      CommitReport();
      MarkDocumentChanged();
      g_view->ShowReport();
    }
  }
  // An empty answer permits the purge. With an unreadable Report its markers cannot be found, and
  // the bytes kept would go on naming the old numbers.
  std::string CannotRenumber() const override {
    if (!g_unreadable) return {};
    return "Unused variables cannot be purged from this document: its report could not be read, and the "
           "variables it inserts could not be renumbered.  Nothing was changed.";
  }
};

// Installed once for the process, as the Diagram model they wrap.
ReportObjectsCodec g_codec;
ReportReferences g_references;

}  // namespace

ReportView& TheReportView() { return *g_view; }
void InstallReportView(ReportView* view) { g_view = view != nullptr ? view : &g_noView; }

void CommitReport() {
  g_view->TakeEdits();
  // TheReport() is empty in this case, and writing it would destroy the kept bytes.
  if (g_unreadable) return;
  const RichText& t = TheReport().text;
  std::string bytes;
  // A Report with neither stored text nor paragraphs is written as no bytes at all, which
  // LoadFromDiagram() reads as having no Report.
  if (!t.stored.empty() || !t.paragraphs.empty()) bytes = WriteRichText(t);
  TheDiagram().ReportText.assign(bytes.begin(), bytes.end());
}

void UninstallReportModel() {
  // The former codec is put back only while g_codec is the installed one; a codec laid over it
  // later is left in place.
  if (&SectionCodec(DocumentSection::DiagramObjects) == &g_codec)
    InstallDocumentSectionCodec(DocumentSection::DiagramObjects, g_codec.inner);
  RemoveVariableReferenceHolder(&g_references);
}

void InstallReportModel() {
  DocumentSectionCodec& current = SectionCodec(DocumentSection::DiagramObjects);
  // A second call must not make g_codec its own inner codec, or Load() and Store() would call
  // themselves without end.
  if (&current != &g_codec) {
    g_codec.inner = &current;
    InstallDocumentSectionCodec(DocumentSection::DiagramObjects, &g_codec);
  }
  AddVariableReferenceHolder(&g_references);
  static bool resetAdded = false;  // the reset step is added once per process
  if (!resetAdded) {
    resetAdded = true;
    // UninstallReportModel() does not take this step back, so the flag has to outlast a later
    // reinstallation.
    RegisterDocumentReset([] {
      TheReport() = ReportDocument{};
      g_unreadable = false;
      g_view->ShowReport();
    });
  }
}

}  // namespace zor
