#include "macros/macro_table_commands.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/values.h"
#include "core/write_access.h"
#include "equations/save_dialogs.h"
#include "equations/solution_state.h"
#include "equations/vartable.h"
#include "macros/macro_arguments.h"
#include "macros/macro_table_arguments.h"
#include "tables/column_fill.h"
#include "tables/lookup_files.h"
#include "tables/table_dialogs.h"
#include "tables/table_model.h"
#include "windows/solution/solution_window.h"

namespace zor {

namespace {

std::string MessageWith(int id, const std::string& a, const std::string& b = {}, const std::string& c = {}) {
  SetPlaceholder(1, a);
  SetPlaceholder(2, b);
  SetPlaceholder(3, c);
  return LoadMessage(id);
}

// The column of a table whose title, up to its line break, is `title` (any
// case); 0 when none.
int ColumnByTitle(const TableRec& t, const std::string& title) {
  const std::string want = UpperCase(title);
  for (size_t i = 0; i < t.Columns.size(); ++i) {
    std::string name = GetColumnTitle(&t.Columns[i]);
    if (const size_t cr = name.find_first_of("\r\n"); cr != std::string::npos) name.resize(cr);
    if (UpperCase(name) == want) return static_cast<int>(i) + 1;
  }
  return 0;
}

int ColumnNumberIn(const TableRec& t, const std::string& text) {
  if (text.empty()) return 0;
  if (std::isdigit(static_cast<unsigned char>(text[0]))) return MacroIntegerArgument(text);
  if (text[0] == '\'') return ColumnByTitle(t, text.size() >= 2 ? text.substr(1, text.size() - 2) : "");
  if (text.back() == '$') {
    std::string value;
    if (MainStringVariable(text, value)) return ColumnByTitle(t, value);
  }
  return 0;
}

// The column of a Parametric table that holds Main variable k; 0 when none.
int ParametricColumnOf(const TableRec& t, int k) {
  for (size_t i = 0; i < t.Columns.size(); ++i)
    if (t.Columns[i].VarNo == k) return static_cast<int>(i) + 1;
  return 0;
}

bool IsStringColumn(int kind, const TableRec& t, int col) {
  const TDataLink* c = t.Col(col);
  if (c == nullptr) return false;
  if (kind == kTableParametric) {
    const BlockRec& main = MainBlock();
    if (c->VarNo >= 1 && c->VarNo <= main.NVars()) return main.Var(c->VarNo).isStringVar;
  }
  return c->isStrVar;
}

}  // namespace

std::string TableKindWord(int kind) {
  return kind == kTableParametric ? "Parametric" : kind == kTableArrays ? "Arrays" : "Lookup";
}

int FindTableTab(int kind, const std::string& name) {
  const std::string want = UpperCase(name);
  const auto& list = TableList(kind);
  for (size_t i = list.size(); i > 0; --i)
    if (UpperCase(list[i - 1]->Name) == want) return static_cast<int>(i);
  return -1;
}

int MacroTableReference(int kind, const std::string& token) {
  int id = -1;
  if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') id = FindTableTab(kind, Unquoted(token));
  if (id < 1 && !token.empty() && (token.back() == '$' || token.find("$[") != std::string::npos)) {
    std::string value;
    if (MainStringVariable(token, value)) id = FindTableTab(kind, value);
  }
  if (id < 1) id = FindTableTab(kind, token);
  if (id < 1) {
    int n = 0;
    if (WholeNumber(token, n)) id = n;
  }
  if (id < 1 || id > TableCount(kind)) {
    SetPlaceholder(1, token);
    SetPlaceholder(2, TableKindWord(kind));
    SetError(kMsgTableMissing);
    return 0;
  }
  return id;
}

int FindTableColumnNumber(int kind, const std::string& text) {
  const TableRec* t = CurrentTable(kind);
  return t != nullptr ? ColumnNumberIn(*t, text) : 0;
}

void MacroNewTableCommand(std::string& statement, MacroCommandContext& ctx) {
  const std::string upper = UpperCase(statement);
  if (upper.rfind("NEWTABLE", 0) != 0 || (upper.size() > 8 && (std::isalnum(static_cast<unsigned char>(upper[8])) ||
                                                                upper[8] == '_')))
    return;
  ctx.handled = true;
  const size_t blank = upper.find(' ');
  if (blank == std::string::npos) {
    SetError(kMsgNewTableCommandError);
    return;
  }
  // The name keeps the case it is written in (the tab and the messages show
  // it); the words after it are read in capitals.
  std::string written = TrimLeft(statement.substr(blank + 1)), token;
  NextToken(written, token);
  if (token.empty()) return;
  const std::string name = MacroNewTableName(token);
  // The variables are named as written: a column made for a variable the
  // equations do not hold yet is headed in the case the macro gives it.
  NextToken(written, token);
  if (UpperCase(token).rfind("ROW", 0) == 0 || UpperCase(token).rfind("RUN", 0) == 0) NextToken(written, token);
  const int count = MacroCountArgument(UpperCase(token));
  std::string rest = written;
  if (count == 0) return;
  if (count < 0 || count > kMaxTableRows) {
    SetMacroError("NEWTABLE cannot make " + std::to_string(count) + " runs: a table holds 1 to " +
                  std::to_string(kMaxTableRows) + " rows.");
    return;
  }
  LogMacroStatement("Creating Parametric Table '" + name + "' with " + std::to_string(count) + " rows and variables " +
                        rest,
                    ctx);
  std::vector<int> columns;
  while (!rest.empty()) {
    NextToken(rest, token);
    if (token.empty()) break;
    const int k = FindOrAddVariable(token);
    if (k < 1) break;
    columns.push_back(k);
  }
  if (columns.empty()) return;
  // A table of the same name is replaced at its place: the statements that
  // follow name the new one, and a macro run twice leaves one tab.
  const int old = ExistingName(kTableParametric, name);
  TableRec* made = CreateParametricTable(count, name, columns);
  if (made != nullptr && old > 0) {
    DeleteTable(kTableParametric, old);
    MoveTable(kTableParametric, made->ID, old);
  }
}

void MacroAlterValuesCommand(std::string& statement, MacroCommandContext& ctx) {
  std::string rest = UpperCase(statement), token;
  NextToken(rest, token);
  if (token.rfind("ALTERVAL", 0) != 0) return;
  ctx.handled = true;
  if (TableCount(kTableParametric) == 0) {
    SetError(kMsgAlterValNoTable);
    return;
  }
  LogMacroStatement(statement, ctx);
  NextToken(rest, token);
  std::string name = ResolveMacroString(token);
  StripQuotes(name);
  const int id = FindTableTab(kTableParametric, name);
  if (id < 1) {
    SetError(kMsgAlterValNoTable);
    return;
  }
  SelectTable(kTableParametric, id);
  TableRec& t = *TableByID(kTableParametric, id);
  NextToken(rest, token);
  const int k = FindOrAddVariable(token);
  const int col = k >= 1 ? ParametricColumnOf(t, k) : 0;
  if (col < 1) {
    StoredMessageText = MessageWith(kMsgNotInTable, "Variable " + token, "Parametric") + " " + statement;
    LogMacroStatement(StoredMessageText, ctx);
    return;
  }
  enum class Mode { None, Clear, Last, Inc, Mult, Log } mode = Mode::None;
  double value = 1, step = 0, factor = 1, last = 0;
  int firstRow = 1, lastRow = t.NR;
  struct Span {
    int from = 0, to = 0;
    double first = 0;
  } lastSpan;
  // A value: a number or a variable's name, a sign in front of either.
  auto number = [&](const std::string& text, double& out) {
    const std::string t = Trim(text);
    const bool signed_ = !t.empty() && (t[0] == '-' || t[0] == '+');
    out = MacroNumberArgument(signed_ ? t.substr(1) : t);
    if (out != kUndefined) {
      if (signed_ && t[0] == '-') out = -out;
      return true;
    }
    SetMacroError("ALTERVAL: " + (t.empty() ? std::string("a value is missing") : t + " is neither a number nor a variable") +
                  " in " + CutUtf8(Trim(statement), 120));
    return false;
  };
  while (!rest.empty() && ErrorState == 0) {
    NextToken(rest, token);
    std::string arg;
    if (token == "ROWS") continue;
    if (const size_t dots = token.find(".."); dots != std::string::npos) {
      double a = 0, b = 0;
      if (!number(token.substr(0, dots), a) || !number(token.substr(dots + 2), b)) return;
      lastRow = static_cast<int>(std::clamp<double>(std::nearbyint(b), -1e9, 1e9));
      firstRow = std::max(1, static_cast<int>(std::clamp<double>(std::nearbyint(a), -1e9, 1e9)));
    } else if (token == "FIRST") {
      NextToken(rest, arg);
      if (!number(arg, value)) return;
    } else if (token == "CLEAR") {
      mode = Mode::Clear;
      value = kNotSet;
      step = 0;
    } else if (token.rfind("LAST(LOG)", 0) == 0) {
      // The dialog's logarithmic spacing: "Last(log)" with the last value.
      mode = Mode::Log;
      arg = token.substr(9);
      if (arg.empty()) NextToken(rest, arg);
      if (!number(arg, last)) return;
    } else if (token == "LAST") {
      mode = Mode::Last;
      NextToken(rest, arg);
      if (!number(arg, last)) return;
      // The step spans the rows and first value as they stand now.
      lastSpan = {firstRow, lastRow, value};
    } else if (token.rfind("INC", 0) == 0) {
      mode = Mode::Inc;
      NextToken(rest, arg);
      if (!number(arg, step)) return;
    } else if (token.rfind("MULT", 0) == 0) {
      mode = Mode::Mult;
      NextToken(rest, arg);
      if (!number(arg, factor)) return;
    }
  }
  if (ErrorState > 0 || mode == Mode::None) return;
  // Rows beyond the table's end: the statement and the table are named
  // (nothing is changed).
  if (lastRow > t.NR) {
    SetMacroError("ALTERVAL: rows " + std::to_string(firstRow) + ".." + std::to_string(lastRow) +
                  " are not rows of the Parametric table '" + t.Name + "', which has " + std::to_string(t.NR) +
                  " rows, in " + CutUtf8(Trim(statement), 120));
    return;
  }
  if (mode == Mode::Log && (value <= 0 || last <= 0)) {
    SetMacroError("ALTERVAL: logarithmic spacing needs first and last values above 0.");
    return;
  }
  // Each row's value comes from the first value and the row's index, never
  // from the row before, so that no rounding accumulates: the dialog's fill
  // when LAST spans the rows filled (the last row then holds LAST exactly),
  // else the first value plus the row's count of steps.
  std::vector<double> values;
  if (mode == Mode::Last && lastSpan.from == firstRow && lastSpan.to == lastRow && lastSpan.first == value) {
    values = ColumnFillValues(ColumnFill{IncType::LastValue, value, last}, firstRow, lastRow);
  } else if (mode == Mode::Log) {
    values = ColumnFillValues(ColumnFill{IncType::LastValuelog, value, last}, firstRow, lastRow);
  } else if (mode == Mode::Mult) {
    values = ColumnFillValues(ColumnFill{IncType::Multiplier, value, factor}, firstRow, lastRow);
  } else if (mode != Mode::Clear) {
    if (mode == Mode::Last)
      step = lastSpan.to != lastSpan.from ? (last - lastSpan.first) / (lastSpan.to - lastSpan.from) : 0;
    values = ColumnFillValues(ColumnFill{IncType::Increment, value, step}, firstRow, lastRow);
  }
  for (int row = firstRow; row <= lastRow; ++row) {
    const double v = mode == Mode::Clear ? kNotSet : values[static_cast<size_t>(row - firstRow)];
    SetmyCell(kTableParametric, id, 1, v, row, col, 1);
    if (ErrorState > 0) return;
  }
  MarkDocumentChanged();
}

void MacroSetCellCommand(std::string& statement, MacroCommandContext& ctx) {
  std::string rest = statement, first;
  NextToken(rest, first);
  const std::string upper = UpperCase(first);
  int kind = 0;
  if (upper.rfind("PARAMETRIC[", 0) == 0) kind = kTableParametric;
  else if (upper.rfind("LOOKUP[", 0) == 0) kind = kTableLookup;
  else return;
  const std::string inner = first.substr(first.find('[') + 1);
  const char sep = ListSeparator;
  const size_t s1 = inner.find(sep);
  if (s1 == std::string::npos) return;
  std::string name = Trim(inner.substr(0, s1));
  if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
    name = Unquoted(name);
  } else if (!name.empty() && name.back() == '$') {
    std::string value;
    if (!MainStringVariable(name, value)) {
      ctx.handled = true;
      SetMacroError(MessageWith(kMsgNoTable, TableKindWord(kind)));
      return;
    }
    name = value;
  }
  const int id = FindTableTab(kind, name);
  if (id < 1) {
    // The statement is this command's: the table it names is missing.
    ctx.handled = true;
    SetPlaceholder(1, name);
    SetPlaceholder(2, TableKindWord(kind));
    SetError(kMsgTableMissing);
    return;
  }
  const std::string afterRow = TrimLeft(inner.substr(s1 + 1));
  const size_t s2 = afterRow.find(sep);
  if (s2 == std::string::npos) return;
  LogMacroStatement(statement, ctx);
  ctx.handled = true;
  const std::string rowText = Trim(afterRow.substr(0, s2));
  int row = 0;
  if (!InNumberSet(rowText)) row = RoundedVariable(rowText, 0);
  else if (!WholeNumber(rowText, row)) row = 0;
  std::string colText = afterRow.substr(s2 + 1);
  if (!colText.empty()) colText.pop_back();
  colText = TrimLeft(colText);
  // Names, rows and columns are those of the table the statement names.
  const TableRec& t = *TableByID(kind, id);
  int col = 0;
  try {
    if (!colText.empty() && std::isdigit(static_cast<unsigned char>(colText[0]))) {
      col = MacroIntegerArgument(colText);
    } else if (kind == kTableParametric) {
      const std::string var = ResolveMacroString(colText);
      const int k = VariableIndexByName(MainBlock(), UpperCase(var));
      col = k >= 1 ? ParametricColumnOf(t, k) : 0;
      if (col == 0 && k >= 1) col = RoundedVariable(var, 0);
      if (col < 1 || col > t.ColumnCount()) {
        SetMacroError("Column " + colText + " was not found");
        return;
      }
    } else {
      col = ColumnNumberIn(t, colText);
    }
  } catch (const MacroConversionFailure&) {
    SetMacroError("Bad column number");
    return;
  }
  std::string value;
  NextToken(rest, value);
  value = Trim(value);
  if (row < 1 || row > t.NR) {
    SetMacroError(MessageWith(kMsgTableRowRange, std::to_string(row), TableKindWord(kind)));
    return;
  }
  if (col < 1 || col > t.ColumnCount()) {
    SetMacroError(MessageWith(kMsgTableColRange, std::to_string(col), TableKindWord(kind)));
    return;
  }
  double v = kNotSet;
  if (IsStringColumn(kind, t, col)) {
    if (!value.empty()) {
      StripQuotes(value);
      v = InternString(value);
    }
  } else if (!value.empty()) {
    if (std::isalpha(static_cast<unsigned char>(value[0]))) {
      const BlockRec& main = MainBlock();
      const int k = VariableIndexByName(main, UpperCase(value));
      if (k >= 1 && k <= main.NVars() &&
          RefusedNotStanding(main.Var(k), Trim(statement).substr(0, 120),
                             main.Var(k).Name + " has no solved value to write"))
        return;
      v = k >= 1 && k <= main.NVars() ? main.Var(k).Value : 0;
    } else if (!TryParseReal(value, v)) {
      SetMacroError(MessageWith(kMsgNonNumeric, std::to_string(row), std::to_string(col), TableKindWord(kind)));
      return;
    }
  }
  SetmyCell(kind, id, 1, v, row, col, 1);
}

void MacroInsertRowsCommand(std::string& statement, MacroCommandContext& ctx) {
  std::string rest = statement, token;
  NextToken(rest, token);
  const std::string upper = UpperCase(token);
  int kind = 0;
  if (upper.rfind("INSERTLOOKUPROW", 0) == 0) kind = kTableLookup;
  else if (upper.rfind("INSERTPARAMETRICROW", 0) == 0 || upper.rfind("INSERTPARAMETRICRUN", 0) == 0)
    kind = kTableParametric;
  else return;
  ctx.handled = true;
  LogMacroStatement(statement, ctx);
  NextToken(rest, token);
  const int id = MacroTableReference(kind, token);
  if (id < 1) return;
  const int held = CurrentTableID(kind);
  SelectTable(kind, id);
  NextToken(rest, token);
  int position = 0;
  if (token.empty() || !MacroPositionArgument(token, position)) return;
  NextToken(rest, token);
  int count = 1;
  if (!token.empty()) {
    if (InNumberSet(token) || token[0] == '-') {
      if (!WholeNumber(token, count)) return;
    } else {
      count = RoundedVariable(token, 1);
    }
  }
  InsertTableRows(kind, count, position);
  MarkDocumentChanged();
  if (held >= 1 && held <= TableCount(kind)) SelectTable(kind, held);
}

namespace {

struct SaveArguments {
  std::string file;
  bool append = false, transpose = false, names = false, lookupFormat = false;
};

// One of the five save statements; 1 when a file is to be written, 0
// otherwise (ctx.handled tells whether the statement was taken).
int ParseMacroSaveCommand(const std::string& keyword, int kind, const std::string& statement, SaveArguments& out,
                          MacroCommandContext& ctx) {
  out = SaveArguments{};
  std::string rest = statement, token;
  NextToken(rest, token);
  if (UpperCase(token).rfind(keyword, 0) != 0) return 0;
  ctx.handled = true;
  if (kind >= kTableParametric && kind <= kTableArrays) {
    NextToken(rest, token);
    // A table that is not there is told as such, not as an unknown command
    // and never by writing another table. The Arrays tables are named after
    // their blocks: a name that is none of them (SAVEARR 'Arrays') writes
    // the current one, as long as there is one.
    int id = 0;
    if (kind == kTableArrays && TableCount(kind) > 0) {
      std::string name = token;
      StripQuotes(name);
      id = FindTableTab(kind, name);
      if (id < 1) id = std::max(CurrentTableID(kind), 1);
    } else {
      id = MacroTableReference(kind, token);
    }
    if (id < 1) {
      if (ErrorState <= 0) {
        SetPlaceholder(1, token);
        SetPlaceholder(2, TableKindWord(kind));
        SetError(kMsgTableMissing);
      }
      return 0;
    }
    SelectTable(kind, id);
  }
  std::string file;
  NextToken(rest, file);
  if (!file.empty() && file.find('$') == file.size() - 1) {
    std::string value;
    if (MainStringVariable(file, value)) file = value;
  }
  const bool asked = !file.empty() && file[0] == '?';
  if (asked) {
    FileDialogRequest r;
    r.Save = true;
    r.Title = "Save " + (kind >= 1 && kind <= 3 ? TableKindName(kind) : std::string("?"));
    r.DefaultExt = "LKT";
    r.Filter = kMacroLookupFileFilter;
    if (file.size() > 1 && file[1] == '.') {
      const std::string ext = UpperCase(file.substr(2, 3));
      r.FilterIndex = LookupFilterIndex(ext);
      r.DefaultExt = ext;
    }
    file = AskSaveDialog(r).Path;
    if (!file.empty()) AddSearchDirectory(FolderPart(file));
  }
  if (file.empty() && !asked) {
    // A statement that names no file says so, not passing over its table (a
    // file dialog cancelled writes nothing and says nothing).
    const bool table = kind >= kTableParametric && kind <= kTableArrays;
    SetMacroError(keyword + ": no file to write (" + keyword + (table ? " 'table'" : "") +
                  " 'file'), so nothing was saved.");
    return 0;
  }
  if (file.size() <= 3) return 0;
  out.file = file;
  const std::string switches = UpperCase(rest);
  out.append = switches.find("/A") != std::string::npos;
  out.transpose = switches.find("/T") != std::string::npos;
  out.lookupFormat = switches.find("/E") != std::string::npos;
  out.names = switches.find("/N") != std::string::npos;
  return 1;
}

}  // namespace

void MacroSaveToFileCommand(std::string& statement, MacroCommandContext& ctx) {
  static constexpr struct {
    const char* keyword;
    int kind;
    const char* log;
  } kSaves[] = {
      {"SAVESOL", 0, "Saving Solution Window to file "},
      {"SAVETABLE", kTableParametric, "Saving Parametric Table to file "},
      {"SAVELOOK", kTableLookup, "Saving Lookup Table to file "},
      {"SAVEARR", kTableArrays, "Saving Arrays Table to file "},
      {"SAVEINT", kTableIntegral, "Saving Integral Table to file "},
  };
  for (const auto& s : kSaves) {
    SaveArguments a;
    const int result = ParseMacroSaveCommand(s.keyword, s.kind, statement, a, ctx);
    if (ctx.handled && result == 0) return;
    if (result == 0) continue;
    LogMacroStatement(s.log + a.file, ctx);
    const std::string keyword = s.keyword;
    if (keyword == "SAVESOL") {
      // Without a solution of the equations as they stand (never solved,
      // CLEAR, a change, a Solve that failed) the values are guesses, not-set
      // markers or a last iteration: they are not written as a solution.
      // The listing goes into the working folder's file, never one found on
      // the search path.
      const std::optional<std::string> target = MacroWriteTarget(Unquoted(a.file));
      if (!target) return;
      if (RefusedWithoutCurrentSolution("SAVESOL", "there is no solution to save")) return;
      SaveSolution(*target, a.append);
      return;
    }
    std::string file = keyword == "SAVETABLE" ? ResolveMacroString(a.file) : a.file;
    if (keyword == "SAVETABLE" || keyword == "SAVELOOK") {
      const std::string ext = UpperCase(FileExtension(Unquoted(file))).substr(0, 4);
      // A comma-separated file holds the values alone, as the table
      // window's Save writes it: no names line, no column information.
      if (ext == ".CSV") a.names = a.lookupFormat = false;
      if (ext == ".LKT") a.transpose = a.names = a.lookupFormat = a.append = false;
      if (a.lookupFormat) a.transpose = false;
    }
    LookupWriteOptions o;
    o.Append = a.append;
    o.Transpose = a.transpose;
    o.ColumnNames = a.names;
    o.LookupFormat = a.lookupFormat;
    const std::optional<std::string> target = MacroWriteTarget(Unquoted(file));
    if (!target) return;
    if (s.kind == kTableIntegral && TableCount(kTableIntegral) == 0 && !LastSolveFailed()) {
      // Nothing to write is told, not passed over.
      StoredMessageText = "SAVEINT: there is no Integral table to save.";
      SetError(kMsgStoredText);
      return;
    }
    // The Arrays and Integral tables are made by a solve: without a
    // solution of the equations as they stand they are not written.
    if (RefusedTableWithoutSolution(keyword, s.kind, "save")) return;
    o.FollowLink = false;
    WriteLookupFile(*target, s.kind, o);
    return;
  }
}

void RegisterMacroTableCommands() {
  RegisterMacroCommand(8, MacroSaveToFileCommand);
  RegisterMacroCommand(12, MacroNewTableCommand);
  RegisterMacroCommand(13, MacroAlterValuesCommand);
  RegisterMacroCommand(30, MacroInsertRowsCommand);
  RegisterMacroCommand(40, MacroSetCellCommand);
}

}  // namespace zor
