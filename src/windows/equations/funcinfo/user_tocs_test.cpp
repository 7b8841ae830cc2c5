// Tables of contents of the user library and the Property Information of an
// incompressible material: cataloguing, picture libraries, value lists and the
// material file's limits and references.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/errors.h"
#include "core/options.h"
#include "core/paths.h"
#include "solver/text_test_fixture.h"
#include "tables/lookup_files.h"
#include "tables/table_model.h"
#include "windows/equations/funcinfo/funcinfo.h"
#include "windows/equations/funcinfo/material_info.h"
#include "solver/outside_compile.h"
#include "windows/equations/funcinfo/user_tocs.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder on disk and default units, with helpers that write tables of
// contents and lookup files there. The readers are thus tested on real files and real paths.
class UserTocTest : public testing_support::EquationTextTest {
 protected:
  void SetUp() override {
    EquationTextTest::SetUp();
    // The units are global, so they are kept here for TearDown and then set to their defaults,
    // which show temperatures in C.
    units_ = UnitInfo();
    UnitInfo() = UnitInfoRec{};
    // The process number keeps test processes running side by side out of each other's folder.
    // Tests of one process share the name, so the folder is emptied first.
    dir_ = fs::temp_directory_path() / ("usertocs_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    UnitInfo() = units_;
    fs::remove_all(dir_);
    // Several tests end with an error still set; it must not reach the next one.
    ClearError();
    EquationTextTest::TearDown();
  }
  std::string Write(const std::string& rel, const std::string& text) {
    const fs::path p = dir_ / rel;
    fs::create_directories(p.parent_path());
    // Binary mode keeps line ends and lookup file bytes as given. The stream is a temporary that
    // closes at the end of the statement, so the file is complete when the path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // Without an argument the path ends in "/", because joining an empty name adds the separator.
  std::string Folder(const std::string& rel = "") { return (dir_ / rel).string(); }
  // A lookup file: column 1 temperatures (or names), then the given columns.
  struct Col {
    std::string Title;
    std::vector<double> Values;          // -1 leaves the cell empty
    std::vector<std::string> Texts = {};  // a text column when set
  };
  void Lkt(const std::string& rel, const std::vector<Col>& cols, const std::string& description = "") {
    // The row count comes from the first column alone, so no later column may be longer.
    const int rows = static_cast<int>(std::max(cols[0].Values.size(), cols[0].Texts.size()));
    TableRec* t = NewTable(kTableLookup, rows, static_cast<int>(cols.size()), "fixture");
    for (size_t c = 0; c < cols.size(); ++c) {
      const int col = static_cast<int>(c) + 1;
      // A carriage return in the title separates name and units: "k\rW/m-K" is column k in W/m-K.
      t->Columns[c].Title = cols[c].Title;
      if (!cols[c].Texts.empty()) {
        t->Columns[c].isStrVar = true;
        for (size_t r = 0; r < cols[c].Texts.size(); ++r) t->SetStringCell(static_cast<int>(r) + 1, col, cols[c].Texts[r]);
        // A text column is finished here; its Values are not looked at.
        continue;
      }
      for (size_t r = 0; r < cols[c].Values.size(); ++r)
        if (cols[c].Values[r] != -1) t->SetCell(static_cast<int>(r) + 1, col, cols[c].Values[r]);
    }
    t->Description = description;
    // Encoding with the program's own writer lets the readers decode a genuine file.
    const std::vector<uint8_t> b = EncodeLktFile(*t);
    Write(rel, std::string(b.begin(), b.end()));
  }
  UnitInfoRec units_;
  fs::path dir_;
};

// Folder A is visited before B and files go in name order, which fixes the type numbers expected
// below.
TEST_F(UserTocTest, CatalogueSortsTablesIntoKindsAndHonoursTheLibraryManager) {
  Write("A/fins.TOC", "Fins\n-1\n");
  Write("A/big.TOC", "Big\n-5\n");            // a magnitude above 3 counts as 3
  Write("A/values.TOC", "k_list\n7\n");       // value list of kind 3
  Write("B/more.TOC", "More\n-1\n");          // second of kind 1: type 2
  Write("B/off.TOC", "Off\n-1\n");
  Write("B/on.TOC", "On\n-2\n");
  Write("B/zero.TOC", "Zero\n0\n");           // no kind: left out
  // Without the check on visited folders the walk would enter A and B again through this link and
  // list their tables twice or without end.
  fs::create_directory_symlink(dir_, dir_ / "B" / "loop");  // a link back to the top ends
  // The file names here are in lower case while the comparison runs in upper case. The "Y" line
  // shows that being listed is not enough to be left out.
  const std::vector<std::string> manager = {
      (dir_ / "B" / "off.lib").string() + " N",
      (dir_ / "B" / "on.lib").string() + " Y",
  };
  const TocCatalogue c = CatalogueUserTables(dir_.string(), manager);
  ASSERT_EQ(c.Kinds[1].size(), 2u);
  EXPECT_EQ(c.Kinds[1][0].Name, "fins");
  EXPECT_EQ(c.Kinds[1][0].TypeNo, 1);
  // "off" comes between "more" and "on" but is dropped before it gets a number or a place.
  EXPECT_EQ(c.Kinds[1][1].Name, "more");
  EXPECT_EQ(c.Kinds[1][1].TypeNo, 2);
  EXPECT_EQ(c.Find(1, 2)->Folder, Folder("B"));
  ASSERT_EQ(c.Kinds[2].size(), 1u);
  EXPECT_EQ(c.Kinds[2][0].Name, "on");
  ASSERT_EQ(c.Kinds[3].size(), 2u);
  // "big" comes before "values" in name order, so they take positions 1 and 2; the value list adds
  // 2000 to its 2.
  EXPECT_EQ(c.Kinds[3][0].TypeNo, 1);
  EXPECT_EQ(c.Kinds[3][1].TypeNo, 2002);
  EXPECT_TRUE(c.Kinds[3][1].ValueList());
}

TEST_F(UserTocTest, AFolderGivesAtMost2000Tables) {
  for (int i = 0; i < 2001; ++i) {
    char name[32];
    // The zero-padded numbers make name order and counting order agree, so the one file beyond the
    // limit is t2000.
    std::snprintf(name, sizeof name, "many/t%04d.TOC", i);
    Write(name, "T\n-1\n");
  }
  const TocCatalogue c = CatalogueUserTables(Folder("many"), {});
  ASSERT_EQ(c.Kinds[1].size(), 2000u);
  EXPECT_EQ(c.Kinds[1].back().Name, "t1999");
}

// The first file goes through the line forms up to a bad line; the second has entries but no
// submenus.
TEST_F(UserTocTest, PictureLibraryEntriesSubmenusAndBadLines) {
  Write("lib.TOC",
        "Fins\n-1\nHeader one\nHeader two\nHeader three\nno link here\n"
        "/ a comment\n\n"
        ">Straight fins\n"
        "Fin 1|fins.lib|fins.chm@57|f1.bmp|h=Fin_eff(L)\n"
        "Fin 2|fins.lib|fins.chm|f2.bmp|CALL Pump(a: b)\n"
        ">\n"
        "Pin|fins.lib|x.chm|p.bmp|e=Pin(D|x)\n"
        "Broken|fins.lib|only\n"
        "After|a|b|c|d\n");
  const PictureLibrary lib = ReadPictureLibrary(Folder(), "lib");
  EXPECT_EQ(lib.IDs[0], "Header one");
  EXPECT_EQ(lib.IDs[3], "");  // the link is kept only with ":"
  ASSERT_EQ(lib.Entries.size(), 3u);  // the entries before the bad line stay
  EXPECT_EQ(ErrorState, kMsgStoredText);
  // Name and LIB were already cut off when the third bar was missed, so the message holds what was
  // left. The "After" line is not reached.
  EXPECT_EQ(StoredMessageText, "Bad PicLib file: only");
  EXPECT_EQ(lib.Entries[2].Example, "e=Pin(D|x)");  // the example takes the rest of the line
  // The bare ">" opened the second submenu, index 1, just before this entry.
  EXPECT_EQ(lib.Entries[2].SubMenu, 1);
  EXPECT_EQ(lib.SubMenus, (std::vector<std::string>{"Straight fins", " "}));
  EXPECT_TRUE(lib.SubMenuVisible);
  EXPECT_TRUE(IsSeparatorSubMenu(lib.SubMenus[1]));
  // Folder() already ends in "/", so this also shows that no second one is added.
  EXPECT_EQ(lib.Entries[0].Directory, dir_.string() + "/");
  EXPECT_EQ(PicLibListCount(lib, 0), 2);
  EXPECT_EQ(PicLibScrollMax(lib, 1), 0);  // one entry: no scroll bar
  // Position 1 counts from the first entry of submenu 0.
  EXPECT_EQ(GetPicInfo(lib, 1, 0)->Name, "Fin 2");
  // Stepping on from entry 0 stops at index 2, in another submenu, because the position is far
  // above the scroll maximum of 1.
  EXPECT_EQ(GetPicInfo(lib, 9, 0)->Name, "Pin");   // stops at the list's end
  EXPECT_EQ(GetPicInfo(lib, 0, 7)->Name, "Pin");   // no such submenu: the last entry
  EXPECT_EQ(GetPicInfo(PictureLibrary{}, 0, 0), nullptr);

  // The bad line above left its error set, and the last check of this test expects none.
  ClearError();
  Write("flat.TOC", "T\n-1\n\n\n\nhttp://example.org/fins\nA|l|h|b|x=A(1)\nB|l|h|b|x=B(1)\nC|l|h|b|x=C(1)\nD|l|h|b|x=D(1)\nE|l|h|b|x=E(1)\n");
  const PictureLibrary flat = ReadPictureLibrary(Folder(), "flat");
  EXPECT_EQ(flat.SubMenus, std::vector<std::string>{"dummy"});
  EXPECT_FALSE(flat.SubMenuVisible);
  EXPECT_EQ(flat.IDs[3], "http://example.org/fins");
  EXPECT_EQ(PicLibScrollMax(flat, 0), 4);
  EXPECT_EQ(ErrorState, 0);
}

TEST_F(UserTocTest, PicturesFitTheBoxAndExamplesNameLoadedRoutines) {
  // 400 / 300 = 1.333 is just above the limit of 1.33, so the width is full and the height 213 /
  // 1.333 = 159.75 rounds to 160.
  EXPECT_EQ(FitPicture(400, 300), (PicRect{8, 19, 213, 160}));
  // A square picture becomes 160 wide and is moved by (213 - 160) / 2 = 26, giving X = 8 + 26 =
  // 34.
  EXPECT_EQ(FitPicture(300, 300), (PicRect{34, 19, 160, 160}));
  EXPECT_EQ(FitPicture(640, 200), (PicRect{8, 65, 213, 67}));

  EXPECT_EQ(PicLibViewSearchText("h=Fin_eff(L)"), "Function Fin_eff(");
  EXPECT_EQ(PicLibViewSearchText("CALL Pump(a: b)"), " Pump(");

  // One function and one module are loaded, so that both kinds of routine are looked up. The
  // search texts above need nothing loaded.
  Compile("FUNCTION Fin_eff(L)\n Fin_eff := L/2\nEND\nMODULE Pump(a: b)\n b = 2*a\nEND\nx = Fin_eff(3)\nCALL Pump(1: y)\n");
  PicInfo p;
  p.Example = "h=Fin_eff(L)";
  EXPECT_EQ(PicLibExample(p), "h=Fin_eff(L)");
  p.Example = "CALL Pump(a: b)";
  EXPECT_EQ(PicLibExample(p), "CALL Pump(a: b)");
  p.Example = "q=Missing(1)";
  EXPECT_EQ(PicLibExample(p), "****  This function has not been loaded. ****");
}

TEST_F(UserTocTest, ValueListFillsTheGridAndChecksColumnKinds) {
  Lkt("vl/data.lkt", {{"Material", {}, {"Copper", "Steel", ""}},
                      {"k\rW/m-K", {401, 45, -1}},
                      {"R\rm^2-K/W", {0.1, 0.2, 0.3}}});
  // The last three lines pick table columns 1, 3 and 2, so the grid shows the resistance R before
  // the conductivity k.
  Write("vl/k_list.TOC", "k_list\n1\n\n\n\n\ndata.lkt\n1\n3\n2\n");
  ValueList v = ReadValueList(Folder("vl"), "k_list");
  EXPECT_EQ(v.Caption, "k_list");
  // The middle heading shows the units of its column, the outer two the names.
  EXPECT_EQ(v.Header, (std::array<std::string, 3>{"Material", "[m^2-K/W]", "k"}));
  ASSERT_EQ(v.Rows.size(), 3u);
  EXPECT_EQ(v.Rows[0], (std::array<std::string, 3>{"Copper", "0.1", "401"}));
  // The cell was left unset by the -1 in the fixture, which gives an empty text and no error.
  EXPECT_EQ(v.Rows[2][2], "");
  EXPECT_EQ(ErrorState, 0);
  EXPECT_EQ(ValueListExample(v.Caption, "  Copper"), "k=k_list('Copper')");
  EXPECT_EQ(ValueListExample(v.Caption, "<none>"), "");

  // Only the middle column can be converted: the new heading and the factor 5.678 on 0.1 belong
  // together.
  UnitInfo().Units = UnitType::Eng;  // the thermal resistance in English units
  v = ReadValueList(Folder("vl"), "k_list");
  EXPECT_EQ(v.Header[1], "[ft^2-F-hr/Btu]");
  EXPECT_EQ(v.Rows[0][1], "0.5678");

  // A number column for the material names: error 247, cells empty.
  UnitInfo() = UnitInfoRec{};
  // Grid column 0 now points to table column 2, which holds numbers where names are wanted.
  Write("vl/bad.TOC", "k_list\n1\n\n\n\n\ndata.lkt\n2\n3\n2\n");
  v = ReadValueList(Folder("vl"), "bad");
  EXPECT_EQ(ErrorState, kMsgFormatMismatch);
  EXPECT_EQ(v.Rows[0][0], "");
  // Cleared so that the error checked next must come from the second file.
  ClearError();
  // Column 9 does not exist in a table of three, so the heading stays empty and the number cells
  // show -999.
  Write("vl/missing.TOC", "k_list\n1\n\n\n\n\ndata.lkt\n1\n3\n9\n");
  v = ReadValueList(Folder("vl"), "missing");
  EXPECT_EQ(ErrorState, kMsgRowColMissing);
  EXPECT_EQ(v.Header[2], "");
  EXPECT_EQ(v.Rows[0][2], "-999");
}

// The table of contents names Aluminum.lkt alone, yet the rows come from the three lookup files of
// the folder, in name order.
TEST_F(UserTocTest, EmissivityListShowsEveryMaterialWithRangeAndReference) {
  Lkt("em/Aluminum.lkt", {{"T\rK", {200, 300, 400}}, {"epsilon", {0.1, 0.2, 0.3}}}, "Smith: Handbook");
  Lkt("em/Copper.lkt", {{"T\rK", {300, 600}}, {"epsilon", {0.1, 0.2}}}, "A very long author list: x");
  // A single temperature and no description: first and last row are the same, and the reference
  // stays empty.
  Lkt("em/Zinc.lkt", {{"T\rK", {250}}, {"epsilon", {0.1}}});
  Write("em/Emissivity.TOC", "Emissivity\n3\n\n\n\n\nAluminum.lkt\n1\n2\n2\n");
  const ValueList v = ReadValueList(Folder("em"), "Emissivity");
  EXPECT_TRUE(v.Emissivity);
  EXPECT_EQ(v.Header, (std::array<std::string, 3>{"Substance", "    Range [C]", "  Ref/Page"}));
  ASSERT_EQ(v.Rows.size(), 3u);
  // 200 K and 400 K are -73.15 C and 126.85 C, the latter rounded to four digits.
  EXPECT_EQ(v.Rows[0], (std::array<std::string, 3>{"Aluminum", "  -73.15 to 126.9", "  Smith"}));
  EXPECT_EQ(v.Rows[1][2], "  ");  // an author text longer than 8 characters
  EXPECT_EQ(ValueListExample(v.Caption, v.Rows[0][0]), "E=Emissivity('Aluminum',T)");
}

// The file lies in a subfolder of the folder that is passed in, so finding it covers the search
// below that folder as well.
TEST_F(UserTocTest, MaterialInformationLimitsInEveryTemperatureUnit) {
  Lkt("inc/Metals/Aluminum.lkt",
      {{"T\rK", {200, 293, 303, 400}},
       {"k", {1, 2, 3, 4}},
       {"rho", {-1, 2700, 2700, -1}},  // room temperature only
       {"c", {-1, -1, -1, -1}},        // no data
       {"Reference", {}, {"Smith::Handbook, vol. 2", "Jones", "", "Extra line"}},
       {"nu", {0.3, 0.3, 0.3, 0.3}}});
  struct Case {
    UnitType units;
    TUnitType t;
    const char* lower;
    const char* upper;
    const char* brackets;
  } cases[] = {{UnitType::SI, TUnitType::CF, "-73.15", "126.9", "[C]"},
               {UnitType::SI, TUnitType::KR, "200", "400", "[K]"},
               {UnitType::Eng, TUnitType::KR, "360", "720", "[R]"},
               {UnitType::Eng, TUnitType::CF, "-99.67", "260.3", "[F]"}};
  for (const Case& c : cases) {
    UnitInfo().Units = c.units;
    UnitInfo().TUnits = c.t;
    const MaterialInfo m = LoadMaterialInfo(Folder("inc"), "Aluminum");
    ASSERT_TRUE(m.Found);
    EXPECT_EQ(m.Caption, "Property Information for Aluminum");
    // Columns count from 0 with the temperature first, so "nu", which stands after the references,
    // is outside the grid.
    EXPECT_EQ(m.RefColNo, 4);  // the grid ends before the reference column
    EXPECT_EQ(m.Columns[1].Description, "Thermal Conductivity");
    EXPECT_EQ(m.Columns[1].Lower, c.lower);
    EXPECT_EQ(m.Columns[1].Upper, c.upper);
    // rho has values at 293 K and 303 K only, and the limits give way to words; the same happens
    // for c, which has none.
    EXPECT_EQ(m.Columns[2].Lower, "Room");
    EXPECT_EQ(m.Columns[2].Upper, "Temperature");
    EXPECT_EQ(m.Columns[3].Lower, "No");
    EXPECT_EQ(m.Columns[3].Upper, "Data");
    EXPECT_EQ(TemperatureUnitBrackets(), c.brackets);
  }
  const MaterialInfo m = LoadMaterialInfo(Folder("inc"), "Aluminum");
  const std::vector<ReferenceLine> text = MaterialReferenceText(m);
  ASSERT_GE(text.size(), 7u);
  EXPECT_EQ(text[0].Text, "Reference for Thermal Conductivity data:");
  EXPECT_TRUE(text[0].Bold);
  // The double colon splits the entry into two lines, the first keeping one colon.
  EXPECT_EQ(text[1].Text, "Smith:");
  EXPECT_EQ(text[2].Text, "Handbook, vol. 2");
  EXPECT_EQ(text[4].Text, "Reference for Density data:");
  EXPECT_EQ(text[5].Text, "Jones");
  EXPECT_EQ(text.back().Text, "Extra line");  // beyond the property columns, as it is

  EXPECT_FALSE(LoadMaterialInfo(Folder("inc"), "Unobtainium").Found);
}

TEST_F(UserTocTest, MaterialFileWithManyColumnsOrDamageIsReadSafely) {
  std::vector<Col> cols{{"T\rK", {300, 400}}};
  // With the temperature column this makes 30 columns, so the last one has index 29.
  for (int i = 0; i < 29; ++i) cols.push_back({"k" + std::to_string(i), {1, 2}});
  Lkt("wide/Wide.lkt", cols);
  const MaterialInfo m = LoadMaterialInfo(Folder("wide"), "Wide");
  EXPECT_EQ(m.NC, 30);
  EXPECT_EQ(m.Columns[29].Upper, "126.9");

  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(Folder("wide/Wide.lkt"), bytes));
  // Half of a valid file cannot be decoded. The material still counts as found because its file is
  // there, but it has no columns and leaves no error behind.
  Write("cut/Cut.lkt", bytes.substr(0, bytes.size() / 2));
  const MaterialInfo cut = LoadMaterialInfo(Folder("cut"), "Cut");
  EXPECT_TRUE(cut.Found);
  EXPECT_EQ(cut.NC, 0);  // nothing but the caption
  EXPECT_EQ(ErrorState, 0);
}

// Takes the dialog's model through a user library with one picture library and one value list,
// both of kind 1.
TEST_F(UserTocTest, PictureCategoriesBrowseTablesAndRouteHelp) {
  // The model's state outlives the model, as the end of this test shows, so it is reset before and
  // after.
  ResetFuncInfoState();
  // The entries fall into submenus 0, 0 and 2; submenu 1 is the separator and has none.
  Write("USERLIB/Fins/fins.TOC",
        "Fins\n-1\nFins of all kinds\n\n\n\n"
        ">Straight\nFin 1|fins.lib|fins.chm@57|f1.bmp|h=Fin_eff(L)\nFin 2|fins.lib|fins.chm@57|f2.bmp|CALL Pump(a: b)\n"
        ">--\n>Pins\nPin|fins.lib|pins.chm|p.bmp|e=Pin(D)\n");
  Lkt("USERLIB/Vals/data.lkt", {{"Material", {}, {"Copper", "<none>"}}, {"k", {401, 1}}, {"R", {1, 2}}});
  Write("USERLIB/Vals/k_list.TOC", "k_list\n1\n\n\n\n\ndata.lkt\n1\n3\n2\n");
  {
    FuncInfoModel m;
    m.UserLibFolder = Folder("USERLIB");
    m.Activate();
    EXPECT_TRUE(m.PictureKindAvailable(1));
    // Both files carry the kind code 1 or -1, so nothing is there for kind 2.
    EXPECT_FALSE(m.PictureKindAvailable(2));
    ASSERT_TRUE(m.ShowCategory(FuncInfoCategory::HeatTransfer));
    EXPECT_EQ(m.PicLibKind(), 1);
    ASSERT_EQ(m.TableNames(1).size(), 2u);  // sorted: fins, k_list
    EXPECT_EQ(m.CurrentTable()->Name, "fins");
    EXPECT_EQ(m.PictureCaption(), "Fin 1");
    // Nothing has been compiled in this test. The search text for View below is still made from
    // the entry's own example.
    EXPECT_EQ(m.Example(), "****  This function has not been loaded. ****");
    EXPECT_EQ(m.PictureScrollMax(), 1);
    m.SetPicturePosition(1);
    EXPECT_EQ(m.PictureCaption(), "Fin 2");

    // The number after "@" is a topic of the help file; the entry names 57, and the index request
    // puts 1 in its place.
    FuncInfoHelp h = m.HelpFor(true);  // Index: the help file's first topic
    EXPECT_EQ(h.What, FuncInfoHelp::Kind::Window);
    EXPECT_EQ(h.FileName, Folder("USERLIB/Fins") + "/fins.chm@1");
    EXPECT_EQ(h.FuncName, "Fin 2");
    EXPECT_EQ(m.HelpFor(false).FileName, Folder("USERLIB/Fins") + "/fins.chm@57");
    // Back to the first entry, whose example is a function; the second would give the search text
    // of a CALL.
    m.SetPicturePosition(0);
    EXPECT_EQ(m.ViewCode().SearchFor, "Function Fin_eff(");
    EXPECT_EQ(m.ViewCode().FileName, Folder("USERLIB/Fins") + "/fins.lib");

    m.SelectSubMenu(1);  // the separator line passes to the next submenu
    EXPECT_EQ(m.SelectedSubMenu(), 2);
    EXPECT_EQ(m.PictureCaption(), "Pin");

    m.SelectTable(1);  // the value list
    EXPECT_EQ(m.Values().Rows.size(), 2u);
    m.SelectValueRow(0);
    EXPECT_EQ(m.Example(), "k=k_list('Copper')");
    m.SelectValueRow(1);
    EXPECT_EQ(m.Example(), "");
    // There is no help file beside data.lkt, and the expected name is made from the table's name.
    EXPECT_EQ(m.HelpFor().FileName, "k_list.chm");
    // The first model is closed and destroyed before the second one is built, so what the second
    // shows can only come from the kept state.
    m.Deactivate();
  }
  FuncInfoModel again;  // reopens on the kind last shown
  again.UserLibFolder = Folder("USERLIB");
  again.Activate();
  EXPECT_EQ(again.Category(), FuncInfoCategory::HeatTransfer);
  ResetFuncInfoState();
}

TEST_F(UserTocTest, HelpOfTheOtherCategories) {
  ResetFuncInfoState();
  FuncInfoModel m;
  // This folder does not exist, so the user library adds no tables here.
  m.UserLibFolder = Folder("none");
  m.Activate();
  m.ShowCategory(FuncInfoCategory::Outside);
  // Nodes count from 1, functions first and routines after them, so a routine's node is the number
  // of functions plus its own position.
  const int nFunc = static_cast<int>(OutsideFunctions().size());
  int curveFit = 0;
  for (size_t i = 0; i < OutsideRoutines().size(); ++i)
    if (OutsideRoutines()[i]->Name == "CURVEFIT1D") curveFit = nFunc + static_cast<int>(i) + 1;
  // 0 means the name was not found, and it is also the node without help, so the test must stop
  // here in that case.
  ASSERT_GT(curveFit, 0);
  m.SelectNode(curveFit);
  EXPECT_EQ(m.HelpFor().What, FuncInfoHelp::Kind::Topic);
  EXPECT_EQ(m.HelpFor().Topic, 483);
  m.SelectNode(0);
  EXPECT_EQ(m.HelpFor().What, FuncInfoHelp::Kind::None);

  m.ShowCategory(FuncInfoCategory::Properties);
  m.SetFamily(SubstanceFamily::Nasa);
  EXPECT_EQ(m.SubstanceInfo().Topic, 590);
  // Leaves no category or family behind for tests that run later.
  ResetFuncInfoState();
}

}  // namespace
}  // namespace zor
