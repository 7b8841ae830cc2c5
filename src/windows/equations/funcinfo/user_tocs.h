// Tables of contents of the user library, without the screen. A .TOC text
// file anywhere under USERLIB describes either a picture library (named
// pictures of library routines with their help file and an example call,
// grouped into submenus) or a value list (three columns of a lookup file
// shown as a grid of materials and values). Each belongs to one of three
// kinds: 1 heat transfer and fluid flow, 2 mechanical design, 3 user-defined.
//
//   TocCatalogue c = CatalogueUserTables(userlibFolder, managerLines);
//   const TocEntry* e = c.Find(1, typeNo);             // typeNo < 2000: pictures
//   PictureLibrary lib = ReadPictureLibrary(e->Folder, e->Name);
//   const PicInfo* p = GetPicInfo(lib, scrollPos, subMenu);
//   PicRect r = FitPicture(400, 300);                   // {8, 19, 213, 160}
//   ValueList v = ReadValueList(e->Folder, e->Name);   // typeNo > 2000
//
// File forms. Line 1 a title, line 2 the kind code (negative: a picture
// library, positive: a value list; a magnitude above 3 counts as 3). A picture
// library: lines 3..6 its four header texts (the fourth, the library's link,
// kept only when it holds ":"), then entry lines Name|LIB|HLP|BMP|Example,
// ">name" starting a submenu, empty lines and "/" lines skipped. A value list:
// line 1 its caption (the name of its lookup function), line 7 the lookup
// file, lines 8..10 the numbers of the columns shown.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace zor {

// One table of contents found by the catalogue.
struct TocEntry {
  std::string Name;    // file name without .TOC
  std::string Folder;  // its folder
  int TypeNo = 0;      // position within its kind's folder list; +2000 for a value list
  bool ValueList() const { return TypeNo > 2000; }
};

struct TocCatalogue {
  std::array<std::vector<TocEntry>, 4> Kinds;  // 1..3 used
  // The entry of a kind with that type number; nullptr when none.
  const TocEntry* Find(int kind, int typeNo) const;
  // The names of a kind, sorted as the dialog's box shows them.
  std::vector<const TocEntry*> Sorted(int kind) const;
};

// Walks the user-library folder and its subfolders (symbolic links
// followed; a folder reached twice is walked once) for tables of contents,
// at most 2000 from one folder. Every folder walked is added to the search
// folders. A table whose library (same folder, same name, .lib) stands in the
// library manager's lines with "N" at the end is left out. Files of a folder
// are taken in name order.
TocCatalogue CatalogueUserTables(const std::string& userlib, const std::vector<std::string>& managerLines);

// One picture of a picture library.
struct PicInfo {
  int SubMenu = 0;
  std::string Name, LIB, HLP, BMP, Example;
  std::string Directory;  // the library's folder, ending in "/"
};

struct PictureLibrary {
  std::array<std::string, 4> IDs;     // the header lines; IDs[3] the link or ""
  std::vector<std::string> SubMenus;  // "dummy" alone when the file has none
  bool SubMenuVisible = false;        // more than one submenu
  std::vector<PicInfo> Entries;
};

// Reads folder/name.TOC as a picture library. A line with "|" but fewer than
// five fields sets error 100 ("Bad PicLib file: " and the rest of the line)
// and ends the entries, keeping those before it; a line without "|" ends them
// silently. A missing file gives an empty library.
PictureLibrary ReadPictureLibrary(const std::string& folder, const std::string& name);
// The number of entries of a submenu.
int PicLibListCount(const PictureLibrary& lib, int subMenu);
// The entry at `position` within a submenu (stopping at the list's end); the
// last entry when no entry has that submenu; nullptr for an empty library.
const PicInfo* GetPicInfo(const PictureLibrary& lib, int position, int subMenu);
// The scroll bar's maximum for a submenu (0 with the bar hidden).
int PicLibScrollMax(const PictureLibrary& lib, int subMenu);
// A submenu line that stands for a separator: a single blank, or "--...".
bool IsSeparatorSubMenu(const std::string& text);

// Where a picture of w x h pixels is shown in the 213 x 160 box at (8, 19),
// keeping its aspect ratio.
struct PicRect {
  int X = 8, Y = 19, W = 213, H = 160;
  bool operator==(const PicRect&) const = default;
};
PicRect FitPicture(int width, int height);

// The example of an entry, or "****  This function has not been loaded. ****"
// when the routine it calls is neither a loaded user routine nor a loaded
// module or subprogram.
std::string PicLibExample(const PicInfo& p);
// What View looks for in the entry's library file: "Function Fin_eff(" for
// h=Fin_eff(L), " Pump(" for CALL Pump(a: b).
std::string PicLibViewSearchText(const std::string& example);

// A value list shown as a grid: a header row and one row per table row (in
// the emissivity form one row per material file of the folder).
struct ValueList {
  std::string Caption;
  bool Emissivity = false;
  std::array<std::string, 3> Header;
  std::vector<std::array<std::string, 3>> Rows;
  std::string HelpFile;  // the lookup file's .CHM when there is one
};
// Reads folder/name.TOC as a value list. Cells of a column of the wrong kind
// set error 247 and stay empty; a column the table lacks sets error 68.
ValueList ReadValueList(const std::string& folder, const std::string& name);
// The range and reference of one emissivity file: "  200 to 400" in the
// user's temperature unit, "  Smith" from a description "Smith: ...".
void EmissivityRangeAndReference(const std::string& lktPath, std::string& range, std::string& reference);
// The example of a clicked row: "E=Emissivity('Aluminum',T)" for the
// emissivity list, "k=k_list('Copper')" else; "" for an empty cell or one
// beginning with '<'.
std::string ValueListExample(const std::string& caption, const std::string& cell);

}  // namespace zor
