// The macro commands on documents, files and folders: OPEN, LOAD, DELETE,
// RENAME, GETDIRECTORY, SETDIRECTORY, GETFIRSTFILE$ and GETNEXTFILE$. Names
// are taken from the engine's working folder (core/paths.h), which
// SETDIRECTORY sets and GETDIRECTORY reads; the process's folder stays.
//
// How to use it:
//   RegisterMacroFileCommands();                 // at their places of the table
//   MacroDocumentOpener() = [](const std::string& p) { return ReadaFile(p); };
#pragma once
#include <functional>
#include <string>

#include "macros/macro_engine.h"

namespace zor {

void RegisterMacroFileCommands();

// How OPEN reads a document (default: the document reader alone; the program
// puts in the File menu's reading, which also keeps the recent-file list).
std::function<bool(const std::string& path)>& MacroDocumentOpener();
// Opens a document through MacroDocumentOpener with the working folder its
// own while it is read (and compiled), so that its names without a folder
// are beside it; the working folder then comes back. The open document goes
// only as MayDiscardDocument (app/discard_guard.h) agrees; otherwise false
// with the error state set, and nothing is read.
bool OpenMacroDocument(const std::string& path);
// How LOAD #n opens stored document n of a distributable program (default:
// none, nothing happens).
std::function<void(int n)>& MacroStoredDocumentOpener();

// The commands, open for the tests.
void MacroOpenCommand(std::string& statement, MacroCommandContext& ctx);
void MacroLoadCommand(std::string& statement, MacroCommandContext& ctx);
void MacroDeleteCommand(std::string& statement, MacroCommandContext& ctx);
void MacroRenameCommand(std::string& upper, MacroCommandContext& ctx);
void MacroGetDirectoryCommand(std::string& statement, MacroCommandContext& ctx);
void MacroSetDirectoryCommand(std::string& statement, MacroCommandContext& ctx);
void MacroGetFirstFileCommand(std::string& statement, MacroCommandContext& ctx);
void MacroGetNextFileCommand(std::string& statement, MacroCommandContext& ctx);

// Forgets the names GETFIRSTFILE$ found (GETNEXTFILE$ then gives 698).
void ForgetMacroFileList();

// Whether name matches a pattern of '*' and '?', letter case ignored.
bool MatchesFilePattern(const std::string& name, const std::string& pattern);

}  // namespace zor
