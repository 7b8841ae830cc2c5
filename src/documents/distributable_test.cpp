/*
 * These tests build a distributable program in the test's folder, then take it apart again, both
 * byte by byte and through the calls that recognise it and open its documents. The fixture saves
 * two small documents, puts them in slots 1 and 3 around a separator, and has them built into a
 * made-up program of 300 bytes. Distributable mode, the current run and the stored sources of
 * constants and units are process-wide, so the fixture resets them after each test. Slot numbers
 * passed to the calls start at 1, while the Slots array starts at 0, so Slots[2] is slot 3.
 */
#include "documents/distributable.h"

#include <fstream>
#include <functional>
#include <random>

#include "core/charsets.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "documents/doc_test_support.h"

namespace zor::doctest {
namespace {

// A file that cannot be opened gives an empty vector, so a comparison with expected bytes fails
// instead of reading stale data.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces the whole file. The stream closes when it goes out of scope, so the bytes are on disk
// for the next reader once this returns.
void PutFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
// Little-endian read without a bounds check: off + 4 must lie within b. The top byte is made
// unsigned before the shift, because a value of 128 or more shifted by 24 does not fit an int.
int32_t I32At(const std::vector<uint8_t>& b, std::size_t off) {
  return static_cast<int32_t>(b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (static_cast<uint32_t>(b[off + 3]) << 24));
}
// Overwrites four bytes in place, low byte first. The vector is not grown, so off + 4 must lie
// within it.
void PutI32At(std::vector<uint8_t>& b, std::size_t off, int32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

class DistributableTest : public DocumentTest {
 protected:
  void TearDown() override {
    // A test that called EnterDistributableMode leaves the mode, the run and both stored sources
    // set. Without this reset the next test would start as if it were that program.
    DistributableMode = false;
    Distributable() = DistributableRun{};
    SetStoredConstantsSource("", 0);
    SetStoredUnitListSource("", 0);
    DocumentTest::TearDown();
  }
  // A stand-in for the program file: 300 bytes that are no program.
  std::string FakeProgram() {
    // 300 is deliberately no multiple of 128: the build has to fill up to 3 * 128 = 384 bytes,
    // which the layout test checks.
    std::vector<uint8_t> p(300);
    // The pattern makes byte 0 a 1 and byte 299 a 46 (299 * 7 + 1 = 2094, less 8 * 256), so the
    // program's bytes can be told from the zero filling that starts at byte 300.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7 + 1);
    const std::string path = Path("program");
    PutFile(path, p);
    return path;
  }
  std::string SaveDoc(const std::string& name, const std::string& text) {
    // Starts from a blank document, so nothing of the one saved before gets into this file.
    // Afterwards the editor still holds the text given here.
    ResetDocument();
    editor.SetText(text);
    const std::string path = Path(name);
    EXPECT_TRUE(SaveDocument(path));
    return path;
  }
  // Documents in slots 1 and 3, a separator in slot 2; built into "calc".
  std::string BuildFixture(DistributableSettings& s) {
    // Both paths are kept in the fixture, so that tests can compare what was stored with the files
    // as they were saved.
    doc1 = SaveDoc("first.zor", "x = 3\r\ny = x^2 + 1\r\n");
    doc3 = SaveDoc("third.zor", "a = 1 [m]\r\nb = 2*a\r\n");
    s = DefaultDistributableSettings();
    s.Slots[0].FileName = doc1;
    s.Slots[0].MenuText = "First problem";
    s.Slots[1].FileName = "-";
    s.Slots[2].FileName = doc3;
    s.Slots[2].MenuText = "Third problem";
    // Switched off for slot 3 alone, which lets a test see that the flags of the opened slot are
    // used and not the defaults.
    s.Slots[2].Flags[kDistEquationsVisible] = false;
    s.Startup = StartupKind::Message;
    s.StartupText = "Welcome";
    DistributableBuild b;
    b.ProgramFile = FakeProgram();
    b.Target = Path("calc");
    std::string error;
    // An EXPECT and not an ASSERT, since a fatal assertion can only stand in a function returning
    // void. A failed build therefore still returns the path, and the caller fails on the file.
    EXPECT_TRUE(BuildDistributableProgram(b, s, error)) << error;
    return b.Target;
  }
  std::string doc1, doc3;
};

TEST_F(DistributableTest, RecordFieldsSitAtTheirOffsets) {
  DistributableSettings s = DefaultDistributableSettings();
  // Eight characters more than the field takes, so the cut shows both in the raw bytes and after
  // decoding.
  s.StartupText = std::string(1030, 'm');
  s.Startup = StartupKind::Message;
  s.Slots[4].FileName = "/a/b.zor";
  s.Slots[4].MenuText = "";
  s.Slots[4].Flags[kDistMaximize] = true;
  s.Splash = {"Line one", "", "Line three"};
  s.US = true;
  const std::vector<uint8_t> r = EncodeDistributableSettings(s);
  ASSERT_EQ(r.size(), kDistributableRecordSize);
  EXPECT_EQ(r[0], 10);
  EXPECT_EQ(r[2], 1);
  // A start-up message of 1030 characters keeps its first 1022.
  EXPECT_EQ(r[3 + 1021], 'm');
  // The text starts at offset 3, so its last kept character is at 3 + 1021 and the first byte
  // after it must be zero, not a 1023rd character.
  EXPECT_EQ(r[3 + 1022], 0);
  EXPECT_EQ(r[kDistOffSlotCount], 100);
  // Slot 5's name (UTF-16) and its empty menu text stored as one blank.
  EXPECT_EQ(r[kDistOffFileNames + 512 * 4], '/');
  EXPECT_EQ(r[kDistOffFileNames + 512 * 4 + 1], 0);
  EXPECT_EQ(r[kDistOffMenuTexts + 512 * 4], ' ');
  // A unit takes two bytes, so the zero at + 2 is the low byte of the unit after the blank and
  // ends the text there.
  EXPECT_EQ(r[kDistOffMenuTexts + 512 * 4 + 2], 0);
  // An empty splash line is one blank; line 3 follows at +1024.
  EXPECT_EQ(r[kDistOffSplash + 512], ' ');
  EXPECT_EQ(r[kDistOffSplash + 513], 0);
  EXPECT_EQ(r[kDistOffSplash + 514], 0);
  EXPECT_EQ(r[kDistOffSplash + 1024], 'L');
  EXPECT_EQ(WideFieldToString(r.data() + kDistOffMenuName), "Distributable Files");
  // Flag arrays: slot i at base + i.
  EXPECT_EQ(r[155057 + 5], 1);  // Equations visible by default
  EXPECT_EQ(r[155457 + 5], 1);  // Maximize, set
  // Slot 5 is set and its neighbour is not, which pins the arrays to numbering from 1: base + 5
  // belongs to Slots[4].
  EXPECT_EQ(r[155457 + 4], 0);
  EXPECT_EQ(r[155957 + 5], 0);  // Fit Diagram off by default
  // Entry 100 is the last slot, so this catches an array that is filled one short.
  EXPECT_EQ(r[156257 + 100], 1);
  EXPECT_EQ(r[kDistOffUS], 1);

  DistributableSettings back;
  std::string why;
  ASSERT_TRUE(DecodeDistributableSettings(r.data(), r.size(), back, why));
  EXPECT_EQ(back.StartupText, std::string(1022, 'm'));
  EXPECT_EQ(back.Slots[4].FileName, "/a/b.zor");
  // The single blank that stood for an empty text in the record is turned back into an empty text,
  // as is the blank splash line below.
  EXPECT_EQ(back.Slots[4].MenuText, "");
  EXPECT_TRUE(back.Slots[4].Flags[kDistMaximize]);
  EXPECT_EQ(back.Splash[1], "");
  EXPECT_EQ(back.Splash[2], "Line three");
  EXPECT_TRUE(back.US);
  // One byte less than a whole record is refused rather than decoded in part.
  EXPECT_FALSE(DecodeDistributableSettings(r.data(), r.size() - 1, back, why));
}

TEST_F(DistributableTest, WideFieldsCutAt254UnitsAndKeepNonAsciiText) {
  uint8_t field[512];
  StringToWideField(std::string(300, 'a'), field);
  // A field is 512 bytes, or 256 units of two bytes. Of the 300 letters 254 are kept, which fill
  // bytes 0 to 507, and the zero that ends them starts at byte 508.
  EXPECT_EQ(WideFieldToString(field).size(), 254u);
  EXPECT_EQ(field[508], 0);
  // The first character takes one UTF-16 unit, the second a surrogate pair, so the round trip
  // covers both forms.
  StringToWideField("Druck \xC3\xBC \xF0\x9F\x99\x82", field);  // u-umlaut and a character outside the BMP
  EXPECT_EQ(WideFieldToString(field), "Druck \xC3\xBC \xF0\x9F\x99\x82");
}

TEST_F(DistributableTest, BuiltProgramHasItsLayoutAndOpensItsDocuments) {
  // The program's own constants go into the program built, whatever an
  // earlier test of the process left in the list.
  ASSERT_TRUE(LoadConstantsFile(ProgramFolder()));
  DistributableSettings s;
  const std::string calc = BuildFixture(s);
  const std::vector<uint8_t> f = FileBytes(calc);
  ASSERT_GT(f.size(), kDistributableTrailerSize);
  EXPECT_EQ(I32At(f, f.size() - 4), 123456789);
  // The trailer is found by counting back from the end of the file, as its start depends on the
  // size of the program and documents before it. The number is written out here, so the test holds
  // the layout itself and not just the constant.
  const std::size_t rs = f.size() - 163794;
  DistributableSettings rec;
  std::string why;
  ASSERT_TRUE(DecodeDistributableSettings(f.data() + rs, kDistributableRecordSize, rec, why));
  EXPECT_EQ(rec.ProgramLength, 384);  // 300 bytes in whole blocks of 128
  EXPECT_EQ(rec.UnitsOffset, 384);
  EXPECT_EQ(f[0], 1);
  // Byte 300 is the first one after the program's own bytes and belongs to the filling up to 384.
  EXPECT_EQ(f[300], 0);
  // A separator keeps its "-" in the record but has no document, hence offset 0.
  EXPECT_EQ(rec.Slots[1].Offset, 0);
  EXPECT_EQ(rec.Slots[1].FileName, "-");
  // The folder is dropped: the record of a built program names the document by its file name
  // alone.
  EXPECT_EQ(rec.Slots[0].FileName, "first.zor");
  EXPECT_GT(rec.Slots[2].Offset, rec.Slots[0].Offset);
  // This field points at the start of the record itself, so it equals the position counted back
  // from the end.
  EXPECT_EQ(rec.ReservedOffset, static_cast<int32_t>(rs));
  EXPECT_GT(rec.ConstantsOffset, rec.UnitsOffset);
  EXPECT_GT(rec.PictureOffset, rec.ConstantsOffset);
  EXPECT_EQ(I32At(f, static_cast<std::size_t>(rec.PictureOffset)), 0);  // a message, no picture
  // Units block: the count and 190-byte records.
  EXPECT_EQ(static_cast<std::size_t>(rec.ConstantsOffset - rec.UnitsOffset), 2 + 190 * UnitList().size());
  EXPECT_EQ(static_cast<std::size_t>(rec.PictureOffset - rec.ConstantsOffset), 2 + 432 * ConstantList().size());

  // The stored document, complemented back, is the original byte for byte;
  // its equations text is not readable as it stands.
  const std::vector<uint8_t> original = FileBytes(doc1);
  std::vector<uint8_t> stored(f.begin() + rec.Slots[0].Offset, f.begin() + rec.Slots[0].Offset + original.size());
  EXPECT_NE(stored, original);
  // The first 20 bytes are the 16-byte header field and the int32 length of the text. They stay
  // readable, since the length is needed to know how far to complement.
  EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 20),
            std::vector<uint8_t>(original.begin(), original.begin() + 20));
  // Complementing is its own inverse and keeps the length, so the same call that hides the text
  // brings it back.
  ASSERT_TRUE(ComplementEquationsText(stored));
  EXPECT_EQ(stored, original);

  DistributableProgram p;
  ASSERT_EQ(RecognizeDistributableProgram(calc, p), DistributableCheck::Distributable) << p.Damage;
  std::vector<uint8_t> doc;
  ASSERT_TRUE(ReadDistributableDocumentBytes(p, 3, doc, why)) << why;
  EXPECT_EQ(doc, FileBytes(doc3));
  // Slot 2 is the separator, which has no document to read.
  EXPECT_FALSE(ReadDistributableDocumentBytes(p, 2, doc, why));

  // Started with /5: slots 4 and 5 are empty, slot 3 opens.
  EXPECT_EQ(DistributableSlotToOpen(p.Settings, 5), 3);
  EXPECT_EQ(DistributableSlotToOpen(p.Settings, 2), 1);
  EXPECT_EQ(DistributableSlotToOpen(p.Settings, 1), 1);

  const std::size_t constants = ConstantList().size();
  ASSERT_GT(constants, 0u);
  const std::string firstName = ConstantList().front().Name;
  EnterDistributableMode(p);
  // Cleared first, so that the constants found afterwards can only have come from the load. The
  // folder named does not exist, which leaves the program file as their source.
  ConstantList().clear();
  ASSERT_TRUE(LoadConstantsFile(Path("nowhere")));
  EXPECT_EQ(ConstantList().size(), constants);
  EXPECT_EQ(ConstantList().front().Name, firstName);
  const std::size_t units = UnitList().size();
  ReadUnitsFile(Path("nowhere"));
  EXPECT_EQ(UnitList().size(), units);

  ASSERT_TRUE(OpenDistributableDocument(3));
  // The stored line ends are CR LF; the editor holds the text with LF alone.
  EXPECT_EQ(editor.Text(), "a = 1 [m]\nb = 2*a\n");
  EXPECT_EQ(Distributable().Slot, 3);
  EXPECT_FALSE(Distributable().Flag(kDistEquationsVisible));
  EXPECT_TRUE(Distributable().Flag(kDistCalculateMenu));
  EXPECT_EQ(OpenDocument().FileName, "third.zor");
}

TEST_F(DistributableTest, DocumentsMenuListsSlotsWithAName) {
  DistributableSettings s = DefaultDistributableSettings();
  s.Slots[0].FileName = "a.zor";
  s.Slots[0].MenuText = "Alpha";
  // With one named slot there is nothing to choose between, so the list stays empty until the
  // second document is added below.
  EXPECT_TRUE(DistributableMenuItems(s).empty());  // one document: no menu
  s.Slots[1].FileName = "-";
  s.Slots[3].FileName = "d.zor";
  s.MenuName = "";
  const auto items = DistributableMenuItems(s);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Caption, "Alpha");
  EXPECT_EQ(items[1].Caption, "-");
  // Slot 4 has no menu text, so its file name serves as the caption. Slot 3 has no name and is
  // passed over, yet the item keeps the slot number 4 and not its position in the menu.
  EXPECT_EQ(items[2].Caption, "d.zor");
  EXPECT_EQ(items[2].Slot, 4);
  EXPECT_EQ(DistributableMenuCaption(s), "Distributable Files");
  s.Slots[0].MenuText = "C:\\x\\Alpha";
  // Only the part after the last backslash of the menu text is used.
  EXPECT_EQ(DistributableHelpCaption(s.Slots[0]), "Help for Alpha");
}

TEST_F(DistributableTest, MdiFileGivesBackTheRecord) {
  DistributableSettings s = DefaultDistributableSettings();
  s.Startup = StartupKind::Jpeg;
  s.StartupText = "/pics/start.jpg";
  s.ProgramLength = 4096;
  s.Slots[0].FileName = "/home/u/a.zor";
  s.Slots[0].MenuText = "A";
  s.Slots[0].HelpFile = "..\\u\\Help\\a.htm";
  s.Slots[0].Offset = 5000;
  s.Slots[7].FileName = "-";
  s.Splash[0] = "Made by me";
  const std::vector<uint8_t> mdi = EncodeMdiFile("/home/u/calc", s);
  ASSERT_EQ(mdi.size(), 256u + 512u + kDistributableRecordSize);
  // A length byte: "//UNICODE10" has 11 characters, which follow at 1 to 11.
  EXPECT_EQ(mdi[0], 11);
  EXPECT_EQ(std::string(mdi.begin() + 1, mdi.begin() + 12), "//UNICODE10");
  std::string name, why;
  DistributableSettings back;
  ASSERT_TRUE(DecodeMdiFile(mdi.data(), mdi.size(), name, back, why)) << why;
  EXPECT_EQ(name, "/home/u/calc");
  EXPECT_EQ(back.ProgramLength, 0);
  EXPECT_EQ(back.Startup, StartupKind::Bmp);  // every picture kind folded to 2
  // The comparison goes through MdiForm because the settings file drops what belongs to a built
  // program, such as the program length and the document offsets, and folds the picture kinds.
  EXPECT_EQ(EncodeDistributableSettings(back), EncodeDistributableSettings(MdiForm(s)));
  EXPECT_EQ(back.Slots[0].FileName, "/home/u/a.zor");
  EXPECT_EQ(back.Slots[0].Offset, 0);
  EXPECT_EQ(back.Slots[7].FileName, "-");
  // Not an .MDI file, or a short one.
  std::vector<uint8_t> bad = mdi;
  // Byte 3 is the U of the mark at the start, so this breaks the mark and nothing else.
  bad[3] = 'X';
  EXPECT_FALSE(DecodeMdiFile(bad.data(), bad.size(), name, back, why));
  EXPECT_FALSE(DecodeMdiFile(mdi.data(), mdi.size() - 10, name, back, why));
  EXPECT_FALSE(DecodeMdiFile(mdi.data(), 3, name, back, why));
}

// The program and the settings file hold the start-up text in the 8-bit
// set: each names the letters it writes as '?', and is written whole.
TEST_F(DistributableTest, ProgramAndSettingsNameTheLettersTheyCannotHold) {
  DistributableSettings s;
  const std::string calc = BuildFixture(s);
  s.StartupText = "Welcome \xE6\xB8\xA9 \xCE\x94p caf\xC3\xA9";
  // The letters are named in the order they occur, parted by a blank. The accented e of the text
  // is in the 8-bit set and must not be listed.
  const std::string said = " cannot store these characters, written as ?: \xE6\xB8\xA9 \xCE\x94";
  struct Case {
    const char* name;
    std::function<bool(const std::string&, std::string&)> write;
  };
  const Case cases[] = {
      {"calc2",
       [&](const std::string& path, std::string& why) {
         DistributableBuild b;
         b.ProgramFile = FakeProgram();
         b.Target = path;
         return BuildDistributableProgram(b, s, why);
       }},
      {"calc.mdi", [&](const std::string& path, std::string& why) { return WriteMdiFile(path, calc, s, why); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.items.clear();
    std::string why;
    ASSERT_TRUE(c.write(Path(c.name), why)) << why;
    // The warning starts with the bare file name, without its folder, and must be the only one for
    // that write.
    EXPECT_EQ(warnings.items, std::vector<std::string>{c.name + std::string(said)});
  }
  // Letters the set holds are no loss.
  warnings.items.clear();
  s.StartupText = "caf\xC3\xA9";
  std::string why;
  ASSERT_TRUE(WriteMdiFile(Path("calc.mdi"), calc, s, why)) << why;
  EXPECT_TRUE(warnings.items.empty());
}

TEST_F(DistributableTest, HelpFileFormRoundTrips) {
  struct Case {
    const char* picked;
    const char* stored;
  };
  // The first folder of an absolute path gives way to "..": /home/u/p/Help/x.chm loses "home", and
  // C:\Docs\Help\x.chm loses the drive and "Docs". A relative path just gets the ".." in front,
  // and one that has it stays as it is.
  for (const Case& c : {Case{"/home/u/p/Help/x.chm", "..\\u\\p\\Help\\x.chm"}, Case{"C:\\Docs\\Help\\x.chm", "..\\Help\\x.chm"},
                        Case{"Help/x.chm", "..\\Help\\x.chm"}, Case{"..\\Help\\x.chm", "..\\Help\\x.chm"},
                        Case{"/x.chm", "..\\x.chm"}})
    EXPECT_EQ(HelpFileStoredForm(c.picked), c.stored) << c.picked;
  EXPECT_EQ(ResolveDistributableHelpFile("..\\Help\\x.chm", "/Tools/Calc"), "/Tools/Help/x.chm");
  EXPECT_EQ(ResolveDistributableHelpFile("..\\Help\\x.chm", "/Calc"), "/Calc/Help/x.chm");
  EXPECT_EQ(ResolveDistributableHelpFile("..\\u\\p\\Help\\x.chm", "/home/u/bin"), "/home/u/p/Help/x.chm");
  EXPECT_EQ(ResolveDistributableHelpFile("/abs/x.chm", "/home/u/bin"), "/abs/x.chm");
}

TEST_F(DistributableTest, ProgramFileNameExtensions) {
  EXPECT_EQ(CheckDistributableProgramName("/home/u/calc"), 0);
  EXPECT_EQ(CheckDistributableProgramName("/home/u/calc.exe"), 0);
  EXPECT_EQ(CheckDistributableProgramName("/home/u/calc.EXE"), 0);
  EXPECT_EQ(CheckDistributableProgramName("/home/u/calc.zor"), 420);
  // An extension with no name before it counts as no name at all, the same as an empty path.
  EXPECT_EQ(CheckDistributableProgramName("/home/u/.exe"), -1);
  EXPECT_EQ(CheckDistributableProgramName(""), -1);
}

TEST_F(DistributableTest, FailedBuildLeavesTheTargetAsItWas) {
  const std::string target = Path("calc");
  PutFile(target, {1, 2, 3});
  DistributableBuild b;
  b.ProgramFile = FakeProgram();
  b.Target = target;
  std::string error;
  DistributableSettings s = DefaultDistributableSettings();
  EXPECT_FALSE(BuildDistributableProgram(b, s, error));  // no document
  s.Slots[0].FileName = Path("missing.zor");
  EXPECT_FALSE(BuildDistributableProgram(b, s, error));
  EXPECT_NE(error.find("missing.zor"), std::string::npos);
  // Five bytes are too few for a document header, so this file exists but cannot be taken as a
  // document.
  PutFile(Path("short.zor"), {1, 2, 3, 4, 5});
  s.Slots[0].FileName = Path("short.zor");
  EXPECT_FALSE(BuildDistributableProgram(b, s, error));
  b.Target = Path("no/such/folder/calc");
  s.Slots[0].FileName = SaveDoc("ok.zor", "x=1");
  EXPECT_FALSE(BuildDistributableProgram(b, s, error));
  EXPECT_EQ(FileBytes(target), (std::vector<uint8_t>{1, 2, 3}));
  // No temporary file of a build that failed may stay behind in the folder.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
}

TEST_F(DistributableTest, DamagedTrailersStartInNormalModeOrReportTheDamage) {
  DistributableSettings s;
  const std::vector<uint8_t> good = FileBytes(BuildFixture(s));
  const std::size_t rs = good.size() - kDistributableTrailerSize;
  const std::string path = Path("damaged");
  DistributableProgram p;
  // Each call writes the bytes to the same path and fills the p shared by the test, so p holds the
  // outcome of the latest check.
  auto check = [&](const std::vector<uint8_t>& bytes) {
    PutFile(path, bytes);
    return RecognizeDistributableProgram(path, p);
  };
  // Another last int32, or no file at all: a normal program.
  std::vector<uint8_t> other = good;
  // The last byte is the high byte of the marker: 123456789 is 075BCD15 in hexadecimal, so 07
  // becomes 06 and the marker no longer matches.
  other.back() ^= 1;
  EXPECT_EQ(check(other), DistributableCheck::Normal);
  EXPECT_EQ(RecognizeDistributableProgram(Path("none"), p), DistributableCheck::Normal);
  EXPECT_EQ(check({}), DistributableCheck::Normal);
  // Only the marker, or the record cut short.
  EXPECT_EQ(check(std::vector<uint8_t>(good.end() - 4, good.end())), DistributableCheck::Damaged);
  EXPECT_EQ(check(std::vector<uint8_t>(good.end() - 100000, good.end())), DistributableCheck::Damaged);
  // Offsets beyond the file, or negative.
  struct Bad {
    std::size_t field;
    int32_t value;
  };
  // The first entry hits the document offset of slot 3 (4 * 2 bytes into the array), the second
  // that of slot 1. An offset equal to the file size is also refused, as it points just past the
  // last byte.
  for (const Bad& b : {Bad{kDistOffDocOffsets + 4 * 2, 1 << 30}, Bad{kDistOffDocOffsets, -5},
                       Bad{kDistOffUnits, static_cast<int32_t>(good.size())}, Bad{kDistOffConstants, -1},
                       Bad{kDistOffPicture, 1 << 30}, Bad{kDistOffProgramLength, 0},
                       Bad{kDistOffReserved, 1 << 30}}) {
    std::vector<uint8_t> f = good;
    PutI32At(f, rs + b.field, b.value);
    EXPECT_EQ(check(f), DistributableCheck::Damaged) << b.field;
    EXPECT_FALSE(p.Damage.empty());
  }
  // A stored document whose equations length runs past its end is refused.
  {
    std::vector<uint8_t> f = good;
    // Slot 3's offset is the third int32 of the array, hence + 8. In the document the text length
    // follows the 16-byte header field.
    const int32_t off = I32At(good, rs + kDistOffDocOffsets + 8);
    PutI32At(f, static_cast<std::size_t>(off) + 16, 1 << 29);
    // Recognition looks at the trailer and not into the documents, so the damage comes to light
    // when the document is read.
    ASSERT_EQ(check(f), DistributableCheck::Distributable);
    std::vector<uint8_t> doc;
    std::string why;
    EXPECT_FALSE(ReadDistributableDocumentBytes(p, 3, doc, why));
    EnterDistributableMode(p);
    const int before = alerts.count;
    EXPECT_FALSE(OpenDistributableDocument(3));
    // Opening the document must fail with exactly one message to the user.
    EXPECT_EQ(alerts.count, before + 1);
    DistributableMode = false;
  }
  // Random damage anywhere in the record: never a read outside the file.
  std::mt19937 rng(58);
  for (int round = 0; round < 150; ++round) {
    std::vector<uint8_t> f = good;
    for (int k = 0; k < 8; ++k) f[rs + rng() % kDistributableRecordSize] = static_cast<uint8_t>(rng());
    // Every third round also replaces a whole document offset of slot 1, 2 or 3, because scattered
    // single bytes seldom hit those twelve.
    if (round % 3 == 0) PutI32At(f, rs + kDistOffDocOffsets + 4 * (rng() % 3), static_cast<int32_t>(rng()));
    if (check(f) != DistributableCheck::Distributable) continue;
    for (int slot = 1; slot <= 3; ++slot) {
      std::vector<uint8_t> doc;
      std::string why;
      // The answer does not matter here: damaged bytes may still decode. What counts is that the
      // read stays within the file.
      ReadDistributableDocumentBytes(p, slot, doc, why);
    }
  }
}

}  // namespace
}  // namespace zor::doctest
