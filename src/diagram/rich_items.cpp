/*
 * Turns stored rich text into the paragraphs to draw, working on a copy so that the markers are
 * there again for the next drawing. ShownRichText decodes the bytes and, in run mode, passes them
 * to ProcessRichTextMarkers, which scans each run, asks the lookup for the variable and appends
 * the replacement in the run's own format. Names and units are split by FormattedNameRuns into
 * plain, subscript and superscript pieces, and Append joins neighbours of equal format. The scan
 * reaches variables only through the lookup it is given; MainBlockMarkerLookup supplies one that
 * reads the Main block.
 */
#include "diagram/rich_items.h"

#include <string_view>

#include "core/model.h"
#include "core/numformat.h"
#include "core/textutil.h"
#include "core/values.h"
#include "core/varupkeep.h"
#include "diagram/diagram_model.h"
#include "equations/solution_state.h"

namespace zor {
namespace {

// The colour of a stale value, as a greyed output item's.
constexpr uint32_t kStaleMarkerGrey = 0x808080;

// Characters that end a marker's name.
bool EndsName(char c) {
  // Square brackets are absent here, so a marker can name T[2] whole. EndsRun does stop at them:
  // in x_a[2] only the a is a subscript.
  static const std::string kEnd = " =+-*/^(){},:;\r\"\\";
  return kEnd.find(c) != std::string::npos || static_cast<unsigned char>(c) == 192;
}
bool EndsRun(char c) {
  static const std::string kEnd = " =+-*/^(){},:;[]\r\"";
  // The cast matters where char is signed: the byte would be negative there and never equal 192.
  return kEnd.find(c) != std::string::npos || static_cast<unsigned char>(c) == 192;
}

void Append(std::vector<RichRun>& out, const RichCharFormat& f, const std::string& text, RichScript script) {
  if (text.empty()) return;
  RichCharFormat g = f;
  // None keeps the script the format already has rather than clearing it.
  if (script != RichScript::None) g.script = script;
  if (!out.empty() && !out.back().picture && out.back().format == g) {
    out.back().text += text;
    return;
  }
  RichRun r;
  r.text = text;
  r.format = g;
  out.push_back(std::move(r));
}

void AppendFormatted(std::vector<RichRun>& out, const RichCharFormat& f, std::string text) {
  // Only the start is tested: DeltaP=7 becomes the Greek letter and P=7, while a DELTA further on
  // stays as written.
  if (UpperCase(text).rfind("DELTA", 0) == 0) {
    Append(out, f, "\xCE\x94", RichScript::None);  // the Greek capital delta
    text.erase(0, 5);
  }
  for (const auto& [piece, script] : FormattedNameRuns(text)) Append(out, f, piece, script);
}

std::string Replacement(int digit, const MarkerVariable& v, bool& formatted) {
  const std::string units = v.units.empty() ? std::string() : " [" + v.units + "]";
  // A bare value is shown character for character; the other forms hold a name or units, where m^2
  // needs its superscript.
  formatted = digit != 1;
  switch (digit) {
    case 1: return v.value;
    case 2: return v.value + units;
    case 3: return v.name + "=" + v.value + units;
    case 4: return v.units.empty() ? std::string() : "[" + v.units + "]";
    default: return v.name;
  }
}

}  // namespace

MarkerLookup MainBlockMarkerLookup(bool printing) {
  // The block is read when the lookup is called, not when it is made, so a lookup that is kept
  // gives current values.
  return [printing](const std::string& name) -> std::optional<MarkerVariable> {
    const int n = VariableIndexByName(MainBlock(), UpperCase(name));
    if (n < 1) return std::nullopt;
    const VariableRec& r = MainBlock().Var(n);
    MarkerVariable v;
    v.name = r.Name;
    // The same rule as the output items: before the first solve a value that
    // is no input given from outside is none; later, one that is no solution
    // of the equations as they stand is stale.
    const bool none = NoResultYet(r) && !DirectValueCurrent(r);
    v.value = none || IsNotSet(r.Value) || r.Value == kCleared ? "????" : FormatNumber(r.Value, r.DisplayF);
    v.stale = none || (r.InUse != 0 && !ValueStands(r) && !DirectValueCurrent(r));
    // One star for each character, so 0.0039 prints as six stars; the question marks stay, as they
    // show no number.
    if (v.stale && printing && v.value != "????") v.value = std::string(v.value.size(), '*');
    if (!r.Units.empty() && r.Units != "-") v.units = r.Units;
    return v;
  };
}

std::vector<std::pair<std::string, RichScript>> FormattedNameRuns(const std::string& input) {
  // The added blank is a terminator, so a script still open at the end is closed inside the loop;
  // the trimming below removes it again.
  const std::string s = input + " ";
  std::vector<std::pair<std::string, RichScript>> out;
  std::string cur;
  RichScript open = RichScript::None;
  auto flush = [&](RichScript script) {
    // Script pieces are cut to 30 characters; plain text keeps its full length.
    if (!cur.empty()) out.emplace_back(script == RichScript::None ? cur : cur.substr(0, 30), script);
    cur.clear();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (open != RichScript::None && EndsRun(c)) {
      flush(open);
      open = RichScript::None;
      // The terminator itself opens the next plain piece: T_1=300 gives T, subscript 1, then =300.
      cur += c;
      continue;
    }
    if (c == '_' && open != RichScript::Super) {
      const std::string next = UpperCase(s.substr(i + 1, 3));
      if (open == RichScript::None && (next == "DOT" || next == "BAR" || next == "HAT")) {
        // Skips the three letters, and the loop's own step passes the underscore: Q_dot gives Q.
        i += 3;
        continue;
      }
      if (open == RichScript::Sub) {
        cur += ',';
        continue;
      }
      flush(RichScript::None);
      open = RichScript::Sub;
      continue;
    }
    if ((c == '^' || c == '|') && open == RichScript::None) {
      flush(RichScript::None);
      open = RichScript::Super;
      continue;
    }
    cur += c;
  }
  flush(open);
  // Trailing blanks go.
  while (!out.empty()) {
    // A piece of nothing but blanks is removed whole, and the one before it is then trimmed in
    // turn.
    std::string& t = out.back().first;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty()) break;
    out.pop_back();
  }
  return out;
}

std::vector<RichParagraph> ProcessRichTextMarkers(const std::vector<RichParagraph>& written,
                                                  const MarkerLookup& lookup, bool* replaced) {
  bool any = false;
  std::vector<RichParagraph> shown = written;
  for (RichParagraph& p : shown) {
    std::vector<RichRun> runs;
    for (const RichRun& run : p.runs) {
      // Pictures and runs without a marker are copied as they are, without being joined to their
      // neighbours.
      if (run.picture || run.text.find('#') == std::string::npos) {
        runs.push_back(run);
        continue;
      }
      const std::string& t = run.text;
      std::string plain;
      for (size_t i = 0; i < t.size();) {
        if (t[i] != '#') {
          plain += t[i++];
          continue;
        }
        if (i + 1 >= t.size() || t[i + 1] < '1' || t[i + 1] > '5') {
          i += i + 1 < t.size() ? 2 : 1;  // dropped with the character after it
          continue;
        }
        any = true;
        const int digit = t[i + 1] - '0';
        size_t j = i + 2;
        while (j < t.size() && t[j] == ' ') ++j;
        // Blanks between digit and name are skipped, and a name stops at 29 characters; what
        // follows is scanned as ordinary text.
        const size_t start = j;
        while (j < t.size() && !EndsName(t[j]) && j - start < 29) ++j;
        std::string name = t.substr(start, j - start);
        std::optional<MarkerVariable> v = lookup(name);
        std::string after;
        // A full stop does not end a name, so "#3T_1." first looks up "T_1." and then "T_1", with
        // the stop put back after the replacement.
        if (!v && name.size() > 1 && name.back() == '.') {
          v = lookup(name.substr(0, name.size() - 1));
          if (v) after = ".";
        }
        if (!v) {
          plain += std::to_string(digit) + name;
        } else {
          // The text before the marker must go out first, to keep its place and its own colour.
          Append(runs, run.format, plain, RichScript::None);
          plain.clear();
          bool formatted = false;
          const std::string text = Replacement(digit, *v, formatted);
          RichCharFormat f = run.format;
          // Units and names alone are never greyed, since they do not depend on a solution.
          if (v->stale && digit <= 3) f.colour = kStaleMarkerGrey;
          if (formatted) AppendFormatted(runs, f, text);
          else Append(runs, f, text, RichScript::None);
          plain = after;
        }
        i = j;
      }
      Append(runs, run.format, plain, RichScript::None);
    }
    p.runs = std::move(runs);
  }
  if (replaced) *replaced = any;
  return shown;
}

std::vector<RichParagraph> ShownRichText(const DiagramObject& o, bool editMode, const MarkerLookup& lookup) {
  if (o.RichText.empty()) return {};
  RichText text;
  std::string reason;
  const std::string_view bytes(reinterpret_cast<const char*>(o.RichText.data()), o.RichText.size());
  if (!ReadRichText(bytes, text, reason)) return {};
  // Returns before the lookup is used, so edit mode shows the markers themselves.
  if (editMode) return text.paragraphs;
  return ProcessRichTextMarkers(text.paragraphs, lookup);
}

}  // namespace zor
