// The office macro commands. No automation server exists on this system, so
// EXCEL. works on a workbook of its own, kept in memory from EXCEL.NEW or
// EXCEL.OPEN (a .csv file) until EXCEL.QUIT: CELL sets a cell, RANGE selects
// cells, COPY puts them on the clipboard as tab-separated text, PASTE puts
// the clipboard's tab-separated text at the selected cell, SHEET activates
// (or adds) a sheet, FILESAVEAS writes the workbook as .xlsx (when the build
// has the spreadsheet writer) or as .csv (the active sheet), SHOW and HIDE
// are only logged. WORD. and MATLAB. stop with a macro error that ONERROR can
// catch.
//
// How to use it:
//   RegisterOfficeMacroCommands();   // entries 44, 45, 46 of the dispatch table
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "macros/macro_engine.h"

namespace zor {

void RegisterOfficeMacroCommands();

void MacroWordCommand(std::string& statement, MacroCommandContext& ctx);
void MacroExcelCommand(std::string& statement, MacroCommandContext& ctx);
void MacroMatlabCommand(std::string& statement, MacroCommandContext& ctx);

// The workbook of the EXCEL. commands, open for the tests.
struct OfficeSheet {
  std::string name;
  std::map<std::pair<int, int>, std::string> cells;  // (row, column) from 0
};
struct OfficeWorkbook {
  std::vector<OfficeSheet> sheets;
  size_t active = 0;
  int selRow = 0, selCol = 0, selLastRow = 0, selLastCol = 0;
};
// The workbook EXCEL.NEW or EXCEL.OPEN started; null when none is.
const OfficeWorkbook* ExcelWorkbook();
// Drops the workbook (as EXCEL.QUIT does).
void ReleaseExcelWorkbook();

// "B2" -> row 1, column 1; false for anything that is not a cell reference.
bool ParseCellReference(const std::string& text, int& row, int& col);
// Whether FILESAVEAS can write .xlsx files in this build.
bool ExcelWritesXlsx();

}  // namespace zor
