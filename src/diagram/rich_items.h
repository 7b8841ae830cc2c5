// Rich-text items of the Diagram with live values: markers in the text as
// written ("#1T" value, "#2T" value and units, "#3T" name = value and units,
// "#4T" units, "#5T" name) are replaced, in the shown copy, by the variable's
// current value, units or name, names and units set as formatted names
// (subscript and superscript runs, DELTA as the Greek capital delta).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "documents/rich_text.h"

namespace zor {

struct DiagramObject;

// What a marker reads of a variable.
struct MarkerVariable {
  std::string name;   // as spelled in the equations
  std::string value;  // formatted by its display format
  std::string units;  // empty: none
  // The value is no result of the equations as they stand (an input changed,
  // nothing solved yet): it is shown greyed, as a stale output item is.
  bool stale = false;
};
// Looks a name up among the Main variables (any case); nothing when unknown.
// A stale value is printed as stars, as a printed output item leaves it out.
using MarkerLookup = std::function<std::optional<MarkerVariable>(const std::string& name)>;
MarkerLookup MainBlockMarkerLookup(bool printing = false);

// A text split into runs set as a formatted name: "_" starts a subscript
// ("_DOT", "_BAR", "_HAT" are dropped; a second "_" inside one is a comma),
// "^" or "|" a superscript, and a terminator (blank = + - * / ^ ( ) { } , :
// ; [ ] ") ends either. Trailing blanks are trimmed.
std::vector<std::pair<std::string, RichScript>> FormattedNameRuns(const std::string& text);

// The shown paragraphs: every marker replaced (an unknown name keeps its
// digit and name, "#" with another character is dropped with it, a name
// ending in "." is tried without it and the "." kept). `replaced` tells
// whether any marker was found.
std::vector<RichParagraph> ProcessRichTextMarkers(const std::vector<RichParagraph>& written,
                                                  const MarkerLookup& lookup, bool* replaced = nullptr);

// What a rich-text object shows: its text as written in edit mode, with the
// markers replaced through lookup in run mode. Bytes that do not read as
// rich text show nothing. The window, its printing and its pictures all draw
// this.
std::vector<RichParagraph> ShownRichText(const DiagramObject& o, bool editMode, const MarkerLookup& lookup);

}  // namespace zor
