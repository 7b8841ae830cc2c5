#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/charsets.h"
#include "core/document_state.h"
#include "core/handles.h"
#include "core/macro_recorder.h"
#include "core/numformat.h"
#include "documents/doc_test_support.h"
#include "documents/zip.h"
#include "equations/routines.h"

namespace zor::doctest {
namespace {

std::vector<uint8_t> Encoded(const DocumentData& d) { return EncodeBinaryDocument(d, false); }

DocumentData Decoded(const std::vector<uint8_t>& b) {
  DocumentData d;
  DecodeError err;
  EXPECT_TRUE(DecodeBinaryDocument(b.data(), b.size(), d, err)) << err.Reason;
  return d;
}

// ---- Binary form ----

TEST_F(DocumentTest, BinaryRoundTripKeepsEverySectionAndKeptSectionsByteForByte) {
  const DocumentData d = RichDocument();
  const auto bytes = Encoded(d);
  DocumentData r = Decoded(bytes);
  EXPECT_EQ(FirstDifference(Encoded(r), bytes), -1) << bytes.size();
  EXPECT_EQ(r.Opaque, d.Opaque);
  EXPECT_EQ(r.Password, "secret pw");
  EXPECT_EQ(r.NoUnitCheck, d.NoUnitCheck);
  EXPECT_EQ(r.Equations, d.Equations);
  EXPECT_EQ(r.Units, d.Units);
  EXPECT_EQ(r.Stop, d.Stop);
  EXPECT_EQ(r.DefaultVars, d.DefaultVars);
  ASSERT_EQ(r.MainVariables.size(), 3u);
  EXPECT_EQ(r.MainVariables[0].Units, "m");
  EXPECT_EQ(r.MainVariables[0].Lower, 0);
  EXPECT_EQ(r.MainVariables[0].Upper, 100);
  EXPECT_EQ(r.MainVariables[0].DisplayF, (DecForm{1, 4}));
  EXPECT_TRUE(r.MainVariables[1].isStringVar);
  EXPECT_EQ(r.MainVariables[2].Upper, kOpenUpper);
  EXPECT_EQ(r.MainVariables[2].Uncertainty, 0.01);
  EXPECT_EQ(r.Windows, d.Windows);
  EXPECT_EQ(r.OptionsBlock, d.OptionsBlock);
  EXPECT_EQ(r.Uncertainty.Measured[1], 1);
  EXPECT_EQ(r.CustomColors[0], "ColorA=00FF00");
  EXPECT_EQ(r.StringValues[1], "hello");
  EXPECT_EQ(r.VarInfoLists, d.VarInfoLists);
  ASSERT_EQ(r.Subprograms.size(), 1u);
  EXPECT_EQ(r.Subprograms[0].Variables[0].Name, "a");
  EXPECT_FALSE(r.Incomplete);
}

TEST_F(DocumentTest, HeaderModeAndSeparator) {
  DocumentData d = RichDocument();
  d.Opaque = {};
  struct Case { bool complex, j; char sep; const char* header; };
  for (Case c : {Case{false, true, '.', "X9.457"}, Case{true, false, '.', "C9.457"}, Case{true, true, ',', "c9.457,"}}) {
    d.Complex = c.complex;
    d.Usingj = c.j;
    d.FileDecimalSeparator = c.sep;
    auto b = Encoded(d);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 1 + b[0]), c.header);
    DocumentData r = Decoded(b);
    EXPECT_EQ(r.Complex, c.complex);
    EXPECT_EQ(r.Usingj, c.complex && c.j);
    EXPECT_EQ(r.FileDecimalSeparator, c.sep);
  }
  // A header without mode character is all version; the file is read whole.
  auto b = EncodeBinaryDocument(d, true);
  ByteWriter h;
  h.ShortString("9.369", 15);
  std::copy(h.data().begin(), h.data().end(), b.begin());
  DocumentData r;
  DecodeError err;
  ASSERT_TRUE(DecodeBinaryDocument(b.data(), b.size(), r, err)) << err.Reason;
  EXPECT_NEAR(r.Version, 9.3691, 1e-9);
  EXPECT_EQ(r.Equations, d.Equations);
  EXPECT_EQ(r.MainVariables.size(), 3u);
  EXPECT_EQ(r.Subprograms.size(), 1u);
  EXPECT_FALSE(r.Incomplete);
}

TEST_F(DocumentTest, OldFormatSaveHasNoSizeFieldsAndReadsBack) {
  DocumentData d = RichDocument();
  d.Opaque = {};
  d.OptionsBlock[43] = 64;  // population 64, generations 128: packed as 100*4 + 6
  auto b = EncodeBinaryDocument(d, true);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 7), "X9.369");
  DocumentData r = Decoded(b);
  EXPECT_NEAR(r.Version, 9.3691, 1e-9);
  ASSERT_EQ(r.MainVariables.size(), 3u);
  EXPECT_EQ(r.MainVariables[0].Guess, 5);
  EXPECT_EQ(r.MainVariables[2].Uncertainty, 0.01);  // carried by the per-variable entries
  EXPECT_EQ(r.OptionsBlock[37], 5);
  EXPECT_EQ(r.OptionsBlock[43], 64);
  EXPECT_EQ(r.Subprograms.size(), 1u);
  EXPECT_EQ(r.Equations, d.Equations);
  // Written again in the old form, the bytes are the same.
  EXPECT_EQ(FirstDifference(EncodeBinaryDocument(r, true), b), -1);
}

TEST_F(DocumentTest, LargerStoredRecordIsClampedAndSmallerKeepsDefaults) {
  DocumentData d = RichDocument();
  d.Opaque = {};
  auto b = Encoded(d);
  // Stop criteria: size field right after unit system; store 30 and add 2 bytes.
  const size_t textLen = b[16] | (b[17] << 8) | (b[18] << 16);
  const size_t sizeAt = 16 + 4 + textLen + 32;
  ASSERT_EQ(b[sizeAt], 28);
  b[sizeAt] = 30;
  b.insert(b.begin() + static_cast<long>(sizeAt + 4 + 28), {0xAA, 0xBB});
  DocumentData r = Decoded(b);
  EXPECT_EQ(r.Stop.Iterations, 321);
  EXPECT_EQ(r.MainVariables.size(), 3u);
}

// ---- Every form through the drivers ----

TEST_F(DocumentTest, EveryFormSavesAndReadsBackEqual) {
  // Two texts that differ in case only: each is read back with its letters.
  ASSERT_EQ(Solve("x = 2*3\r\ny^2 = x + 7\r\ns$ = 'hello'\r\nt$ = 'HELLO'\r\n"), 0);
  VariableRec& y = MainBlock().Var(VariableIndexByName(MainBlock(), "y"));
  y.Guess = 3;
  y.Lower = 0;
  y.Upper = 1e10;
  y.Units = "m";
  y.DisplayF = {1, 5};
  UnitInfo().Units = UnitType::Eng;
  StopCriteria().Iterations = 77;
  OpenDocument().Password = "pw";
  const DocumentData before = CaptureDocument();
  struct Case { const char* name; bool all, vars, options; };
  for (Case c : {Case{"a.zor", true, true, true}, Case{"a.ZOZ", true, true, true}, Case{"a.xpt", false, true, true},
                 Case{"a.lib", false, false, false}, Case{"a.txt", false, false, false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveDocument(Path(c.name)));
    ResetDocument();
    ASSERT_TRUE(ReadDocumentFile(false, Path(c.name)));
    const DocumentData after = CaptureDocument();
    EXPECT_EQ(after.Equations, before.Equations);
    // Protected equations open protected again from a document or a text.
    if (c.all || std::string(c.name) == "a.txt") {
      EXPECT_EQ(after.Password, "pw");
    }
    if (c.all) {
      EXPECT_EQ(FirstDifference(Encoded(after), Encoded(Decoded(Encoded(before)))), -1);
      for (const char* name : {"s$", "t$"}) {
        const VariableRec& v = MainBlock().Var(VariableIndexByName(MainBlock(), name));
        EXPECT_EQ(StringByIndex(static_cast<int>(v.Value)), name[0] == 's' ? "hello" : "HELLO") << name;
      }
    }
    if (c.options) {
      EXPECT_EQ(after.Units, before.Units);
      EXPECT_EQ(after.Stop.Iterations, 77);
    }
    if (c.vars) {
      ASSERT_EQ(after.MainVariables.size(), before.MainVariables.size());
      for (size_t i = 0; i < before.MainVariables.size(); ++i) {
        const VariableRec &a = after.MainVariables[i], &b = before.MainVariables[i];
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.Guess, b.Guess);
        EXPECT_EQ(a.Lower, b.Lower);
        EXPECT_EQ(a.Upper, b.Upper);
        EXPECT_EQ(a.Units, b.Units);
        if (!b.isStringVar) {
          EXPECT_EQ(a.DisplayF, b.DisplayF);
        }
        if (!b.isStringVar) {
          EXPECT_EQ(a.Value, b.Value);
        }
      }
    }
    // Restore the state for the next form.
    ResetDocument();
    ASSERT_TRUE(ReadDocumentFile(false, Path("a.zor")));
  }
  // The solved document solves again to the same numbers.
  ResetDocument();
  ASSERT_TRUE(ReadDocumentFile(false, Path("a.ZOZ")));
  ASSERT_EQ(Solve(Editor().Text()), 0);
  EXPECT_NEAR(Value("y"), std::sqrt(13.0), 1e-6);
}

// What the user gave the variables of a routine (units, alternative units,
// display format) is the document's: saved, read back and taken by the
// routine's next compile, a compile of two passes too; a document read and
// saved again before any compile keeps it; a new document starts without it.
TEST_F(DocumentTest, WhatTheUserGaveARoutinesVariablesTravelsWithTheDocument) {
  const std::string text =
      "$UnitSystem Eng F psia\r\nPROCEDURE sq(x : y)\r\n  a = 2*x\r\n  y = 3*a\r\nEND\r\nCALL sq(3 : b)\r\n";
  auto par = [](const char* uc) -> ParRec* {
    const int n = FindRoutineNumber("SQ");
    if (n == 0) return nullptr;
    for (ParRec& p : Routine(n)->Pars)
      if (p.UCName == uc) return &p;
    return nullptr;
  };
  auto expectKept = [&] {
    ASSERT_EQ(Solve(Editor().Text()), 0);
    ASSERT_NE(par("A"), nullptr);
    EXPECT_EQ(par("A")->Units, "m");
    EXPECT_EQ(par("Y")->AltUnits, "ft");
    EXPECT_EQ(par("Y")->DisplayF, (DecForm{1, 2}));
    EXPECT_EQ(par("X")->Units, "");
  };
  ASSERT_EQ(Solve(text), 0);
  ASSERT_NE(par("A"), nullptr);
  par("A")->Units = "m";
  par("A")->SetUnits = true;
  par("Y")->AltUnits = "ft";
  par("Y")->DisplayF = DecForm{1, 2};
  // The unit system the text states differs from the one in effect: the
  // compile drops its routines and makes them again in a second pass.
  UnitInfo().Units = UnitType::SI;
  expectKept();
  for (const char* name : {"p.zor", "p.ZOZ", "p.lib"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(SaveDocument(Path(name)));
    ResetDocument();
    ASSERT_TRUE(ReadDocumentFile(false, Path(name)));
    expectKept();
  }
  ResetDocument();
  ASSERT_TRUE(ReadDocumentFile(false, Path("p.zor")));
  ASSERT_TRUE(SaveDocument(Path("again.zor")));
  ResetDocument();
  ASSERT_TRUE(ReadDocumentFile(false, Path("again.zor")));
  expectKept();

  ResetDocument();
  ASSERT_EQ(Solve(text), 0);
  EXPECT_EQ(par("A")->Units, "");
  EXPECT_EQ(par("Y")->AltUnits, "");
}

TEST_F(DocumentTest, KeptSectionsSurviveReadAndSaveByteForByte) {
  const auto bytes = Encoded(RichDocument());
  WriteBytes(Path("rich.zor"), bytes);
  ASSERT_TRUE(ReadDocumentFile(false, Path("rich.zor")));
  EXPECT_EQ(EquationsPassword(), "secret pw");
  // The stored tables are in the table model.
  ASSERT_EQ(TableCount(kTableParametric), 1);
  const TableRec* p = TableByID(kTableParametric, 1);
  EXPECT_EQ(p->Name, "Table 1");
  ASSERT_EQ(p->NR, 3);
  EXPECT_EQ(p->Cell(3, 1), 3.0);
  EXPECT_EQ(p->StringCell(1, 2), "one");
  EXPECT_EQ(p->StringCell(3, 2), "three");
  EXPECT_TRUE(p->RowInfo[2].Border);
  ASSERT_EQ(TableCount(kTableLookup), 1);
  EXPECT_EQ(TableByID(kTableLookup, 1)->Cell(2, 1), 2.0);
  EXPECT_EQ(Editor().Text().find("{$PW$"), std::string::npos);
  ASSERT_TRUE(SaveDocument(Path("again.zor")));
  EXPECT_EQ(FirstDifference(ReadBytes(Path("again.zor")), bytes), -1);
  ASSERT_TRUE(SaveDocument(Path("again.zoz")));
  ResetDocument();
  ASSERT_TRUE(ReadDocumentFile(false, Path("again.zoz")));
  ASSERT_TRUE(SaveDocument(Path("third.zor")));
  EXPECT_EQ(FirstDifference(ReadBytes(Path("third.zor")), bytes), -1);
  // Kept sections of the current layout are not written in the older one.
  alerts.last_text.clear();
  EXPECT_FALSE(SaveDocument(Path("old.zor"), true));
  EXPECT_NE(alerts.last_text.find("older format"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Path("old.zor")));
}

TEST_F(DocumentTest, CompressedDocumentIsAStandardZipNamingItsMemberZor) {
  // A binary document of the same base name beside it is left alone.
  WriteBytes(Path("Plant.zor"), {'k', 'e', 'e', 'p'});
  editor.SetText("x = 1");
  ASSERT_TRUE(SaveDocument(Path("Plant.zoz")));
  EXPECT_EQ(ReadBytes(Path("Plant.zor")), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  const auto zip = ReadBytes(Path("Plant.zoz"));
  EXPECT_EQ(GetZippedDocumentName(zip.data(), zip.size()), "PLANT.ZOR");
  std::string member;
  std::vector<uint8_t> inner;
  std::string reason;
  ASSERT_TRUE(ReadFirstZipMember(zip.data(), zip.size(), member, inner, reason)) << reason;
  EXPECT_EQ(member, "Plant.zor");
  EXPECT_TRUE(LooksLikeBinaryDocument(inner.data(), inner.size()));
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  const std::string cmd = "unzip -l '" + Path("Plant.zoz") + "' > '" + Path("list.txt") + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string listing;
  ASSERT_TRUE(ReadWholeFile(Path("list.txt"), listing));
  EXPECT_NE(listing.find("Plant.zor"), std::string::npos) << listing;
  const std::string test = "unzip -tq '" + Path("Plant.zoz") + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(test.c_str()), 0);
}

TEST_F(DocumentTest, TextFormCarriesTheSeparatorAndConvertsIt) {
  editor.SetText("a = f(1.5, 2)\r\nb = 3.25");
  ASSERT_TRUE(SaveDocument(Path("t.txt")));
  const auto bytes = ReadBytes(Path("t.txt"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "{$DS.}");
  EXPECT_EQ(std::string(bytes.end() - 3, bytes.end()), std::string("\0\r\n", 3));
  // Written under the comma convention, read under the point convention.
  WriteBytes(Path("c.txt"), {'{', '$', 'D', 'S', ',', '}', 'a', ' ', '=', ' ', 'f', '(', '1', ',', '5', ';', ' ',
                             '2', ')', ' ', '{', '1', ',', '5', '}'});
  ASSERT_TRUE(ReadDocumentFile(false, Path("c.txt")));
  EXPECT_EQ(Editor().Text(), "a = f(1.5, 2) {1,5}");
}

// A text states its convention with a $KEYBOARD directive line; one in a
// comment or a string states nothing, and the last one counts.
TEST(StatedDecimalSeparator, TheDirectiveLinesOfTheTextNameIt) {
  const struct {
    const char* text;
    char stated;
  } cases[] = {
      {"x = 1.5", 0},
      {"$Keyboard EU\r\nx = 1,5", ','},
      {"  $keyboard   eu\nx = 1,5", ','},
      {"x = 1.5\r\n$KEYBOARD US", '.'},
      {"$Keyboard EU\r\n$Keyboard US", '.'},
      {"$Keyboard XX", 0},
      {"{$Keyboard EU}\r\nx = 1.5", 0},
      {"{ a\r\n$Keyboard EU }\r\nx = 1.5", 0},
      {"\"note\r\n$Keyboard EU\"\r\nx = 1.5", 0},
      {"x = 1; $Keyboard EU", 0},
      // "//" lines are comments to their end, quote marks and braces too.
      {"// it's\n$Keyboard EU\nx = 1,5\n// that's it", ','},
      {"// 3\" pipe\r\n$Keyboard EU", ','},
      {"  // see {note\n$Keyboard EU\n// end} here", ','},
      {"x = 1; // it's\n$Keyboard EU", ','},
      {"// $Keyboard EU", 0},
      {"{c} // it's\n$Keyboard EU", ','},
      // A directive after comments on its line.
      {"{c} $Keyboard EU\nx = 1,5", ','},
      {"\"c\" $Keyboard EU", ','},
      {"{a\n b} $Keyboard EU", ','},
      {"'{' $Keyboard EU", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StatedDecimalSeparator(c.text), c.stated) << c.text;
}

// The text form's header is read only when it is whole; a byte-order mark
// before it is passed over.
TEST(DecodeTextDocument, TheHeaderIsReadOnlyWhenWhole) {
  const struct {
    const char* bytes;
    const char* text;
    char separator;
  } cases[] = {
      {"{$DS,}x = 1,5", "x = 1,5", ','},
      {"{$DS.}x = 1.5", "x = 1.5", '.'},
      {"{$DS}x = 2", "{$DS}x = 2", '.'},
      {"{$DS,garbage}x = 2", "{$DS,garbage}x = 2", '.'},
      {"{$DS,", "{$DS,", '.'},
      {"\xEF\xBB\xBF{$DS,}x = 1,5", "x = 1,5", ','},
      {"\xEF\xBB\xBFx = 1.5", "x = 1.5", '.'},
      {"{$ds,}x = 1,5", "x = 1,5", ','},
  };
  for (const auto& c : cases) {
    const std::string b = c.bytes;
    DocumentData d;
    ASSERT_TRUE(DecodeTextDocument(reinterpret_cast<const uint8_t*>(b.data()), b.size(), d)) << b;
    EXPECT_EQ(d.Equations, c.text) << b;
    EXPECT_EQ(d.FileDecimalSeparator, c.separator) << b;
  }
}

// Converting a text from the decimal comma to the point changes statement
// text only: comments ("//" lines too), quoted text and directive lines stay
// as written, whatever line breaks the text has.
TEST(ConvertSeparators, OnlyStatementTextChanges) {
  const struct {
    const char *from, *to;
  } cases[] = {
      {"x = 1,5", "x = 1.5"},
      {"$INCLUDE 'a,b'\nx = 1,5", "$INCLUDE 'a,b'\nx = 1.5"},
      {"$INCLUDE 'a,b'\r\nx = 1,5", "$INCLUDE 'a,b'\r\nx = 1.5"},
      {"// it's 1,5\nx = 1,5\n// that's 2,5", "// it's 1,5\nx = 1.5\n// that's 2,5"},
      {"// 3\" 1,5\nx = 1,5", "// 3\" 1,5\nx = 1.5"},
      {"// {1,5\nx = max(1,5; 2)", "// {1,5\nx = max(1.5, 2)"},
      {"s$ = 'it''s 1,5'\nx = 1,5", "s$ = 'it''s 1,5'\nx = 1.5"},
      {"{1,5\n 2,5} x = 1,5", "{1,5\n 2,5} x = 1.5"},
  };
  for (const auto& c : cases) {
    std::string t = c.from;
    ConvertSeparators(t, ',', '.');
    EXPECT_EQ(t, c.to) << c.from;
  }
}

// A document that states its convention is written and read in it, whatever
// convention is in effect when it is saved or opened.
TEST_F(DocumentTest, ATextThatStatesItsConventionIsWrittenAndReadInIt) {
  editor.SetText("$Keyboard EU\nx = max(1,5; 2)");
  ASSERT_EQ(DecimalSeparator, '.');
  ASSERT_TRUE(SaveDocument(Path("eu.txt")));
  const auto bytes = ReadBytes(Path("eu.txt"));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "{$DS,}");
  for (const char* name : {"eu.txt", "eu.zor"}) {
    ASSERT_TRUE(SaveDocument(Path(name)));
    ResetDocument();
    ASSERT_TRUE(ReadDocumentFile(false, Path(name)));
    EXPECT_EQ(Editor().Text(), "$Keyboard EU\nx = max(1,5; 2)") << name;
  }
}

TEST_F(DocumentTest, ExportFormLimitsAndOldIndependentCount) {
  DocumentData d = RichDocument();
  d.MainVariables[0].Upper = 1e99;
  d.MainVariables[0].DisplayF = {DecStyle::StrVar, 0};  // a string's format on a number: never shown as text
  auto x = EncodeExportDocument(d);
  DocumentData r;
  std::string reason;
  ASSERT_TRUE(DecodeExportDocument(x.data(), x.size(), r, reason)) << reason;
  ASSERT_FALSE(r.MainVariables[0].isStringVar);
  EXPECT_EQ(r.MainVariables[0].DisplayF.Style, 3);
  EXPECT_EQ(r.MainVariables[0].Upper, kOpenUpper);
  EXPECT_EQ(r.MainVariables[0].Lower, 0);
  EXPECT_EQ(r.Equations, d.Equations);
  EXPECT_EQ(r.Password, "");  // the export form carries no directives
  // Format -700 holds 10 independent variables.
  std::string t(x.begin(), x.end());
  t.replace(0, 4, "-700");
  size_t pos = 0;
  for (int line = 0; line < 17; ++line) pos = t.find("\r\n", pos) + 2;
  for (int k = 0; k < 10; ++k) t.erase(pos, t.find("\r\n", pos) + 2 - pos);
  ASSERT_TRUE(DecodeExportDocument(reinterpret_cast<const uint8_t*>(t.data()), t.size(), r, reason)) << reason;
  EXPECT_EQ(r.Equations, d.Equations);
  // Opening an export file never rewrites it.
  WriteBytes(Path("e.xpt"), std::vector<uint8_t>(t.begin(), t.end()));
  const auto before = ReadBytes(Path("e.xpt"));
  ASSERT_TRUE(ReadDocumentFile(false, Path("e.xpt")));
  EXPECT_EQ(ReadBytes(Path("e.xpt")), before);
}

// The export form carries the current Parametric and Lookup tables: the
// variable number of each Parametric column, the title, style and digits of
// each Lookup column, then "flag value" lines row by row.
TEST_F(DocumentTest, ExportFormCarriesTheParametricAndLookupTables) {
  DocumentData d = RichDocument();
  auto look = std::make_shared<TableRec>(*d.Tables.Lists[1][0]);
  look->Columns[0].Title = "T\r[C]";
  look->Columns[0].Data[2] = kNotSet;
  d.Tables.Lists[1][0] = look;
  const auto x = EncodeExportDocument(d);
  const std::string text(x.begin(), x.end());
  EXPECT_NE(text.find("\r\n3 2\r\n1\r\n2\r\n1  0.00000000000E+0000\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n2 1\r\nT[C]\r\n3\r\n4\r\n0  1.00000000000E+0000\r\n0  9.99000000000E+3998\r\n"),
            std::string::npos)
      << text;
  DocumentData r;
  std::string reason;
  ASSERT_TRUE(DecodeExportDocument(x.data(), x.size(), r, reason)) << reason;
  ASSERT_EQ(r.Tables.Lists[0].size(), 1u);
  const TableRec& p = *r.Tables.Lists[0][0];
  EXPECT_EQ(p.Name, "Table 1");
  ASSERT_EQ(p.ColumnCount(), 2);
  EXPECT_EQ(p.Columns[0].VarNo, 1);
  EXPECT_EQ(p.Columns[0].Title, "x");
  EXPECT_TRUE(p.Columns[1].isStrVar);
  EXPECT_EQ(p.Cell(3, 1), 3);
  EXPECT_TRUE(p.IsInput(1, 1));
  EXPECT_FALSE(p.IsInput(2, 1));
  ASSERT_EQ(r.Tables.Lists[1].size(), 1u);
  const TableRec& l = *r.Tables.Lists[1][0];
  EXPECT_EQ(l.Name, "Lookup 1");
  EXPECT_EQ(l.Columns[0].Title, "T\r[C]");
  EXPECT_EQ(l.Columns[0].LForm, (DecForm{3, 4}));
  EXPECT_EQ(l.Cell(1, 1), 1);
  EXPECT_FALSE(l.IsSet(2, 1));
  EXPECT_FALSE(r.Incomplete);
  // Files of format -302 and later name a Lookup column by its number alone;
  // a table that does not fit its lines is refused.
  std::string older = text;
  older.replace(0, 4, "-300");
  size_t pos = 0;
  for (int line = 0; line < 17; ++line) pos = older.find("\r\n", pos) + 2;
  for (int k = 0; k < 10; ++k) older.erase(pos, older.find("\r\n", pos) + 2 - pos);  // 10 independent variables
  const size_t at = older.find("T[C]\r\n3\r\n4\r\n");
  older.replace(at, std::string("T[C]\r\n3\r\n4\r\n").size(), "1\r\n");
  ASSERT_TRUE(DecodeExportDocument(reinterpret_cast<const uint8_t*>(older.data()), older.size(), r, reason))
      << reason;
  EXPECT_EQ(r.Tables.Lists[1][0]->Columns[0].Title, "Column1");
  EXPECT_EQ(r.Tables.Lists[1][0]->Cell(1, 1), 1);
  std::string cut = text.substr(0, text.size() - 30);
  EXPECT_FALSE(DecodeExportDocument(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), r, reason));
}

// ---- Failures leave the open document as it was ----

TEST_F(DocumentTest, MalformedFixturesAreRefusedAndChangeNothing) {
  const std::string folder = std::string(ZOR_TESTDATA_DIR) + "/testdata/malformed";
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    ++seen;
    editor.SetText("open = 1");
    OpenDocument().Password = "keep";
    alerts.last_text.clear();
    EXPECT_FALSE(ReadDocumentFile(false, entry.path().string()));
    EXPECT_EQ(Editor().Text(), "open = 1");
    EXPECT_EQ(EquationsPassword(), "keep");
    EXPECT_NE(alerts.last_text.find("occurred while reading"), std::string::npos) << alerts.last_text;
  }
  EXPECT_GE(seen, 8);
}

TEST_F(DocumentTest, MutatedAndTruncatedBytesNeverCrashTheReader) {
  const auto good = Encoded(RichDocument());
  const auto zoz = MakeZipArchive("A.ZOR", good);
  std::mt19937 rng(12345);
  DocumentData d;
  std::string reason;
  for (const auto* base : {&good, &zoz}) {
    const char* ext = base == &good ? ".ZOR" : ".ZOZ";
    for (size_t cut = 0; cut < base->size(); cut += 1 + base->size() / 300)
      DecodeDocumentBytes(base->data(), cut, ext, d, reason);
    for (int round = 0; round < 400; ++round) {
      auto b = *base;
      for (int k = 0; k < 1 + round % 8; ++k) b[rng() % b.size()] = static_cast<uint8_t>(rng());
      DecodeDocumentBytes(b.data(), b.size(), ext, d, reason);
    }
  }
  SUCCEED();
}

TEST_F(DocumentTest, NewerVersionCancelledLeavesDocumentUntouched) {
  DocumentData d = RichDocument();
  d.Opaque = {};
  auto b = Encoded(d);
  b[2] = '9';  // X99.457
  b.insert(b.begin() + 2, '9');
  b.erase(b.begin() + 16);
  b[0] = 7;
  WriteBytes(Path("new.zor"), b);
  editor.SetText("mine");
  alerts.answer = kModalCancel;
  EXPECT_FALSE(ReadDocumentFile(false, Path("new.zor")));
  EXPECT_EQ(Editor().Text(), "mine");
  alerts.answer = kModalOk;
  EXPECT_TRUE(ReadDocumentFile(false, Path("new.zor")));
  // The editor holds CR LF as one line break.
  std::string text = d.Equations;
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  EXPECT_EQ(Editor().Text(), text);
  alerts.answer = 0;
}

TEST_F(DocumentTest, IncompleteDocumentIsNotSavedSilently) {
  // A Diagram with an item in the layout of 9.0: it cannot be written back.
  DocumentData d = RichDocument();
  d.Opaque = {};
  d.Opaque.FormatVersion = kOldFormatNumber + 0.0001;
  d.Opaque.Plots = {0, 0};
  ByteWriter dg, sl, ob;
  WriteEmptyDiagram(dg, true);
  d.Opaque.Diagram = dg.data();
  d.Opaque.Diagram[4] = 2;
  d.Opaque.Diagram.insert(d.Opaque.Diagram.end(), 75, 0);
  d.Opaque.Diagram.push_back(0);
  WriteEmptyStringList(sl);
  d.Opaque.StringList = sl.data();
  WriteEmptyDiagramObjects(ob, true);
  d.Opaque.DiagramObjects = ob.data();
  auto b = EncodeBinaryDocument(d, true);
  ByteWriter h;
  h.ShortString("X9.0", 15);
  std::copy(h.data().begin(), h.data().end(), b.begin());
  WriteBytes(Path("old.zor"), b);
  ASSERT_TRUE(ReadDocumentFile(false, Path("old.zor")));
  EXPECT_FALSE(warnings.items.empty());
  alerts.answer = kModalNo;  // keep the file as it is
  EXPECT_FALSE(SaveDocument(Path("old.zor")));
  EXPECT_EQ(ReadBytes(Path("old.zor")), b);
  alerts.answer = kModalYes;
  EXPECT_TRUE(SaveDocument(Path("old.zor")));
  alerts.answer = 0;
}

// ---- Services of the subsystems that own parts of the document ----

TEST_F(DocumentTest, SavingAndReadingTellTheWindowsTheRecorderAndTheSavedFlag) {
  struct CountingWindows : DocumentWindowsService {
    int stored = 0, shown = 0;
    void StoreWindowState() override { ++stored; }
    void ShowDocumentWindows() override { ++shown; }
  } windows;
  CollectingMacroRecorder recorder;
  InstallDocumentWindowsService(&windows);
  InstallMacroRecorder(&recorder);
  editor.SetText("x = 1");
  EXPECT_TRUE(DocumentSaved());
  NewTable(kTableLookup, 2, 1, "Props");  // an edit of a model of the document
  EXPECT_FALSE(DocumentSaved());
  EXPECT_TRUE(SaveDocument(Path("s.zor")));
  EXPECT_TRUE(DocumentSaved());
  EXPECT_EQ(windows.stored, 1);
  EXPECT_EQ(recorder.lines, std::vector<std::string>{"SAVE " + Path("s.zor")});
  EXPECT_TRUE(ReadDocumentFile(true, Path("s.zor")));  // merged into the open text
  EXPECT_FALSE(DocumentSaved());
  EXPECT_EQ(windows.shown, 0);
  EXPECT_TRUE(ReadDocumentFile(false, Path("s.zor")));
  EXPECT_TRUE(DocumentSaved());
  EXPECT_EQ(windows.shown, 1);
  InstallDocumentWindowsService(nullptr);
  InstallMacroRecorder(nullptr);
}

TEST_F(DocumentTest, SectionCodecTakesItsSectionAndWritesItBack) {
  struct PlotModel : DocumentSectionCodec {
    std::vector<uint8_t> model;
    double version = 0;
    int stores = 0;
    bool Load(const std::vector<uint8_t>& bytes, double v, bool) override {
      model = bytes;
      version = v;
      return true;
    }
    bool Store(bool, std::vector<uint8_t>& bytes) override {
      ++stores;
      bytes = model;
      return true;
    }
  } plots;
  const auto bytes = Encoded(RichDocument());
  WriteBytes(Path("rich.zor"), bytes);
  InstallDocumentSectionCodec(DocumentSection::Plots, &plots);
  EXPECT_TRUE(ReadDocumentFile(false, Path("rich.zor")));
  EXPECT_EQ(plots.model, PlotsSection());
  EXPECT_NEAR(plots.version, ProgramDocumentVersion(), 1e-9);
  EXPECT_TRUE(OpenDocument().Opaque.Plots.empty());    // the owner holds it now
  EXPECT_EQ(OpenDocument().Opaque.Diagram, DiagramSection());  // no codec: kept
  // The save writes the owner's model where the kept bytes were.
  EXPECT_TRUE(SaveDocument(Path("again.zor")));
  EXPECT_EQ(plots.stores, 1);
  EXPECT_EQ(FirstDifference(ReadBytes(Path("again.zor")), bytes), -1);
  // An owner whose model is empty gets the section's empty form written.
  plots.model.clear();
  EXPECT_TRUE(SaveDocument(Path("empty.zor")));
  InstallDocumentSectionCodec(DocumentSection::Plots, nullptr);
  const DocumentData r = Decoded(ReadBytes(Path("empty.zor")));
  EXPECT_EQ(r.Opaque.Plots, (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(r.Opaque.Diagram, DiagramSection());
}

// ---- Saving: temporary file, rename, "~" copy ----

TEST_F(DocumentTest, KilledSaveLeavesTheOriginalIntact) {
  editor.SetText("x = 1");
  ASSERT_TRUE(SaveDocument(Path("k.zor")));
  const auto original = ReadBytes(Path("k.zor"));
  std::string big = "x = 1\r\n";
  for (int i = 0; i < 20000; ++i) big += "{ padding line " + std::to_string(i) + " }\r\n";
  editor.SetText(big);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SetSaveInterruptHook([] { ::raise(SIGKILL); });
    SaveDocument(Path("k.zor"));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadBytes(Path("k.zor")), original);
  ResetDocument();
  ASSERT_TRUE(ReadDocumentFile(false, Path("k.zor")));
  EXPECT_EQ(Editor().Text(), "x = 1");
  // The killed save's temporary file goes with the next save of the file.
  auto temporaries = [&] {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().rfind(".k.zor.", 0) == 0) ++n;
    return n;
  };
  EXPECT_EQ(temporaries(), 1);
  editor.SetText("x = 3");
  ASSERT_TRUE(SaveDocument(Path("k.zor")));
  EXPECT_EQ(temporaries(), 0);
}

// Saving onto a symbolic link writes the linked document; the link stays.
TEST_F(DocumentTest, SaveOntoALinkWritesTheLinkedFile) {
  std::filesystem::create_directories(Path("real"));
  editor.SetText("x = 1");
  ASSERT_TRUE(SaveDocument(Path("real/doc.zor")));
  std::filesystem::create_symlink("real/doc.zor", Path("link.zor"));
  editor.SetText("x = 2");
  ASSERT_TRUE(SaveDocument(Path("link.zor")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.zor")));
  ResetDocument();
  ASSERT_TRUE(ReadDocumentFile(false, Path("real/doc.zor")));
  EXPECT_EQ(Editor().Text(), "x = 2");
}

// A document saved or opened by a relative name keeps its absolute path, so
// ZORFileDir$ names its folder and a later change of the working folder (a
// macro's SETDIRECTORY) neither moves it nor empties the folder.
TEST_F(DocumentTest, RelativeNameBecomesTheDocumentsAbsolutePath) {
  SetWorkingFolder(dir.string());
  editor.SetText("D$ = ZORFileDir$\r\nN$ = ZORFileName$");
  ASSERT_TRUE(SaveDocument("names.zor"));
  EXPECT_EQ(OpenDocument().FileName, Path("names.zor"));
  std::filesystem::create_directories(Path("sub"));
  // Names from the working folder, and one from the process's folder (no
  // working folder set, as when the console opens the file it was given).
  const std::string fromProcess = std::filesystem::relative(Path("names.zor")).string();
  struct Case { std::string base, name; };
  for (const Case& c : {Case{dir.string(), "names.zor"}, Case{dir.string(), "./sub/../names.zor"},
                        Case{dir.string(), "NAMES.ZOR"}, Case{"", fromProcess}}) {
    SCOPED_TRACE(c.name);
    ResetDocument();
    SetWorkingFolder(c.base);
    ASSERT_TRUE(ReadDocumentFile(false, c.name));
    SetWorkingFolder(Path("sub"));
    EXPECT_EQ(OpenDocument().FileName, Path("names.zor"));
    ASSERT_EQ(Solve(Editor().Text()), 0);
    EXPECT_EQ(StringByIndex(static_cast<int>(Value("D$"))), dir.string());
    EXPECT_EQ(StringByIndex(static_cast<int>(Value("N$"))), "names.zor");
  }
  SetWorkingFolder("");
}

TEST_F(DocumentTest, TildeCopyIsKeptOnlyWhileSaving) {
  editor.SetText("x = 1");
  ASSERT_TRUE(SaveDocument(Path("d.zor")));
  EXPECT_FALSE(std::filesystem::exists(Path("~d.zor")));
  // An older "~" copy: replaced by the document during the save, then removed.
  WriteBytes(Path("~d.zor"), {1, 2, 3});
  struct timespec old[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path("~d.zor").c_str(), old, 0), 0);
  std::vector<uint8_t> seen;
  SetSaveInterruptHook([&] { seen = ReadBytes(Path("~d.zor")); });
  const auto before = ReadBytes(Path("d.zor"));
  editor.SetText("x = 2");
  ASSERT_TRUE(SaveDocument(Path("d.zor")));
  SetSaveInterruptHook(nullptr);
  EXPECT_EQ(seen, before);
  EXPECT_FALSE(std::filesystem::exists(Path("~d.zor")));
  // A save into a folder that cannot be written reports and changes nothing.
  if (::geteuid() != 0) {
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    alerts.last_text.clear();
    EXPECT_FALSE(SaveDocument(Path("d.zor")));
    EXPECT_NE(alerts.last_text.find("not saved"), std::string::npos);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  }
}

// ---- Reset ----

TEST_F(DocumentTest, ResetReturnsToAnEmptyDocumentWithDefaults) {
  WriteBytes(Path("rich.zor"), Encoded(RichDocument()));
  ASSERT_TRUE(ReadDocumentFile(false, Path("rich.zor")));
  EXPECT_EQ(OpenDocument().OptionsBlock[37], 5);
  EXPECT_GT(MainBlock().NVars(), 0);
  EXPECT_GT(Blocks().blocks.size(), 1u);
  FormatInfo().ConditionNumberMaxExp = 14;
  DefaultFormatInfo().ConditionNumberMaxExp = 15;
  ResetDocument();
  EXPECT_EQ(Editor().Text(), "");
  EXPECT_EQ(EquationsPassword(), "");
  EXPECT_EQ(MainBlock().NVars(), 0);
  EXPECT_EQ(Blocks().blocks.size(), 1u);
  EXPECT_TRUE(OpenDocument().Opaque.Empty());
  EXPECT_EQ(OpenDocument().OptionsBlock, DefaultOptionsBlock());
  EXPECT_EQ(OpenDocument().OptionsBlock[37], 2);  // method
  EXPECT_EQ(OpenDocument().OptionsBlock[3], 144);  // 400 function calls (0x190)
  EXPECT_EQ(OpenDocument().OptionsBlock[4], 1);
  EXPECT_EQ(FormatInfo().ConditionNumberMaxExp, 7);
  EXPECT_EQ(UnitInfo(), DefaultUnitInfo());
  EXPECT_TRUE(DocumentSaved());
  DefaultFormatInfo().ConditionNumberMaxExp = 12;
}

// ---- Constants ----

TEST_F(DocumentTest, ConstantsFileLoadsConvertsAndStoresBack) {
  const std::string folder = std::string(ZOR_TESTDATA_DIR) + "/testdata/constants";
  ASSERT_TRUE(LoadConstantsFile(folder));
  ASSERT_GE(ConstantList().size(), 4u);
  std::string units;
  bool found = false;
  UnitInfo().Units = UnitType::SI;
  UnitInfo().PUnits = PUnitType::MPa;
  EXPECT_DOUBLE_EQ(ConstantValueByName("P_atm#", units, found), 0.101325);
  EXPECT_EQ(units, "MPa");
  UnitInfo().Units = UnitType::Eng;
  UnitInfo().PUnits = PUnitType::baratm;
  EXPECT_NEAR(ConstantValueByName("p_atm#", units, found), 14.696 * 0.068046, 1e-9);
  EXPECT_EQ(units, "atm");
  // "?" computes the English value from the SI value.
  EXPECT_NEAR(ConstantValueByName("g#", units, found), 32.174, 1e-3);
  const ConstantRec* g = nullptr;
  for (const auto& c : ConstantList())
    if (c.Name == "g#") g = &c;
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->TextV[1], "3.217405E+01");
  ConstantValueByName("Hello#$", units, found);
  EXPECT_TRUE(found);
  // Store and load again: the same table, a letter the 8-bit set lacks too.
  ConstantList().front().Description += " \xCE\x94";
  const auto table = ConstantList();
  ASSERT_TRUE(StoreConstantsFile(dir.string()));
  ASSERT_TRUE(LoadConstantsFile(dir.string()));
  ASSERT_EQ(ConstantList().size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(ConstantList()[i].Name, table[i].Name);
    EXPECT_EQ(ConstantList()[i].Description, table[i].Description);
    EXPECT_EQ(ConstantList()[i].TextV, table[i].TextV);
    EXPECT_EQ(ConstantList()[i].Value[0], table[i].Value[0]);
    EXPECT_EQ(ConstantList()[i].Units, table[i].Units);
  }
  UnitInfo() = DefaultUnitInfo();
}

TEST_F(DocumentTest, ConstantsFileErrorsKeepTheEntriesBefore) {
  struct Case { std::string text; size_t kept; int message; };
  for (const Case& c : {Case{"//c\r\nA#\tone\t1\tm\t3.28\tft\r\nbroken line\r\nB#\tx\t2\tm\t2\tm\r\n", 1, 491},
                        Case{"A#\tone\t1\tm\t1\tm\r\nbad\tname\t1\tm\t1\tm\r\n", 1, 492},
                        Case{"S#$\ttext\tabc\r\n", 0, 491}}) {
    WriteBytes(Path("Constants.txt"), std::vector<uint8_t>(c.text.begin(), c.text.end()));
    alerts.last_text.clear();
    EXPECT_FALSE(LoadConstantsFile(dir.string()));
    EXPECT_EQ(ConstantList().size(), c.kept) << c.text;
    EXPECT_EQ(alerts.last_text.substr(0, 20), LoadMessage(c.message).substr(0, 20));
  }
}

TEST_F(DocumentTest, ConstantsInEquationsAndTheConstantDirective) {
  ASSERT_TRUE(LoadConstantsFile(std::string(ZOR_TESTDATA_DIR) + "/testdata/constants"));
  ASSERT_EQ(Solve("w = 2*g#\n"), 0);
  EXPECT_NEAR(Value("w"), 2 * 9.80665, 1e-12);
  warnings.items.clear();
  ASSERT_EQ(Solve("$CONSTANT k#=3 [m]\ny = k#*2\n"), 0);
  EXPECT_DOUBLE_EQ(Value("y"), 6);
  EXPECT_TRUE(warnings.items.empty());
  ASSERT_EQ(Solve("$CONSTANT k#=4 [m]\ny = k#*2\n"), 0);
  EXPECT_DOUBLE_EQ(Value("y"), 8);
  ASSERT_EQ(warnings.items.size(), 1u);
  EXPECT_NE(warnings.items[0].find("k#"), std::string::npos);
}

// ---- Regenerates the fixture files (run by hand: --gtest_also_run_disabled_tests) ----

TEST_F(DocumentTest, DISABLED_RegenerateFixtures) {
  const std::string td = std::string(ZOR_TESTDATA_DIR) + "/testdata";
  const auto good = Encoded(RichDocument());
  WriteBytes(td + "/rich.zor", good);
  const std::string m = td + "/malformed/";
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    auto b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  const size_t textLen = good[16] | (good[17] << 8) | (good[18] << 16);
  const size_t units = 16 + 4 + textLen;
  const size_t varCount = units + 32 + 4 + 28 + 4 + 1664;
  WriteBytes(m + "truncated_header.zor", std::vector<uint8_t>(good.begin(), good.begin() + 9));
  WriteBytes(m + "truncated_text.zor", std::vector<uint8_t>(good.begin(), good.begin() + 40));
  WriteBytes(m + "truncated_variables.zor", std::vector<uint8_t>(good.begin(), good.begin() + varCount + 300));
  WriteBytes(m + "truncated_tail.zor", std::vector<uint8_t>(good.begin(), good.end() - 30));
  WriteBytes(m + "negative_text_length.zor", patched(16, {0xF0, 0xFF, 0xFF, 0xFF}));
  WriteBytes(m + "negative_record_size.zor", patched(units + 32, {0xFF, 0xFF, 0xFF, 0xFF}));
  WriteBytes(m + "oversized_variable_count.zor", patched(varCount, {0x30, 0x75}));
  WriteBytes(m + "negative_variable_count.zor", patched(varCount, {0xFF, 0xFF}));
  WriteBytes(m + "huge_text_length.zor", patched(16, {0xFF, 0xFF, 0xFF, 0x7F}));
  // Kept sections: a table without rows, a negative plot count.
  auto t = good;
  const size_t tables = varCount + 2 + 4 + 3 * 338;
  ASSERT_EQ(t[tables], 1);  // one Parametric table
  WriteBytes(m + "oversized_table_count.zor", patched(tables, {0xFF, 0xFF, 0x00, 0x00}));
  ByteWriter deep;
  for (int i = 0; i < 40; ++i) {
    deep.I16(1);
    deep.I32(165);
    Put(deep, Rec(165).u8(0, 3).i32(103, 1));
  }
  DocumentData nested = RichDocument();
  nested.Opaque.DiagramObjects = deep.data();
  WriteBytes(m + "nested_too_deep.zor", Encoded(nested));
  WriteBytes(m + "hostile_member.zoz", MakeZipArchive("../../evil.ZOR", good));
  WriteBytes(m + "absolute_member.zoz", MakeZipArchive("/etc/evil.ZOR", good));
  auto badCrc = MakeZipArchive("A.ZOR", good);
  const size_t eocd = badCrc.size() - 22;
  const size_t cd = badCrc[eocd + 16] | (badCrc[eocd + 17] << 8) | (badCrc[eocd + 18] << 16);
  badCrc[14] ^= 0xFF;  // the CRC of the local header and of the directory
  badCrc[cd + 16] ^= 0xFF;
  WriteBytes(m + "bad_crc.zoz", badCrc);
  auto cut = MakeZipArchive("A.ZOR", good);
  cut.resize(cut.size() / 2);
  WriteBytes(m + "truncated_archive.zoz", cut);
  WriteBytes(m + "archive_of_text.zoz", MakeZipArchive("A.ZOR", std::vector<uint8_t>{'x', '=', '1'}));
}

}  // namespace
}  // namespace zor::doctest
