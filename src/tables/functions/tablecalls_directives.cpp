// The lookup-file directives: $OPENLOOKUP (carried out while compiling),
// $SAVELOOKUP / $SAVETABLE and $COPYTOLOOKUP (worked after a solution).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/run_context.h"
#include "core/textutil.h"
#include "core/unattended.h"
#include "core/varupkeep.h"
#include "core/write_access.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/report.h"
#include "equations/routines.h"
#include "equations/save_dialogs.h"
#include "equations/special_names.h"
#include "equations/string_names.h"
#include "tables/functions/tablecalls.h"
#include "equations/vartable.h"
#include "equations/varinfo_directive.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"
#include "tables/table_view.h"

namespace zor {

namespace {

// The order of the four pairs is relied on by ExecuteOpenLookup, whose FilterIndex counts them
// from 1: .LKT is 1, .TXT 2, .CSV 3 and all types 4. Moving a pair means changing those numbers
// too.
const char* const kLookupFilter =
    "ZOR Lookup files (*.LKT)|*.LKT|Text Lookup files (*.TXT)|*.TXT|CSV data files (*.CSV)|*.CSV|All types (*.*)|*.*";


// The line of the editor text that holds position pos: [begin, end).
bool EditorLineAt(const std::string& text, int pos, size_t& begin, size_t& end) {
  // A position equal to the text's size is accepted, since a statement can end the text; anything
  // beyond it answers false and leaves begin and end untouched.
  if (pos < 0 || pos > static_cast<int>(text.size())) return false;
  // The search starts one character before pos, so a position standing on a line break belongs to
  // the line that the break ends. In "ab\ncd", pos 2 gives [0, 2) and pos 3 gives [3, 5).
  begin = text.find_last_of("\r\n", pos > 0 ? static_cast<size_t>(pos) - 1 : 0);
  begin = (pos == 0 || begin == std::string::npos) ? 0 : begin + 1;
  if (pos == 0) begin = 0;
  end = text.find_first_of("\r\n", static_cast<size_t>(pos));
  if (end == std::string::npos) end = text.size();
  return true;
}

// Replaces the first " ?" (not "??") of the directive's own line by the
// chosen file in quotes; dropExtension removes a ".XXX" written after the "?".
void WriteBackChosenFile(int statementStart, const std::string& chosen, bool dropExtension) {
  // A negative start means the statement has no known place in the text; ExecuteSaveLookup passes
  // -1 when it holds no source for an entry.
  if (statementStart < 0) return;
  EditorHost& ed = Editor();
  // A library's statement is not in the Equations text.
  if (ed.ReadOnly() || ActiveRun().LoadingLibrary || ReadingInclude) return;
  const std::string text = ed.Text();
  size_t b = 0, e = 0;
  if (!EditorLineAt(text, EditorPlace(statementStart), b, e)) return;
  std::string line = text.substr(b, e - b);
  const size_t q = line.find(" ?");
  if (q == std::string::npos || line.find("??") != std::string::npos) return;
  size_t after = q + 2;
  // Four characters are dropped, the dot and three letters, but never past the end of the line. In
  // "$OPENLOOKUP ?.LKT" the blank is at 11, so after moves from 13 to 17 and the whole "?.LKT"
  // gives way to the quoted name.
  if (dropExtension && after < line.size() && line[after] == '.') after = std::min(line.size(), after + 4);
  line = line.substr(0, q + 1) + "'" + chosen + "'" + line.substr(after);
  // An edit of the text as any other: one undo step, the document changed.
  EditCompiledText({{static_cast<int>(b), static_cast<int>(e - b), line}});
}

std::string AskForFile(const FileDialogRequest& req) { return FileDialogs().AskForFile(req); }

// A string variable's text in the current block, made when absent.
std::string StringVariableText(const std::string& name, bool create) {
  // With create false a missing variable gives an empty text and the block stays unchanged; with
  // create true the name is added to the block, and a variable without a value still gives an
  // empty text.
  int k = create ? FindOrAddVariable(name) : VariableIndexByName(CurrentBlock(), name);
  if (k <= 0) return {};
  // A string variable keeps the index of its text in Value, a double, so the index is rounded
  // before the text is fetched.
  const double v = CurrentBlock().Var(k).Value;
  if (IsNotSet(v)) return {};
  return StringByIndex(static_cast<int>(std::lround(v)));
}

// ---- $OPENLOOKUP --------------------------------------------------------------------------

// The Lookup table read from file (CopyLookupName) that is still current on
// disk; a table whose file changed is deleted, unless it was changed here
// too and the user keeps it (asked once for each change of the file).
bool FindLoadedLookupFile(const std::string& file, std::string& tableName) {
  // The name is compared both as located and as given, ignoring case, because a table may carry
  // either form in CopyLookupName. When the file cannot be located, the two forms are the same.
  const std::optional<std::string> located = LocateFile(file);
  const std::string want = UpperCase(located ? *located : file);
  const std::string wantRaw = UpperCase(file);
  for (int id = 1; id <= TableCount(kTableLookup); ++id) {
    TableRec* t = TableByID(kTableLookup, id);
    if (t == nullptr) continue;
    const std::string have = UpperCase(t->CopyLookupName);
    if (have.empty() || (have != want && have != wantRaw)) continue;
    const double fileTime = GetFileDateTime(located ? *located : file);
    // Any difference in time counts as a change, an older file as much as a newer one.
    if (fileTime != t->DateTime) {
      if (MayReplaceLookupTable(*t, file)) {
        // The loop is left right after the delete, so it never goes on with a table count or ids
        // that the delete has altered. The false answer makes ExecuteOpenLookup read the file
        // again.
        DeleteTable(kTableLookup, id);
        tableName = file;
        return false;
      }
      // Taking over the file's new time is what keeps the same change from being asked about at
      // the next compile.
      t->DateTime = fileTime;
    }
    tableName = t->Name;
    return true;
  }
  return false;
}

}  // namespace

// The argument is taken apart from its options inward: /FORMAT is cut out first, then /RENAME with
// all that follows it, and what remains is the file part and an optional name variable. The file
// is then matched with a loaded table or read, and the table's name is stored in the variable.
// Failures are reported through ErrorState.
void ExecuteOpenLookup(const std::string& argsWritten) {
  if (CurrentRoutineNo > 0) {
    SetPlaceholder(1, "$OpenLookup");
    SetError(kMsgOnlyInMainBody);
    return;
  }
  std::string args = TrimLeftBlanks(argsWritten);
  if (args.empty()) return;
  std::string formatValue, newName;
  // Turns an option's value into text: a quoted value loses its quotes, a word whose first '$' is
  // its last character gives the text of that variable if it is in use, and anything else is taken
  // literally. A variable that is absent or not in use therefore yields its own name.
  auto resolveValue = [](std::string v) {
    v = TrimBlanks(v);
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') return v.substr(1, v.size() - 2);
    const size_t d = v.find('$');
    if (d != std::string::npos && d + 1 == v.size()) {
      const int k = VariableIndexByName(CurrentBlock(), v);
      if (k > 0 && CurrentBlock().Var(k).InUse != 0) return StringVariableText(v, false);
    }
    return TrimBlanks(DeleteQuotes(v));
  };
  // /FORMAT=value
  size_t f = UpperCase(args).find("/FORMAT");
  if (f != std::string::npos) {
    std::string rest = TrimLeftBlanks(args.substr(f + 7));
    if (rest.empty() || rest[0] != '=') {
      SetPlaceholder(1, "/FORMAT= option of the $OPENLOOKUP");
      SetError(kMsgDirectiveSyntax);
      return;
    }
    rest = rest.substr(1);
    // The value ends at the first blank or list separator outside quotes, so a quoted format may
    // contain both.
    bool quote = false;
    size_t end = rest.size();
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '\'') quote = !quote;
      if (!quote && (rest[i] == ' ' || rest[i] == ListSeparator)) {
        end = i;
        break;
      }
    }
    formatValue = resolveValue(rest.substr(0, end));
    const std::string after = end < rest.size() ? rest.substr(end + 1) : std::string();
    // What follows the value is joined on again so that a later /RENAME is still found. "data.csv
    // /FORMAT=X /RENAME=T" gives the format X and leaves "data.csv  /RENAME=T".
    args = args.substr(0, f) + (TrimBlanks(after).empty() ? std::string() : " " + after);
  }
  // /RENAME=name
  size_t rn = UpperCase(args).find("/RENAME");
  if (rn != std::string::npos) {
    std::string rest = TrimLeftBlanks(args.substr(rn + 7));
    if (rest.empty() || rest[0] != '=') {
      SetPlaceholder(1, "/RENAME= option of the $OPENLOOKUP");
      SetError(kMsgDirectiveSyntax);
      return;
    }
    // The new name runs to the end of the text, so it may hold blanks without quotes. This works
    // because /FORMAT has already been removed, even when it was written after /RENAME.
    newName = resolveValue(rest.substr(1));
    args = args.substr(0, rn);
  }
  // File part and name variable: cut at the first blank outside quotes.
  args = TrimBlanks(args);
  // Without a blank outside quotes the whole text is the file part. In "'my data.csv' T$" the
  // blank inside the quotes is passed over, and T$ becomes the name variable.
  std::string filePart = args, nameVar;
  {
    bool quote = false;
    for (size_t i = 0; i < args.size(); ++i) {
      if (args[i] == '\'') quote = !quote;
      if (!quote && args[i] == ' ') {
        filePart = args.substr(0, i);
        nameVar = TrimLeftBlanks(args.substr(i + 1));
        break;
      }
    }
    // A second word that is not a string variable's name is ignored, and the table's name is then
    // stored nowhere.
    if (!IsStoredStringVariableName(nameVar)) nameVar.clear();
  }
  std::string fileName;
  if (!filePart.empty() && filePart[0] == '?') {
    // No dialog while the Diagram's drop-downs are restored after a read.
    if (CompileOnly || ActiveRun().RestoringDropDowns) return;
    // The extension written after the "?", as in "?.TXT", merely preselects the dialog's filter;
    // the user can still choose a file of another type.
    const std::string ext = UpperCase(filePart);
    FileDialogRequest req;
    req.Title = "Open Lookup File";
    req.Filter = kLookupFilter;
    req.FilterIndex = ext.find(".LKT") != std::string::npos   ? 1
                      : ext.find(".TXT") != std::string::npos ? 2
                      : ext.find(".CSV") != std::string::npos ? 3
                                                              : 4;
    fileName = AskForFile(req);
    // An empty answer is a cancelled dialog. It is set as an error so that the compile stops
    // rather than going on without the table.
    if (fileName.empty()) {
      SetError(kMsgCancelled);
      return;
    }
    AddSearchDirectory(FolderPart(fileName));
    if (!FromDiagramInput) WriteBackChosenFile(StatementStart, fileName, true);
  } else if (filePart.size() >= 2 && filePart.front() == '\'') {
    // Text after the closing quote is dropped; when the closing quote is missing, the rest of the
    // word is the name.
    const size_t q = filePart.find('\'', 1);
    fileName = filePart.substr(1, q == std::string::npos ? std::string::npos : q - 1);
  } else if (IsStoredStringVariableName(filePart)) {
    // The variable is made if it is not there yet. Its text is then empty, and the steps below
    // open nothing and report nothing.
    fileName = StringVariableText(filePart, true);
  } else {
    fileName = filePart;
  }
  if (ErrorState > 0) return;
  std::string tableName;
  if (!fileName.empty()) {
    // Reading a file may change the current block, so the block is remembered here and set again
    // after the read. The name variable further down must be found in the block that holds the
    // directive.
    BlockRec* held = &CurrentBlock();
    if (!FindLoadedLookupFile(fileName, tableName)) {
      std::optional<std::string> path = LocateFile(fileName);
      // A file chosen for the name earlier in the command (the text
      // protected, so still naming the old one) is taken without asking.
      if (const std::string held = path ? std::string() : HeldFileChoice(fileName); !held.empty()) {
        // The earlier choice replaces the name only if that file can be located; otherwise
        // fileName keeps the written name for the question below. The string held hides the block
        // pointer of the same name within this if.
        if ((path = LocateFile(held))) fileName = held;
      }
      if (!path) {
        SetPlaceholder(1, "$OPENLOOKUP");
        // The question joins two messages. Each is loaded right after its own placeholder 1 is
        // set, since the first names the directive and the second the file.
        std::string text = LoadMessage(kMsgFileNameArgument) + "  ";
        SetPlaceholder(1, fileName);
        text += LoadMessage(kMsgBrowseForFile);
        SelectStatementBeingRead();  // the question names the directive it is about
        const int answer = Alert(text, kAlertWarningYesNo, false);
        if (answer != kModalYes) {
          // A No nobody gave (a macro's statement) is no cancel: the file is
          // missing, and the compile fails naming it.
          if (QuestionsAnsweredUnseen()) {
            SetPlaceholder(1, "File " + fileName);
            SetError(kMsgNameNotFound);
          } else {
            SetError(kMsgCancelled);
          }
          return;
        }
        FileDialogRequest req;
        req.Title = "Open Lookup File";
        req.Filter = "Text files (.TXT)|*.TXT|ZOR Lookup files (.LKT)|*.LKT|Comma-Separated Value files (.CSV)|*.CSV|All files(*.*)|*.*";
        req.InitialFile = fileName;
        const std::string chosen = AskForFile(req);
        if (chosen.empty()) {
          SetError(kMsgCancelled);
          return;
        }
        // The Equations text names the chosen file from now on.
        EditorHost& ed = Editor();
        // Only a statement of the Equations text itself (not one of an
        // included file's) is rewritten, and only within the statement.
        if (!ed.ReadOnly() && StatementStart >= 0 && !FromDiagramInput && !ActiveRun().LoadingLibrary &&
            !ReadingInclude) {
          const std::string text2 = ed.Text();
          // Both ends are clamped to the text, and the end also to the start, so the substr below
          // has a valid range even if the text is shorter than the recorded positions suggest.
          const size_t from = static_cast<size_t>(std::clamp(EditorPlace(std::max(0, StatementStart - 1)), 0,
                                                             static_cast<int>(text2.size())));
          const size_t to = static_cast<size_t>(std::clamp(EditorPlace(StatementEnd), static_cast<int>(from),
                                                           static_cast<int>(text2.size())));
          const std::string statement = text2.substr(from, to - from);
          // The file's name as written; else the part that gave it (a string
          // variable), after the directive's own word.
          size_t at = fileName.empty() ? std::string::npos : statement.find(fileName);
          // When the file's name itself is found, just its characters are replaced, so quotes
          // already standing around it stay and written needs none.
          size_t length = fileName.size();
          std::string written = chosen;
          if (at == std::string::npos && !filePart.empty()) {
            const size_t word = UpperCase(statement).find("$OPENLOOKUP");
            // The search begins 11 characters on, after the length of "$OPENLOOKUP", so that a
            // short variable name cannot match inside the directive's word. The variable is
            // replaced by a quoted file name, which is why this case adds the quotes.
            at = word == std::string::npos ? std::string::npos : statement.find(filePart, word + 11);
            length = filePart.size();
            written = "'" + chosen + "'";
          }
          // An edit of the text as any other: one undo step, the document changed.
          if (at != std::string::npos)
            EditCompiledText({{static_cast<int>(from + at), static_cast<int>(length), written}});
        }
        // The choice is held even when the text was rewritten or could not be: a later statement
        // with the old name finds it through HeldFileChoice and does not ask again.
        HoldFileChoice(fileName, chosen);
        fileName = chosen;
        path = chosen;
      }
      AddSearchDirectory(FolderPart(*path));
      // Failure shows in ErrorState, not in a return value. After success the table just read is
      // expected to be the current Lookup table, and its name is taken from there.
      ReadLookupFile(*path, formatValue, true);
      if (ErrorState <= 0) {
        if (TableRec* t = CurrentTable(kTableLookup)) {
          // /RENAME acts on a table that was read just now. When FindLoadedLookupFile has found
          // the file already loaded, the table keeps the name it has.
          if (!newName.empty()) {
            t->Name = newName;
            MarkTablesChanged();
          }
          tableName = t->Name;
        }
      }
    }
    // The main block is selected by passing nullptr; other blocks are passed by their pointer.
    SetCurrentBlock(held == &MainBlock() ? nullptr : held);
  }
  // The variable is set for a table that was already loaded as well as for one just read, so
  // recompiling gives it the same kind of value. After any error it is left alone.
  if (ErrorState <= 0 && !nameVar.empty() && !fileName.empty()) {
    const int k = FindOrAddVariable(nameVar);
    if (k > 0) {
      VariableRec& v = CurrentBlock().Var(k);
      // Value receives the index of the interned name, the form that StringVariableText reads
      // back. InUse must be nonzero, or resolveValue and TextArgument would treat the variable as
      // having no text.
      v.Value = InternString(tableName);
      v.InUse = -1;
      v.isStringVar = true;
      RemoveVariableReference(k);
    }
  }
}

// ---- $SAVELOOKUP and $SAVETABLE ----------------------------------------------------------------

namespace {

// One entry of the save list after its options are taken off. A asks for appending, Q for bare
// strings, and F limits the entry to run number 0 unless it writes an integral table.
struct SaveEntry {
  bool A = false, Q = false, F = false, T = false, N = false, E = false;
  // The kind of table to write; -1 marks an entry that already gave its warning and must be passed
  // over by ExecuteSaveLookup.
  int kind = 0;
  int previousTab = 0;  // tab current before this entry selected another, 0 none
  std::string filePart;
};

// Takes the first occurrence of an option off text when it stands where
// options may stand.
bool TakeOption(std::string& text, const char* opt, bool afterSeparator) {
  const std::string up = UpperCase(text);
  // A quoted file name ('sub/Table.csv') holds no option.
  size_t p = std::string::npos;
  // Just the first occurrence outside quotes is judged. If it stands in the wrong place the answer
  // is false and the text is unchanged.
  bool quoted = false;
  for (size_t i = 0; i + 1 < up.size() && p == std::string::npos; ++i) {
    if (up[i] == '\'') quoted = !quoted;
    else if (!quoted && up.compare(i, 2, opt) == 0) p = i;
  }
  if (p == std::string::npos) return false;
  // An option may open or end the text or follow a blank, and some may follow a list separator. In
  // "T1 out.csv /A" the option is taken; in "T1 sub/Table.csv" the "/T" follows a letter and is
  // not at the end, so it stays part of the path.
  const bool atStart = p == 0;
  const bool afterBlank = p > 0 && text[p - 1] == ' ';
  const bool afterSep = afterSeparator && p > 0 && text[p - 1] == ListSeparator;
  const bool atEnd = p + 2 == text.size();
  if (!(atStart || afterBlank || afterSep || atEnd)) return false;
  text.erase(p, 2);
  return true;
}

// arraysBuilt: whether this working of the list has made the Arrays table.
bool ParseSaveLookupEntry(std::string text, int object, SaveEntry& e, bool& arraysBuilt) {
  // An object of 1 is $SAVELOOKUP, any other value $SAVETABLE. Both share this parser, and the
  // difference is the "LOOKUP:" put before the name further down.
  const char* directive = object == 1 ? "$SAVELOOKUP" : "$SAVETABLE";
  // Kept before the options are taken off, so that the format error can quote the entry in full.
  const std::string recorded = text;
  e.E = TakeOption(text, "/E", true) || object == 1;
  e.N = TakeOption(text, "/N", true);
  e.A = TakeOption(text, "/A", false);
  e.Q = TakeOption(text, "/Q", false);
  e.F = TakeOption(text, "/F", false);
  e.T = TakeOption(text, "/T", false);
  text = TrimBlanks(text);
  std::string name;
  if (!text.empty() && text[0] == '\'') {
    const size_t q = text.find('\'', 1);
    if (q == std::string::npos) {
      SetError(kMsgQuoteMissing);
      return false;
    }
    name = text.substr(1, q - 1);
    e.filePart = TrimLeftBlanks(text.substr(q + 1));
  } else {
    // An unquoted table name must be followed by a blank and the file; a single word alone is an
    // error.
    const size_t b = text.find(' ');
    if (b == std::string::npos) {
      SetPlaceholder(1, text);
      SetError(kMsgEndOfData);
      return false;
    }
    name = text.substr(0, b);
    e.filePart = TrimLeftBlanks(text.substr(b + 1));
    if (name.find('$') != std::string::npos) {
      const int k = FindOrAddVariable(name);
      if (k <= 0) {
        // Clearing ErrorState lets the message below, which names the variable and the directive,
        // stand in place of an error left by FindOrAddVariable.
        ErrorState = 0;
        SetPlaceholder(1, "table name");
        SetPlaceholder(2, name);
        SetPlaceholder(3, directive);
        SetError(kMsgNotStringVariable);
        return false;
      }
      const double v = CurrentBlock().Var(k).Value;
      name = IsNotSet(v) ? std::string() : StringByIndex(static_cast<int>(std::lround(v)));
    }
  }
  name = TrimBlanks(UpperCase(name));
  // With the prefix, "$SAVELOOKUP T1 out.csv" becomes the name "LOOKUP:T1" and takes the same path
  // as "$SAVETABLE LOOKUP:T1 out.csv".
  if (object == 1) name = "LOOKUP:" + name;
  const std::string integral = "INTEGRALTABLE";
  const size_t colon = name.find(':');
  const std::string head = colon == std::string::npos ? name : name.substr(0, colon);
  // The integral table may be shortened to four or more leading letters: "INTE" matches, "INT"
  // does not. The part after a colon is not compared.
  if (head.size() > 3 && integral.compare(0, head.size(), head) == 0) {
    e.kind = kTableIntegral;
  } else if (StartsWith(name, "ARRAY")) {
    e.kind = kTableArrays;
  } else if (StartsWith(name, "PARAMETRIC")) {
    e.kind = kTableParametric;
    // This keeps a Parametric table from being written for each run: ExecuteSaveLookup skips the
    // entry whenever the run number is above 0.
    e.F = true;
  } else if (StartsWith(name, "LOOKUP")) {
    e.kind = kTableLookup;
  } else {
    SetPlaceholder(1, std::string(directive) + " " + recorded);
    SetError(kMsgDirectiveFormat);
    return false;
  }
  if (e.kind == kTableArrays && !arraysBuilt) {
    // The Solve makes the Arrays table from the solution once the directives
    // are worked: an entry that writes it makes it first, from the values just
    // found.
    BuildArraysTable(false);
    arraysBuilt = true;
  }
  if (TableCount(e.kind) == 0) {
    SetPlaceholder(1, TableKindName(e.kind));
    SetError(kMsgNoTable);
    return false;
  }
  if (e.kind <= 3 && colon != std::string::npos) {
    const std::string tab = TrimBlanks(name.substr(colon + 1));
    // An empty tab name is allowed for Lookup tables and means the current one. For Parametric and
    // Arrays it gives id 0 and so the missing-table warning.
    if (!(tab.empty() && e.kind == kTableLookup)) {
      const int id = tab.empty() ? 0 : ExistingName(e.kind, tab);
      if (id == 0) {
        SetPlaceholder(1, tab);
        SetPlaceholder(2, e.kind == kTableArrays ? "Arrays" : e.kind == kTableParametric ? "Parametric" : "Lookup");
        Warnings().AddWarning(std::string(MessageText(kMsgSaveTableIntro)) + LoadMessage(kMsgTableMissing));
        // The answer is true although nothing will be saved, because the warning has been given
        // here and false would make the caller handle the entry as a failed parse.
        e.kind = -1;  // not carried out
        return true;
      }
      if (id != CurrentTableID(e.kind)) {
        // The writer is handed a kind and no tab, so the wanted tab has to be the current one. The
        // former tab is noted so that ExecuteSaveLookup can go back to it after an error.
        e.previousTab = CurrentTableID(e.kind);
        SelectTable(e.kind, id);
      }
    }
  }
  return true;
}

}  // namespace

void ExecuteSaveLookup(int runNo) {
  if (SaveLookupList.empty() || ErrorState > 0) return;
  // ErrorState is cleared for each entry, so firstError carries the first write failure past later
  // entries that succeed.
  int lastKind = 0, lastPrevious = 0, firstError = 0;
  bool arraysBuilt = false;
  for (size_t i = 0; i < SaveLookupList.size(); ++i) {
    ErrorState = 0;
    SaveEntry e;
    // The text as written when it is the same entry (it differs only in case).
    const std::string& upper = SaveLookupList[i].first;
    const auto& sources = SaveLookupSources();
    // The two lists are matched by index, and the texts are compared as well in case they are out
    // of step. Without a match the entry of SaveLookupList itself is parsed, and its file name may
    // then have lost its original case.
    const bool written = i < sources.size() && UpperCase(sources[i].writtenText) == UpperCase(upper);
    const bool parsed =
        ParseSaveLookupEntry(written ? sources[i].writtenText : upper, SaveLookupList[i].second, e, arraysBuilt);
    if (!parsed || ErrorState > 0) {
      // An entry that cannot be carried out is a warning and stops nothing
      // else, the last entry as much as any other.
      if (ErrorState > 0) Warnings().AddWarning(LoadMessage(ErrorState));
      ErrorState = 0;
      continue;
    }
    if (e.kind < 0) continue;
    lastKind = e.kind;
    lastPrevious = e.previousTab;
    if (e.F && runNo > 0 && e.kind != kTableIntegral) continue;
    std::string file = e.filePart;
    bool chosenInDialog = false;
    if (!file.empty() && file[0] == '?') {
      // While merely compiling no dialog may appear, and this ends the whole list, not just the
      // entry.
      if (CompileOnly) return;
      FileDialogRequest req;
      req.Save = true;
      req.Title = "Save " + TableKindName(e.kind);
      req.DefaultExt = "LKT";
      req.Filter = kLookupFilter;
      const std::string chosen = AskSaveDialog(req).Path;
      // A cancelled dialog skips this entry without an error; the following entries are still
      // worked.
      if (chosen.empty()) continue;
      AddSearchDirectory(FolderPart(chosen));
      const int pos = i < sources.size() ? sources[i].position : -1;
      WriteBackChosenFile(pos, chosen, false);
      file = chosen;
      chosenInDialog = true;
    } else if (IsStoredStringVariableName(TrimBlanks(file))) {
      // The file variable is looked up in the main block whatever block was current, and the main
      // block stays current afterwards.
      SetCurrentBlock(nullptr);
      const int k = VariableIndexByName(MainBlock(), TrimBlanks(file));
      if (k <= 0) {
        SetPlaceholder(1, TrimBlanks(file));
        // The message is shown at once and ErrorState is not set here, so the remaining entries go
        // on.
        Alert(LoadMessage(kMsgNotDefined), kAlertError, false);
        continue;
      }
      const double v = MainBlock().Var(k).Value;
      file = IsNotSet(v) ? std::string() : StringByIndex(static_cast<int>(std::lround(v)));
    }
    file = TrimBlanks(DeleteQuotes(file));
    if (file.empty()) continue;
    // The default extension is for Lookup tables; other kinds keep a name without extension as
    // written.
    if (e.kind == kTableLookup && FileExtension(file).empty()) file += ".lkt";
    if (e.kind == kTableParametric || e.kind == kTableLookup) {
      if (const TableRec* t = CurrentTable(e.kind); t != nullptr && !t->CopyLookupName.empty()) {
        const std::string& src = t->CopyLookupName;
        // Name and extension are compared without the folder and ignoring case. A table read from
        // "D:\data\T1.csv" and saved as "t1.csv" goes back to D:\data instead of another folder.
        if (UpperCase(FileNamePart(StripExtension(src))) == UpperCase(FileNamePart(StripExtension(file))) &&
            UpperCase(FileExtension(src)) == UpperCase(FileExtension(file)))
          file = src;  // written back to the file it was read from
      }
    }
    LookupWriteOptions opts;
    opts.Append = e.A;
    opts.BareStrings = e.Q;
    opts.FollowLink = chosenInDialog;
    // A name chosen in the dialog is the user's choice; a name the document
    // gives is judged, and the path judged is the one written.
    const std::optional<std::string> path =
        chosenInDialog ? std::optional<std::string>(ResolveForWrite(file)) : DocumentWriteTarget(file, OpenDocumentPathOfNames());
    if (!path) {
      if (firstError == 0 && ErrorState > 0) firstError = ErrorState;
      continue;
    }
    WriteLookupFile(*path, e.kind, opts);
    // A table that could not be written is not forgotten by the next entry.
    if (firstError == 0 && ErrorState > 0) firstError = ErrorState;
  }
  // Puts back an earlier failure that a later entry's success has cleared, so the caller still
  // sees it.
  if (ErrorState == 0 && firstError > 0) ErrorState = firstError;
  if (ErrorState > 0 && lastKind > 0 && TableCount(lastKind) > 0) {
    // After an error the tab is set back for the kind of the last entry parsed, to the tab it
    // replaced, or to tab 1 if it replaced none.
    const int back = lastPrevious > 0 ? lastPrevious : 1;
    if (CurrentTableID(lastKind) != back) SelectTable(lastKind, back);
  }
}

// ---- $COPYTOLOOKUP --------------------------------------------------------------------------------

namespace {

// Where the values of an entry come from: a block (Main, a subprogram) or a
// routine (its variables as the last call left them).
struct CopySource {
  // CopyOneEntry sets exactly one of the two pointers. SourceValue tests routine first, so code
  // that uses block must know that routine is null.
  BlockRec* block = nullptr;
  FuncProcRec* routine = nullptr;
};

bool SourceValue(const CopySource& src, const std::string& name, double& value, bool& isString, bool& found,
                 bool& inUse) {
  // Looks a name up in either kind of source. Callers judge by found and inUse, not by the return
  // value, so both must be set on success.
  const std::string uc = UpperName(name);
  found = false;
  if (src.routine != nullptr) {
    for (const ParRec& p : src.routine->Pars)
      if (p.UCName == uc) {
        found = true;
        inUse = true;
        // A routine's variable is a string by its flag, by a name ending in '$', or as an element
        // of a string array such as "A$[2]".
        isString = p.IsStringVar || (!uc.empty() && uc.back() == '$') || uc.find("$[") != std::string::npos;
        // A negative ParVarNo refers to a main block variable: -12 reads variable 12 of Main. A
        // number beyond Main's variables gives kNotSet rather than reading outside the list.
        value = p.ParVarNo >= 0 ? p.Value
                                : (-p.ParVarNo <= MainBlock().NVars() ? MainBlock().Var(-p.ParVarNo).Value : kNotSet);
        return true;
      }
    return false;
  }
  const int k = VariableIndexByName(*src.block, uc);
  if (k <= 0) return false;
  const VariableRec& v = src.block->Var(k);
  found = true;
  inUse = v.InUse != 0;
  isString = v.isStringVar;
  value = v.Value;
  return true;
}

// A table or column name: a string variable's text or the word without quotes.
bool TextArgument(const CopySource& src, const std::string& word, std::string& out) {
  if (IsStoredStringVariableName(word)) {
    // String variables are accepted from the main block, subprograms and routines; in another
    // block they are an error, while plain or quoted words still work there.
    if (src.block != nullptr && src.block != &MainBlock() && !src.block->isSubProgram) {
      SetError(kMsgCopyToLookupInModule);
      return false;
    }
    double v = kNotSet;
    bool isString = false, found = false, inUse = false;
    SourceValue(src, word, v, isString, found, inUse);
    if (!found || !inUse || IsNotSet(v)) {
      SetPlaceholder(1, "string variable");
      SetPlaceholder(2, word);
      SetPlaceholder(3, "$CopytoLookup");
      SetError(kMsgNotStringVariable);
      return false;
    }
    out = StringByIndex(static_cast<int>(std::lround(v)));
    return true;
  }
  out = DeleteQuotes(word);
  return true;
}

// Next word: up to a blank or list separator outside quotes and brackets.
std::string NextWord(std::string& text) {
  // Blanks and separators in front are skipped, so several in a row do not produce empty words. An
  // empty result therefore means the text is used up, which ends the loop in CopyOneEntry.
  text = TrimLeftBlanks(text);
  while (!text.empty() && text[0] == ListSeparator) text = TrimLeftBlanks(text.substr(1));
  // Brackets are counted so that a range stays one word: with a comma as separator, "'My col',X[1,
  // 2..3] y" gives 'My col' with its quotes, then X[1, 2..3], then y.
  bool quote = false;
  int bracket = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') quote = !quote;
    else if (!quote && c == '[') ++bracket;
    else if (!quote && c == ']') --bracket;
    else if (!quote && bracket == 0 && (c == ' ' || c == ListSeparator)) break;
  }
  std::string w = text.substr(0, i);
  text = i < text.size() ? text.substr(i + 1) : std::string();
  return w;
}

// Where the next value goes. One target is passed through all names of an entry, so row moves on
// from name to name and the values stand one below the other.
struct CopyTarget {
  int tab = 0, col = 0, row = 1;
  bool addRows = false;
};

bool CopyValue(const CopySource& src, const std::string& rawName, CopyTarget& tg) {
  const std::string name = TrimBlanks(rawName);
  if (name.empty()) return true;
  double v = kNotSet;
  bool isString = false, found = false, inUse = false;
  SourceValue(src, name, v, isString, found, inUse);
  if (!found || !inUse) {
    SetPlaceholder(1, name);
    SetPlaceholder(2, "$CopyToLookup");
    SetError(kMsgDirectiveVarNotFound);
    return false;
  }
  // The tab is selected again if it is no longer current, and the table is fetched by its number
  // for each value instead of holding a pointer.
  if (CurrentTableID(kTableLookup) != tg.tab) SelectTable(kTableLookup, tg.tab);
  TableRec* t = TableByID(kTableLookup, tg.tab);
  if (t == nullptr) {
    SetError(kMsgNoLookupTable);
    return false;
  }
  if (t->RowCount() < tg.row) {
    if (!tg.addRows) return true;  // skipped; the row is not advanced
    // New rows go to the end, at least 20 at a time, so a long range does not insert a row per
    // value. With 10 rows, a value for row 11 adds 20, and one for row 50 adds max(20, 40) = 40.
    if (!t->InsertDeleteRows(t->RowCount(), std::max(20, tg.row - t->RowCount()))) return false;
  }
  if (isString) {
    if (TDataLink* c = t->Col(tg.col); c != nullptr && !c->isStrVar) {
      // A column turns into a string column only while none of its cells is set; a column already
      // holding values keeps its type.
      bool empty = true;
      for (int r = 1; r <= t->RowCount() && empty; ++r) empty = !t->IsSet(r, tg.col);
      if (empty) c->isStrVar = true;
    }
  }
  if (!t->SetCell(tg.row, tg.col, v)) return false;
  // The row advances after a successful write, so a failed value does not leave a gap.
  ++tg.row;
  return true;
}

// An integer subscript bound: a number or a variable's value.
bool BoundValue(const CopySource& src, const std::string& text, long long& out) {
  const std::string s = TrimBlanks(text);
  // Text starting with a digit or a minus sign is read as a number. Anything else is a variable of
  // the source, rounded to the nearest integer, so 2.6 gives 3.
  if (!s.empty() && ((s[0] >= '0' && s[0] <= '9') || s[0] == '-')) {
    char* end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return true;
  }
  double v = kNotSet;
  bool isString = false, found = false, inUse = false;
  SourceValue(src, s, v, isString, found, inUse);
  if (!found || IsNotSet(v)) {
    SetPlaceholder(1, s);
    SetError(kMsgVariableMissing);
    return false;
  }
  out = std::llround(v);
  return true;
}

// Writes an array range by building each element's name and handing it to CopyValue.
// "X[1..2,1..3]" copies X[1,1], X[1,2], X[1,3], X[2,1], X[2,2] and X[2,3] into six rows in that
// order.
bool CopyRange(const CopySource& src, const std::string& word, CopyTarget& tg) {
  const size_t lb = word.find('[');
  const size_t rb = word.rfind(']');
  if (lb == std::string::npos || rb == std::string::npos || rb < lb) {
    SetError(kMsgSyntax);
    return false;
  }
  const std::string base = word.substr(0, lb);
  std::vector<std::string> dims;
  {
    std::string inner = word.substr(lb + 1, rb - lb - 1), cur;
    for (char c : inner) {
      if (c == ListSeparator) {
        dims.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    dims.push_back(cur);
  }
  // Must come before the bounds are read, because lo, hi and idx have room for three subscripts.
  if (dims.size() > 3) {
    SetError(kMsgThreeDims);
    return false;
  }
  long long lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (size_t d = 0; d < dims.size(); ++d) {
    const size_t dots = dims[d].find("..");
    // A subscript without ".." is a range of one element, which lets "X[2,1..3]" go through the
    // same loop.
    if (dots == std::string::npos) {
      if (!BoundValue(src, dims[d], lo[d])) return false;
      hi[d] = lo[d];
    } else if (!BoundValue(src, dims[d].substr(0, dots), lo[d]) ||
               !BoundValue(src, dims[d].substr(dots + 2), hi[d])) {
      return false;
    }
    // Limits the span of each subscript, since a mistaken bound taken from a variable could
    // otherwise keep the loop below running very long.
    if (hi[d] - lo[d] > 1000000) {
      SetError(kMsgThreeDims);
      return false;
    }
  }
  const int n = static_cast<int>(dims.size());
  long long idx[3] = {lo[0], lo[1], lo[2]};
  for (;;) {
    std::string name = base + "[";
    for (int d = 0; d < n; ++d) {
      if (d > 0) name += ListSeparator;
      // The name is put together without blanks and with the bounds already as numbers, whatever
      // form the range was written in.
      name += std::to_string(idx[d]);
    }
    name += "]";
    if (!CopyValue(src, name, tg)) return false;
    // Works like a counter: a subscript past its upper bound goes back to its lower one and the
    // subscript before it moves on. For X[1..2,1..3], after [1,3] the second goes from 4 back to 1
    // and the first to 2. When the first one overflows too, d is -1 and the range is done.
    int d = n - 1;  // the last subscript runs fastest
    while (d >= 0) {
      if (++idx[d] <= hi[d]) break;
      idx[d] = lo[d];
      --d;
    }
    if (d < 0) break;
  }
  return true;
}

// Works one entry in the order written: options, table, column, first row, then the names to copy.
// Each part is cut off the front by NextWord, so the steps cannot change places.
void CopyOneEntry(const std::string& entry) {
  int origin = 0;
  std::string text = entry;
  // An entry may begin with the number of its origin and the character 1. A negative number is a
  // routine (-3 is routine 3), others are a block's index; without the mark the origin is 0.
  const size_t mark = entry.find('\x01');
  if (mark != std::string::npos) {
    origin = std::atoi(entry.substr(0, mark).c_str());
    text = entry.substr(mark + 1);
  }
  CopySource src;
  if (origin < 0) {
    src.routine = Routine(-origin);
    if (src.routine == nullptr) return;
  } else {
    // An index outside the list, or an empty place in it, falls back to the main block.
    auto& blocks = Blocks().blocks;
    src.block = origin >= 0 && origin < static_cast<int>(blocks.size()) && blocks[static_cast<size_t>(origin)]
                    ? blocks[static_cast<size_t>(origin)].get()
                    : &MainBlock();
  }
  bool optR = false, optC = false, optT = false;
  text = TrimLeftBlanks(text);
  // Options are read only in front of the table name. /T allows a new table and also implies /R
  // for new rows and /C for a new column; other letters are skipped.
  while (text.size() >= 2 && text[0] == '/') {
    const char o = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
    if (o == 'R') optR = true;
    if (o == 'C') optC = true;
    if (o == 'T') optT = optR = optC = true;
    text = TrimLeftBlanks(text.substr(2));
  }
  std::string tableName;
  if (!TextArgument(src, NextWord(text), tableName) || tableName.empty()) return;
  bool made = false;
  int tab = ExistingName(kTableLookup, tableName);
  if (tab == 0) {
    if (!optT) {
      if (TableCount(kTableLookup) == 0) {
        SetError(kMsgNoLookupTable);
      } else {
        SetPlaceholder(1, tableName);
        SetError(kMsgLookupNotFound);
      }
      return;
    }
    // The new table starts with 50 rows and one column. made records this so that the single
    // column is given the wanted title below instead of a second one being added.
    TableRec* t = NewTable(kTableLookup, 50, 1, tableName);
    if (t == nullptr) return;
    tab = t->ID;
    made = true;
  }
  SelectTable(kTableLookup, tab);
  TableRec* t = TableByID(kTableLookup, tab);
  if (t == nullptr) return;
  std::string colName;
  if (!TextArgument(src, NextWord(text), colName)) return;
  const std::string ucCol = UpperCase(TrimBlanks(colName));
  int col = 0;
  // Titles are compared ignoring case, and the first match wins when two columns share a title.
  for (int c = 1; c <= t->ColumnCount() && col == 0; ++c) {
    std::string title = UpperCase(t->ColumnName(c));
    if (title == ucCol) col = c;
  }
  if (col == 0) {
    if (made) {
      if (TDataLink* c = t->Col(1)) c->Title = colName;
      MarkTablesChanged();
      col = 1;
    } else if (!optC) {
      SetError(kMsgColumnNameExpected);
      return;
    } else {
      // The column is added after the last one, so its number is the new column count.
      if (!t->InsertDeleteColumns(t->ColumnCount(), 1, colName)) return;
      col = t->ColumnCount();
    }
  }
  CopyTarget tg;
  tg.tab = tab;
  tg.col = col;
  tg.addRows = optR;
  const std::string rowWord = NextWord(text);
  long long row = 0;
  if (!rowWord.empty()) {
    if (rowWord[0] >= '0' && rowWord[0] <= '9') {
      row = std::atoll(rowWord.c_str());
    } else {
      double v = kNotSet;
      bool isString = false, found = false, inUse = false;
      SourceValue(src, rowWord, v, isString, found, inUse);
      // A name that does not exist and a variable that exists but has no value give different
      // messages, so the user can tell a misspelling from a missing result.
      if (!found) {
        SetPlaceholder(1, rowWord);
        SetError(kMsgVariableMissing);
        return;
      }
      if (!inUse || IsNotSet(v)) {
        SetPlaceholder(1, rowWord);
        SetError(kMsgNotDefined);
        return;
      }
      row = std::llround(v);
    }
  }
  // A first row of 0 or below (missing or unreadable) starts at row 1.
  tg.row = static_cast<int>(std::clamp(row, 1LL, static_cast<long long>(kMaxTableRows)));
  // Names are taken until the text is used up. "X[1..3] y" starting at row 1 fills rows 1 to 3
  // from X and row 4 from y. A failing name ends the entry, and values already written stay.
  while (ErrorState <= 0) {
    const std::string w = NextWord(text);
    if (w.empty()) break;
    if (w.find("..") != std::string::npos) {
      if (!CopyRange(src, w, tg)) return;
    } else if (!CopyValue(src, w, tg)) {
      return;
    }
  }
}

}  // namespace

// The run number is not used: the list is worked the same way after each solution. The first entry
// that fails ends the list, and nothing here takes back what earlier entries copied.
void ExecuteCopyToLookup(int) {
  for (size_t i = 0; i < CopyToLookupList.size(); ++i) {
    CopyOneEntry(CopyToLookupList[i]);
    if (ErrorState > 0) {
      // The index i ties the failed entry to its recorded place in the text, so the place must be
      // set before the error is selected and shown.
      PlacePendingError(&CopyToLookupPlaces(), i);
      SelectPlaceOfError(ErrorState);
      // The solution itself succeeded; the failure of the copy is shown here
      // (the post-solve runner reports nothing) and then marked as shown.
      if (ErrorState != kMsgCancelled) Alert(LoadMessage(ErrorState), kAlertError, true);
      ErrorState = kMsgCancelled;
      return;
    }
  }
}

}  // namespace zor
