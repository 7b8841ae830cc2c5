/*
 * Finds the .TOC files below a folder and turns them into plain data for a dialog.
 * CatalogueUserTables walks the folders and files each accepted table under its kind, with a type
 * number that also tells which of the two readers it belongs to. The caller hands the entry's
 * folder and name to ReadPictureLibrary or ReadValueList, which open the file afresh; the
 * remaining functions work on what these return. Trouble with a file's content goes to the global
 * error state, while the result still comes back filled as far as reading got.
 */
#include "windows/equations/funcinfo/user_tocs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "core/errors.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/paths.h"
#include "core/textutil.h"
#include "core/unitconv.h"
#include "core/handles.h"
#include "equations/routines.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"

namespace zor {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxTablesPerFolder = 2000;
constexpr int kValueListBase = 2000;
// Gives four significant digits: 126.85 is shown as 126.9, and 0.5678 in full.
constexpr DecForm kAutoForm{DecStyle::Auto, 4};

// The lines of a text file, CR LF or LF; false when it cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  // On failure the vector stays as it was, so a caller can try a second file name with it.
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  lines = SplitLines(text);
  return true;
}

// The kind code of line 2: 0 when it holds no number.
int KindCode(const std::string& line) {
  const std::string t = Trim(line);
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  // strtol leaves end at the start when it finds no number. Text after a number is ignored: "2
  // old" gives 2.
  if (end == t.c_str()) return 0;
  // The clamp keeps the narrowing to int exact where long is wider, and the later abs() within
  // range.
  return static_cast<int>(std::clamp<long>(v, -1000000, 1000000));
}

// Whether the library manager switched the library of this table off: a
// line beginning with "<folder>/<name>.lib N", compared without case.
bool SwitchedOff(const std::vector<std::string>& managerLines, const std::string& key) {
  // The key must come in upper case with " N" already at its end, since only the manager's line is
  // converted here. Trailing blanks are cut first, otherwise the last character would not be the
  // N.
  for (const std::string& raw : managerLines) {
    const std::string line = UpperCase(TrimRight(raw));
    if (line.size() >= key.size() && line.compare(0, key.size(), key) == 0 && line.back() == 'N') return true;
  }
  return false;
}

// A directory is listed in no specified order and type numbers depend on the order, so the paths
// are sorted. Errors land in ec instead of being thrown: an unreadable folder gives an empty list,
// and one failing midway gives the entries read so far.
std::vector<fs::path> SortedEntries(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    out.push_back(it->path());
  std::sort(out.begin(), out.end());
  return out;
}

// Appends the folder's tables to the catalogue. A number comes from the length of the kind's list,
// which goes on growing from folder to folder, so a change in the visiting order renumbers tables.
void ScanFolder(const fs::path& folder, const std::vector<std::string>& managerLines, TocCatalogue& c) {
  int taken = 0;
  for (const fs::path& p : SortedEntries(folder)) {
    // Accepted tables count towards the limit; files skipped below do not.
    if (taken >= kMaxTablesPerFolder) break;
    std::error_code ec;
    if (UpperCase(p.extension().string()) != ".TOC" || !fs::is_regular_file(p, ec)) continue;
    fs::path lib = p;
    lib.replace_extension(".lib");
    if (SwitchedOff(managerLines, UpperCase(lib.string()) + " N")) continue;
    std::vector<std::string> lines;
    if (!ReadLines(p.string(), lines) || lines.size() < 2) continue;
    const int code = KindCode(lines[1]);
    if (code == 0) continue;  // no kind to go into
    // Folds the magnitude into 1..3, the used indexes of Kinds: -5 becomes 3.
    const int kind = std::min(std::abs(code), 3);
    ++taken;
    auto& list = c.Kinds[static_cast<size_t>(kind)];
    TocEntry e;
    e.Name = p.stem().string();
    e.Folder = folder.string();
    // Computed before the push, so size() + 1 is the new entry's position. Both forms share one
    // count: a value list joining a kind that holds one picture library gets 1 + 1 + 2000 = 2002.
    e.TypeNo = static_cast<int>(list.size()) + 1 + (code > 0 ? kValueListBase : 0);
    list.push_back(std::move(e));
  }
}

void Walk(const fs::path& folder, const std::vector<std::string>& managerLines, std::set<fs::path>& visited,
          TocCatalogue& c) {
  std::error_code ec;
  // The canonical path has its links resolved, so a link back to a parent is recognised as visited
  // and the recursion ends. It must be recorded before descending. A folder that cannot be
  // resolved is passed over.
  const fs::path canon = fs::canonical(folder, ec);
  if (ec || !visited.insert(canon).second) return;
  AddSearchDirectory(folder.string());
  // A folder's own tables get their numbers before those of its subfolders.
  ScanFolder(folder, managerLines, c);
  for (const fs::path& p : SortedEntries(folder)) {
    const std::string name = p.filename().string();
    if (name.empty() || name[0] == '.') continue;
    if (fs::is_directory(p, ec)) Walk(p, managerLines, visited, c);  // links to folders are followed
  }
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string StripLeading(std::string s) {
  const size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

// The text of a grid cell from one table column: the kind must match
// (text for grid column 0, a number for the others), else error 247.
std::string CellText(const TableRec& t, int row, int col, bool wantText, bool english, bool perArea) {
  // A column number of 0, as from a missing or non-numeric line of the table of contents, also
  // ends here. Number cells then show -999 so that the gap is visible in the grid.
  if (col < 1 || col > t.ColumnCount()) {
    SetError(kMsgRowColMissing);
    return wantText ? std::string() : FormatAuto(-999);
  }
  if (t.IsStringColumn(col) != wantText) {
    MessageHelpContext = 190;
    SetError(kMsgFormatMismatch);
    return {};
  }
  if (wantText) return t.StringCell(row, col);
  if (!t.IsSet(row, col)) return {};
  double v = t.Cell(row, col);
  // Written as a negation so that NaN, which fails every comparison, gives an empty cell too, like
  // the huge values.
  if (!(v < 9.99e307)) return {};
  // From m^2-K/W to ft^2-F-hr/Btu: 0.1 becomes 0.5678.
  if (english && perArea) v *= 5.678;
  return FormatNumber(v, kAutoForm);
}

}  // namespace

// The pointer leads into Kinds, so it holds only while the catalogue lives and its lists are not
// changed.
const TocEntry* TocCatalogue::Find(int kind, int typeNo) const {
  if (kind < 1 || kind > 3) return nullptr;
  for (const TocEntry& e : Kinds[static_cast<size_t>(kind)])
    if (e.TypeNo == typeNo) return &e;
  return nullptr;
}

std::vector<const TocEntry*> TocCatalogue::Sorted(int kind) const {
  std::vector<const TocEntry*> out;
  if (kind < 1 || kind > 3) return out;
  for (const TocEntry& e : Kinds[static_cast<size_t>(kind)]) out.push_back(&e);
  // Names equal but for case keep their catalogue order. The result points into Kinds, with the
  // same lifetime as the pointer from Find.
  std::stable_sort(out.begin(), out.end(),
                   [](const TocEntry* a, const TocEntry* b) { return UpperCase(a->Name) < UpperCase(b->Name); });
  return out;
}

TocCatalogue CatalogueUserTables(const std::string& userlib, const std::vector<std::string>& managerLines) {
  TocCatalogue c;
  if (userlib.empty() || !IsDirectory(userlib)) return c;
  std::set<fs::path> visited;
  Walk(fs::path(userlib), managerLines, visited, c);
  return c;
}

PictureLibrary ReadPictureLibrary(const std::string& folder, const std::string& name) {
  PictureLibrary lib;
  std::vector<std::string> lines;
  // Entries carry the name without its extension, so both spellings are tried for file systems
  // that distinguish case.
  if (ReadLines(JoinPath(folder, name + ".TOC"), lines) || ReadLines(JoinPath(folder, name + ".toc"), lines)) {
    for (size_t i = 2; i < 6 && i < lines.size(); ++i) lib.IDs[i - 2] = lines[i];
    if (lib.IDs[3].find(':') == std::string::npos) lib.IDs[3].clear();
    // Still -1 until the first ">" line; entries standing before it are put into submenu 0 by the
    // max() below.
    int subMenu = -1;
    for (size_t i = 6; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.empty() || line[0] == '/') continue;
      if (line[0] == '>') {
        std::string s = line.substr(1);
        // A bare ">" becomes a single blank, which IsSeparatorSubMenu recognises.
        lib.SubMenus.push_back(s.empty() ? std::string(" ") : s);
        ++subMenu;
        continue;
      }
      // Tested after the ">" case, so a submenu's name needs no bar.
      if (line.find('|') == std::string::npos) break;
      PicInfo p;
      p.SubMenu = std::max(subMenu, 0);
      p.Directory = WithSlash(folder);
      std::string rest = line;
      // Cuts the text up to the next bar off rest. When there is no bar, rest is left alone, so
      // the error message can show the part that failed.
      auto field = [&rest](std::string& out) {
        const size_t bar = rest.find('|');
        if (bar == std::string::npos) return false;
        out = rest.substr(0, bar);
        rest.erase(0, bar + 1);
        return true;
      };
      if (!field(p.Name) || !field(p.LIB) || !field(p.HLP) || !field(p.BMP)) {
        StoredMessageText = ("Bad PicLib file: " + rest).substr(0, 255);
        SetError(kMsgStoredText);
        break;
      }
      // What remains is taken whole, further bars included: "e=Pin(D|x)" stays one example.
      p.Example = rest;
      lib.Entries.push_back(std::move(p));
    }
  }
  lib.SubMenuVisible = lib.SubMenus.size() > 1;
  // Entries without a submenu carry index 0, so that index must exist in the list.
  if (lib.SubMenus.empty()) lib.SubMenus.push_back("dummy");
  return lib;
}

int PicLibListCount(const PictureLibrary& lib, int subMenu) {
  return static_cast<int>(std::count_if(lib.Entries.begin(), lib.Entries.end(),
                                        [subMenu](const PicInfo& p) { return p.SubMenu == subMenu; }));
}

// Finds the submenu's first entry and steps on from there without looking at the submenu again. A
// position above PicLibScrollMax therefore runs on into the entries that follow. The pointer leads
// into lib.
const PicInfo* GetPicInfo(const PictureLibrary& lib, int position, int subMenu) {
  if (lib.Entries.empty()) return nullptr;
  size_t i = 0;
  while (i < lib.Entries.size() && lib.Entries[i].SubMenu != subMenu) ++i;
  if (i == lib.Entries.size()) return &lib.Entries.back();
  for (int step = 0; step < position && i + 1 < lib.Entries.size(); ++step) ++i;
  return &lib.Entries[i];
}

int PicLibScrollMax(const PictureLibrary& lib, int subMenu) { return std::max(PicLibListCount(lib, subMenu) - 1, 0); }

bool IsSeparatorSubMenu(const std::string& text) {
  return text == " " || (text.size() > 1 && text.compare(0, 2, "--") == 0);
}

PicRect FitPicture(int width, int height) {
  PicRect r;
  if (width <= 0 || height <= 0) return r;
  const double ratio = static_cast<double>(width) / height;
  // The box itself has the ratio 213 / 160 = 1.331. Narrower pictures take the full height, wider
  // ones the full width, and the other side is centred. For 640 x 200 the ratio is 3.2, so H = 213
  // / 3.2 = 67 rounded and Y = 19 + 93 / 2 = 65.
  if (ratio <= 1.33) {
    r.H = 160;
    r.W = static_cast<int>(std::nearbyint(160 * ratio));
    r.X = 8 + (213 - r.W) / 2;
  } else {
    r.W = 213;
    r.H = static_cast<int>(std::nearbyint(213 / ratio));
    r.Y = 19 + (160 - r.H) / 2;
  }
  return r;
}

std::string PicLibExample(const PicInfo& p) {
  // Reduces the example to the bare routine name in upper case, as the routine list holds it:
  // "h=Fin_eff(L)" gives FIN_EFF and "CALL Pump(a: b)" gives PUMP. The caller gets the example
  // back in its own spelling.
  std::string name = UpperCase(p.Example);
  if (const size_t eq = name.find('='); eq != std::string::npos) name.erase(0, eq + 1);
  if (const size_t paren = name.find('('); paren != std::string::npos) name.erase(paren);
  name = Trim(name);
  if (name.compare(0, 5, "CALL ") == 0) name = Trim(name.substr(5));
  for (int n = 1; n <= RoutineCount(); ++n)
    if (const FuncProcRec* r = Routine(n); r != nullptr && r->UCName == name) return p.Example;
  const auto& blocks = Blocks().blocks;
  for (size_t b = 1; b < blocks.size(); ++b)
    if (blocks[b] && UpperCase(blocks[b]->Name) == name) return p.Example;
  return "****  This function has not been loaded. ****";
}

std::string PicLibViewSearchText(const std::string& example) {
  std::string s = example;
  if (const size_t eq = s.find('='); eq != std::string::npos) s.erase(0, eq + 1);
  // The parenthesis is kept so that a search for "Fin_eff(" does not stop at a longer name such as
  // "Fin_eff2(".
  if (const size_t paren = s.find('('); paren != std::string::npos) s.erase(paren + 1);
  if (UpperCase(s).find("CALL ") == std::string::npos) return "Function " + s;
  return s.size() > 4 ? s.substr(4) : std::string();
}

void EmissivityRangeAndReference(const std::string& lktPath, std::string& range, std::string& reference) {
  range.clear();
  reference.clear();
  std::string bytes;
  if (!ReadWholeFile(lktPath, bytes)) return;
  // The error state is held across the decoding and put back, so that a damaged file in the folder
  // leaves its cells empty without raising an error for the list.
  const SavedErrorState held;
  const auto t = DecodeLktFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), lktPath);
  held.Restore();
  if (!t || t->ColumnCount() == 0) return;
  // The range runs from the first to the last filled row, not from the smallest to the largest
  // value, so it relies on the file being in temperature order.
  int first = 0, last = 0;
  for (int r = 1; r <= t->RowCount(); ++r)
    if (t->IsSet(r, 1)) {
      if (first == 0) first = r;
      last = r;
    }
  if (first > 0) {
    // The global switch is turned on for these two conversions and then returned to its earlier
    // value.
    const bool wasOn = PropertyConversionOn;
    PropertyConversionOn = true;
    auto text = [&](int r) { return FormatNumberUngrouped(FromSI(Qty::Temperature, t->Cell(r, 1)), kAutoForm); };
    range = "  " + text(first) + " to " + text(last);
    PropertyConversionOn = wasOn;
  }
  const std::string& d = t->Description;
  if (const size_t colon = d.find(':'); colon != std::string::npos) {
    const std::string who = d.substr(0, colon);
    reference = who.size() > 8 ? std::string("  ") : "  " + who;
  }
}

ValueList ReadValueList(const std::string& folder, const std::string& name) {
  ValueList v;
  // The form is chosen by the file name here, whereas ValueListExample looks at the caption.
  v.Emissivity = UpperCase(name + ".TOC").find("EMISSIVITY") != std::string::npos;
  std::vector<std::string> lines;
  if (!ReadLines(JoinPath(folder, name + ".TOC"), lines) && !ReadLines(JoinPath(folder, name + ".toc"), lines))
    return v;
  // Lines the file lacks read as empty, which makes their column numbers 0.
  auto line = [&lines](size_t i) { return i < lines.size() ? Trim(lines[i]) : std::string(); };
  v.Caption = line(0);
  const std::string lkt = line(6);
  const int c0 = std::atoi(line(7).c_str()), c1 = std::atoi(line(8).c_str()), c2 = std::atoi(line(9).c_str());
  const bool english = UnitInfo().Units == UnitType::Eng;

  std::string path;
  if (!lkt.empty()) {
    // The table's own folder is tried before the general search for the file.
    if (auto found = ResolvePath(lkt, folder); found && IsRegularFile(*found)) path = *found;
    else if (auto located = LocateFile(lkt)) path = *located;
  }
  if (!path.empty() && UpperCase(FileExtension(path)) == ".LKT") {
    std::string bytes;
    std::unique_ptr<TableRec> t;
    if (ReadWholeFile(path, bytes))
      t = DecodeLktFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), path);
    if (!t) return v;
    auto header = [&](int col) { return col >= 1 && col <= t->ColumnCount(); };
    if (header(c0)) v.Header[0] = t->ColumnName(c0); else SetError(kMsgRowColMissing);
    if (header(c2)) v.Header[2] = t->ColumnName(c2); else SetError(kMsgRowColMissing);
    std::string units;
    if (header(c1)) units = "[" + t->ColumnUnits(c1) + "]"; else SetError(kMsgRowColMissing);
    // The heading is changed first and perArea is read from it, so heading and converted values go
    // together.
    if (english && units == "[m^2-K/W]") units = "[ft^2-F-hr/Btu]";
    v.Header[1] = units;
    const bool perArea = units == "[ft^2-F-hr/Btu]";
    for (int r = 1; r <= t->RowCount(); ++r) {
      std::array<std::string, 3> row;
      row[0] = CellText(*t, r, c0, true, false, false);
      if (!v.Emissivity) {
        row[1] = CellText(*t, r, c1, false, english, perArea);
        row[2] = CellText(*t, r, c2, false, false, false);
      }
      v.Rows.push_back(std::move(row));
    }
  } else if (!v.Emissivity) {
    return v;
  }
  // The emissivity form drops the rows read above and lists the folder's lookup files instead,
  // even when no lookup file was found.
  if (v.Emissivity) {
    v.Header = {"Substance", "    Range [" + PropertyUnitsText(Qty::Temperature) + "]", "  Ref/Page"};
    v.Rows.clear();
    for (const fs::path& p : SortedEntries(fs::path(folder))) {
      std::error_code ec;
      if (UpperCase(p.extension().string()) != ".LKT" || !fs::is_regular_file(p, ec)) continue;
      std::array<std::string, 3> row;
      row[0] = p.stem().string();
      EmissivityRangeAndReference(p.string(), row[1], row[2]);
      v.Rows.push_back(std::move(row));
    }
  }
  if (!path.empty()) {
    std::string chm = StripExtension(path) + ".CHM";
    // The second test assigns as it checks, so chm ends up holding the name that exists.
    if (IsRegularFile(chm) || IsRegularFile(chm = StripExtension(path) + ".chm")) v.HelpFile = chm;
  }
  return v;
}

std::string ValueListExample(const std::string& caption, const std::string& cell) {
  const std::string material = StripLeading(cell);
  if (material.empty() || material[0] == '<' || caption.empty()) return {};
  // The result variable is the caption's first letter: k_list gives "k=k_list(".
  std::string e = caption.substr(0, 1) + "=" + caption + "('" + material + "'";
  e += UpperCase(caption).find("EMISSIVITY") != std::string::npos ? ",T)" : ")";
  return e;
}

}  // namespace zor
