// The macro commands of the Lookup tables: NEWLOOKUP, OPENLOOKUP,
// DELETELOOKUP, INSERTLOOKUPCOL, CLEARLOOKUPCOL and LOOKUPCOLINFO. They name
// tables as the table commands do (macro_table_commands.h).
#include "macros/macro_lookup_commands.h"

#include <algorithm>
#include <cmath>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/values.h"
#include "equations/vartable.h"
#include "macros/macro_arguments.h"
#include "macros/macro_table_arguments.h"
#include "macros/macro_table_commands.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"

namespace zor {

namespace {

// The column of a Lookup table by its name (the title up to its line break,
// any case) or, failing that, by its number; 0 when none.
int FindLookupColumn(const TableRec& t, const std::string& name, int number) {
  // A name that matches no column falls through to the number. The one caller fills in either the
  // name or the number, so an unknown name arrives with number 0 and the result is 0. When two
  // columns share a name, the first one wins.
  if (!name.empty())
    for (size_t i = 0; i < t.Columns.size(); ++i)
      if (EqualNoCase(t.Columns[i].Name(), name)) return static_cast<int>(i) + 1;
  if (number > 0 && number <= t.ColumnCount()) return number;
  return 0;
}

// The Lookup table shown before a statement that works on another one is
// shown again, however the statement ends.
class ShownLookupTableHold {
 public:
  // Construct this before SelectTable, because it remembers whichever table is current at that
  // moment.
  ShownLookupTableHold() : held_(CurrentTableID(kTableLookup)) {}
  ~ShownLookupTableHold() {
    // The statement may have changed how many tables there are, so the remembered number is
    // checked again before it is selected. With no table current beforehand, nothing is selected.
    if (held_ >= 1 && held_ <= TableCount(kTableLookup)) SelectTable(kTableLookup, held_);
  }
  // A copy would select the table a second time when it is destroyed, so copying is ruled out.
  ShownLookupTableHold(const ShownLookupTableHold&) = delete;
  ShownLookupTableHold& operator=(const ShownLookupTableHold&) = delete;

 private:
  int held_;
};

}  // namespace

void MacroNewLookupCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, token;
  NextToken(rest, token);
  if (token != "NEWLOOKUP") return;
  ctx.handled = true;
  NextToken(rest, token);
  // The statement already counts as handled here, so a missing name ends it without creating a
  // table.
  if (token.empty()) return;
  const std::string name = MacroNewTableName(token);
  // A duplicate name is logged and skipped without setting ErrorState, and the existing table is
  // left as it is.
  if (FindTableTab(kTableLookup, name) >= 1) {
    StoredMessageText = "A Lookup table with name " + name + " already exists.  This macro command was skipped.";
    LogMacroStatement(StoredMessageText, ctx);
    return;
  }
  int rows = 0, cols = 0;
  // ROWS and COLS may come in either order, each taking the next token as its count. Other words
  // are passed over one at a time. A count that is not given stays 0 and is raised to 1 when the
  // table is made.
  while (!rest.empty()) {
    NextToken(rest, token);
    std::string value;
    if (token == "ROWS" || token == "COLS") {
      NextToken(rest, value);
      (token == "ROWS" ? rows : cols) = MacroCountArgument(value);
    }
  }
  // An error already pending is set aside so that a failure of NewLookupTable can be told from it.
  // It is put back only if the creation raised none, so a new error replaces the old one.
  const int held = ErrorState;
  ClearError();
  NewLookupTable(name, std::max(rows, 1), std::max(cols, 1));
  if (held > 0 && ErrorState == 0) ErrorState = held;
  LogMacroStatement("New Lookup Table '" + name + "' with " + std::to_string(rows) + " rows and " +
                        std::to_string(cols) + " columns.",
                    ctx);
}

void MacroOpenLookupCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string written = Trim(statement);
  const std::string upper = UpperCase(written);
  // This is a quick test of the beginning only. The token is compared in full below, so a longer
  // word that merely starts with OPENLOOKUP is left to other handlers.
  if (upper.rfind("OPENLOOKUP", 0) != 0) return;
  std::string wrest = written, token;
  NextToken(wrest, token);
  if (UpperCase(token) != "OPENLOOKUP") return;
  ctx.handled = true;
  // Files are found without regard to letter case; a quoted file or format
  // file keeps the letters it was written with all the same (on a file
  // system where case matters they name different files, and the table is
  // named after the file). Unquoted text reads as the upper-cased statement.
  std::string file;
  NextToken(wrest, file);
  if (file.empty() || file[0] != '\'') file = UpperCase(file);
  if (!file.empty() && file[0] == '?') {
    FileDialogRequest r;
    r.Title = "Open Lookup File";
    r.DefaultExt = "LKT";
    r.Filter = kMacroLookupFileFilter;
    // The characters after "?." choose the dialog's filter, at most three of them: "?.TXT" passes
    // "TXT".
    if (file.size() > 1 && file[1] == '.') r.FilterIndex = LookupFilterIndex(file.substr(2, 3));
    const std::string chosen = FileDialogs().AskForFile(r);
    std::string variable;
    NextToken(wrest, variable);
    if (!chosen.empty()) {
      AddSearchDirectory(FolderPart(chosen));
      file = chosen;
      variable = UpperCase(variable).substr(0, 30);
      // A string variable is recognised by a closing $, as in NAME$, or by "$[" for an array
      // element, as in NAME$[2]. It receives the table name derived from the chosen file, not the
      // path.
      if (!variable.empty() && (variable.back() == '$' || variable.find("$[") != std::string::npos)) {
        const int k = FindOrAddVariable(variable);
        if (ErrorState > 0 || k < 1) return;
        VariableRec& v = MainBlock().Var(k);
        // The value before the change has to be read here, since NoteMacroWrite is given it after
        // the variable has been overwritten.
        const double before = v.Value;
        v.isStringVar = true;
        v.Value = InternString(TableNameFromFileName(chosen));
        v.InUse = -1;
        NoteMacroAssignedVariable(variable);
        NoteMacroWrite(k, before);
      }
    }
  } else if (!file.empty() && file.find('$') == file.size() - 1) {
    // The first $ must also be the last character, so NAME$ is looked up while A$B$ stays a file
    // name. If the lookup fails, the word itself is used as the file name.
    std::string value;
    if (MainStringVariable(file, value)) file = value;
  }
  std::string format;
  const std::string upperRest = UpperCase(wrest);
  if (const size_t at = upperRest.find("/FORMAT"); at != std::string::npos) {
    // The option was found in an upper-cased copy, but the text is cut from the statement as
    // written, so a quoted format file keeps its letters. The 7 is the length of "/FORMAT". For
    // /FORMAT='My.fmt' the "=" is dropped next, then the quotes.
    format = TrimLeft(wrest.substr(at + 7));
    if (!format.empty() && format[0] == '=') format = TrimLeft(format.substr(1));
    if (!format.empty() && format[0] == '\'') {
      format = Unquoted(Trim(format));
    } else {
      format = UpperCase(format);
      std::string value;
      if (!format.empty() && format.back() == '$' && MainStringVariable(format, value)) format = value;
    }
  }
  const std::string name = Unquoted(file);
  const auto found = LocateFile(name);
  if (!found) {
    // The placeholder is set before LoadMessage so that the loaded text can carry the file name.
    SetPlaceholder(1, name);
    SetMacroError(LoadMessage(kMsgLookupNotFound));
    return;
  }
  LogMacroStatement("Opening Lookup File " + name, ctx);
  ReadLookupFile(*found, format);
}

void MacroDeleteLookupCommand(std::string& upper, MacroCommandContext& ctx) {
  std::string rest = upper, token;
  NextToken(rest, token);
  if (token != "DELETELOOKUP") return;
  ctx.handled = true;
  NextToken(rest, token);
  const int id = MacroTableReference(kTableLookup, token);
  if (id < 1) return;
  DeleteTable(kTableLookup, id);
  MarkDocumentChanged();
  LogMacroStatement("DELETELOOKUP " + token, ctx);
  // The table that was deleted may have been the current one, so the first remaining table is
  // shown. When none remains, nothing is selected.
  if (TableCount(kTableLookup) > 0) SelectTable(kTableLookup, 1);
}

void MacroInsertLookupColumnCommand(std::string& statement, MacroCommandContext& ctx) {
  std::string rest = statement, token;
  NextToken(rest, token);
  // Only the beginning is compared, so INSERTLOOKUPCOLUMN is accepted as well.
  if (UpperCase(token).rfind("INSERTLOOKUPCOL", 0) != 0) return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  NextToken(rest, token);
  const int id = MacroTableReference(kTableLookup, token);
  if (id < 1) return;
  // The hold must come before SelectTable. InsertLookupColumns is given no table number, so the
  // named table is made current for it, and the earlier one comes back on each return below.
  const ShownLookupTableHold held;
  SelectTable(kTableLookup, id);
  NextToken(rest, token);
  int position = 0;
  if (token.empty() || !MacroPositionArgument(token, position)) return;
  NextToken(rest, token);
  std::string title = ResolveMacroString(token);
  // The units are the whole rest of the statement, so they may contain blanks. They join the title
  // after a backslash: Temp with units C becomes Temp\C.
  const std::string units = Trim(rest).empty() ? std::string() : ResolveMacroText(Trim(rest));
  if (!units.empty()) title += "\\" + units;
  InsertLookupColumns(position, 1, title, "");
  MarkDocumentChanged();
}

void MacroClearLookupColumnCommand(std::string& statement, MacroCommandContext& ctx) {
  std::string rest = statement, token;
  NextToken(rest, token);
  std::string head = UpperCase(token);
  // CLEAR LOOKUPCOL written as two words is joined, so both spellings pass the same test.
  if (head == "CLEAR") {
    NextToken(rest, token);
    head += UpperCase(token);
  }
  if (head.rfind("CLEARLOOKUPCOL", 0) != 0) return;
  LogMacroStatement(statement, ctx);
  ctx.handled = true;
  // Two blanks replace the dots so that 2..5 is read as the two tokens 2 and 5, just like "2 5".
  if (const size_t dots = rest.find(".."); dots != std::string::npos) rest.replace(dots, 2, "  ");
  NextToken(rest, token);
  const int id = MacroTableReference(kTableLookup, token);
  if (id < 1) return;
  const ShownLookupTableHold held;
  SelectTable(kTableLookup, id);
  TableRec& t = *TableByID(kTableLookup, id);
  NextToken(rest, token);
  std::string name;
  int number = 0;
  if (token.empty()) return;
  // The column may be a number, a quoted name, a string variable holding a name, or a numeric
  // variable holding a number. Exactly one of name and number is filled in, as FindLookupColumn
  // expects.
  if (InNumberSet(token)) {
    if (!WholeNumber(token, number) || number < 1) return;
  } else if (token[0] == '\'') {
    name = Unquoted(token);
  } else if (token.find('$') != std::string::npos) {
    if (!MainStringVariable(token, name)) return;
  } else {
    number = RoundedVariable(token, -1);
    if (number < 1) return;
  }
  const int col = FindLookupColumn(t, name, number);
  if (col < 1) return;
  // Without bounds the whole column is cleared. With one bound, clearing runs from that row to the
  // last one.
  int first = 1, last = t.NR;
  if (!Trim(rest).empty()) {
    NextToken(rest, token);
    const double a = MacroNumberArgument(token);
    first = InNumberSet(token) ? (a == kUndefined ? 1 : static_cast<int>(std::lround(a))) : RoundedVariable(token, 1);
    if (!Trim(rest).empty()) {
      NextToken(rest, token);
      const double b = MacroNumberArgument(token);
      last = InNumberSet(token) ? (b == kUndefined ? last : static_cast<int>(std::lround(b)))
                                : RoundedVariable(token, last);
    }
    // The bounds are checked for errors before any cell is touched, so a bad one leaves the column
    // unchanged.
    if (ErrorState > 0) return;
  }
  TDataLink& c = *t.Col(col);
  // Rows count from 1 and the range is cut to the table: 0..99 on a table of 10 rows clears 1 to
  // 10. A first row beyond the last clears nothing.
  for (int r = std::max(first, 1); r <= std::min(last, t.NR); ++r) {
    // Either array may be shorter than the row count, so each is checked on its own before it is
    // written.
    if (static_cast<size_t>(r) < c.Data.size()) c.Data[static_cast<size_t>(r)] = kNotSet;
    if (static_cast<size_t>(r) < c.TableConst.size()) c.TableConst[static_cast<size_t>(r)] = 0;
  }
  t.Modified = true;
  MarkTablesChanged();
}

void MacroLookupColInfoCommand(std::string& statement, MacroCommandContext& ctx) {
  std::string rest = TrimLeft(statement), token;
  if (UpperCase(rest).rfind("LOOKUPCOLINFO", 0) != 0) return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  // The first call drops the keyword and the second reads the table name.
  NextToken(rest, token);
  NextToken(rest, token);
  const std::string name = ResolveMacroString(token);
  if (TableCount(kTableLookup) == 0) {
    SetPlaceholder(1, "Lookup");
    SetError(kMsgNoTable);
    return;
  }
  const int id = FindTableTab(kTableLookup, name);
  if (id < 1) {
    SetPlaceholder(1, "A Lookup table named " + name);
    SetError(kMsgNameNotFound);
    return;
  }
  // The column changed is one of the table named, which becomes current.
  SelectTable(kTableLookup, id);
  TableRec& t = *TableByID(kTableLookup, id);
  NextToken(rest, token);
  const double v = MacroNumberArgument(token);
  // An undefined or huge value becomes 0, which the range test below refuses. This also keeps the
  // rounded value within an int. A value of 2.6 picks column 3.
  const int col = v == kUndefined || std::fabs(v) > 1e9 ? 0 : static_cast<int>(std::lround(v));
  if (col < 1 || col > t.ColumnCount()) {
    SetMacroError("Column " + token + " does not exist");
    return;
  }
  TDataLink& c = *t.Col(col);
  std::string title, format;
  NextToken(rest, title);
  title = ResolveMacroString(title);
  // A backslash in the statement stands for the line break between name and units, which is where
  // FindLookupColumn's name ends.
  std::replace(title.begin(), title.end(), '\\', '\r');
  NextToken(rest, format);
  size_t used = 0;
  if (format.size() >= 2) FormatDigitsOr(std::string_view(format).substr(1), 3, &used);
  // A format is a letter with one more character, or a letter followed by digits to the end. F10
  // uses 2 digits and 2 + 1 is its length, so it passes; F1X uses only 1 and leaves the column's
  // format alone.
  if (format.size() == 2 || (used > 1 && used + 1 == format.size())) {
    const char letter = format[0];
    const int digit = FormatDigitsOr(std::string_view(format).substr(1), 3);
    const bool wasString = c.isStrVar;
    c.isStrVar = false;
    switch (letter) {
      case 'F': c.LForm = DecForm{DecStyle::FixedDecimal, static_cast<int16_t>(digit)}; break;
      case 'E': c.LForm = DecForm{DecStyle::FloatDecimal, static_cast<int16_t>(digit)}; break;
      case 'S':
        // Numbers already in the column stay as their text.
        c.isStrVar = wasString;
        ConvertColumnToStrings(c);
        c.LForm = DecForm{DecStyle::StrVar, 3};
        break;
      case 'T': c.LForm = DecForm{DecStyle::TimeForm, static_cast<int16_t>(digit)}; break;
      default: c.LForm = DecForm{DecStyle::Auto, 3}; break;
    }
  }
  // An empty title keeps the old one, so the format can be changed by itself.
  if (!title.empty()) c.Title = title;
  t.Modified = true;
  MarkTablesChanged();
}

void RegisterMacroLookupCommands() {
  // Each handler tests its own keyword and returns with ctx.handled untouched when the statement
  // is not its own.
  RegisterMacroCommand(19, MacroLookupColInfoCommand);
  RegisterMacroCommand(27, MacroNewLookupCommand);
  RegisterMacroCommand(28, MacroDeleteLookupCommand);
  RegisterMacroCommand(29, MacroInsertLookupColumnCommand);
  RegisterMacroCommand(31, MacroClearLookupColumnCommand);
  RegisterMacroCommand(32, MacroOpenLookupCommand);
}

}  // namespace zor
