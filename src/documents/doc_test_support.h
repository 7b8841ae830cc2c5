// Shared by the document tests: a headless program set-up and builders of
// stored sections of other subsystems (tables, plots, the Diagram), written
// byte by byte in their stored layout.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine.h"
#include "core/binio.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/model.h"
#include "core/paths.h"
#include "core/startup.h"
#include "documents/constants_file.h"
#include "documents/doc_binary.h"
#include "documents/doc_io.h"
#include "documents/doc_reset.h"
#include "documents/install.h"
#include "equations/compile_state.h"
#include "equations/directives.h"
#include "equations/driver.h"
#include "equations/routines.h"
#include "solver/install.h"
#include "units/unitlib.h"

namespace zor::doctest {

// Gives each document test a started engine, hosts that need no screen and a directory of its own,
// then supplies hand-built section bytes and one filled document to work on. The section builders
// chain setters on a zeroed Rec and append it to a ByteWriter, so a field that no setter touches
// is stored as zero. RichDocument joins these sections with matching variables, and passes the two
// table sections through ReadTablesSection, which ties their layout to the real reader. Engine
// state is global, so a test depends on SetUp having reset the document and ErrorState.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartEngine();
    InstallEditorHost(&editor);
    InstallAlertHost(&alerts);
    InstallWarningHost(&warnings);
    ResetDocument();
    ErrorState = 0;
    // Process id and test name together keep parallel runs apart. Two tests of the same name in
    // one process share the path, which is why the directory is emptied before it is created.
    dir = std::filesystem::temp_directory_path() /
          ("zor_doc_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  // The hosts are members of the fixture and die with it, so the engine's pointers to them are
  // cleared here; otherwise the next call to a host would reach a destroyed object.
  void TearDown() override {
    std::filesystem::remove_all(dir);
    InstallEditorHost(nullptr);
    InstallAlertHost(nullptr);
    InstallWarningHost(nullptr);
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // ErrorState is cleared before compiling, so the result belongs to this text and not to an
  // earlier failure. Zero means that no error was recorded.
  int Solve(const std::string& text) {
    editor.SetText(text);
    CompileOnly = false;
    ErrorState = 0;
    CompileEquations(false, true);
    return ErrorState;
  }
  // An index of zero or less means that the name is unknown. That marks the test as failed without
  // stopping it, and the NAN returned compares unequal to every expected number.
  double Value(const char* name) {
    int k = VariableIndexByName(MainBlock(), name);
    EXPECT_GT(k, 0) << name;
    return k > 0 ? MainBlock().Var(k).Value : NAN;
  }
  TextBufferEditor editor;
  HeadlessAlertHost alerts;
  CollectingWarningHost warnings;
  std::filesystem::path dir;
};

// A failed read is recorded but does not end the test, so the caller still gets a vector and goes
// on to compare it.
inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string s;
  EXPECT_TRUE(ReadWholeFile(path, s)) << path;
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Offset of the first difference, or -1.
inline long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  // When one array is a prefix of the other, the shorter length is the first offset at which they
  // differ: sizes 3 and 5 with equal starts give 3.
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// ASSERT_TRUE needs a function returning void and leaves only this helper; the calling test goes
// on after a failed write.
inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
  std::string err;
  ASSERT_TRUE(WriteFileReplacing(path, b, err)) << err;
}

// A record of n bytes with a few fields set.
struct Rec {
  std::vector<uint8_t> b;
  explicit Rec(size_t n) : b(n, 0) {}
  Rec& u8(size_t off, uint8_t v) { b[off] = v; return *this; }
  // Low byte first, negative values in two's complement: -999 is FC19 in hex and is stored as 19
  // FC. Offsets are not checked here, so off + 1 must lie inside the record.
  Rec& i16(size_t off, int v) {
    b[off] = static_cast<uint8_t>(v & 0xFF);
    b[off + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    return *this;
  }
  Rec& i32(size_t off, int32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return *this;
  }
  // One length byte, then the characters, so the text may have at most 255 of them and must end
  // inside the record. The bytes behind it keep their zeros.
  Rec& text(size_t off, const std::string& s) {
    b[off] = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size(); ++i) b[off + 1 + i] = static_cast<uint8_t>(s[i]);
    return *this;
  }
};

inline void Put(ByteWriter& w, const Rec& r) { w.Bytes(r.b.data(), r.b.size()); }
// A 32-bit length precedes the bytes, unlike Rec::text with its single length byte. Embedded zero
// bytes are kept, because the string's own size is used.
inline void Sized(ByteWriter& w, const std::string& s) {
  w.I32(static_cast<int32_t>(s.size()));
  w.Bytes(s);
}

// Parametric table (variable 1 numbers, variable 2 a string variable) with
// row information and the string marker; a Lookup table with one column.
inline std::vector<uint8_t> ParametricSection() {
  ByteWriter w;
  w.I32(1);
  w.U8(1);
  w.I32(1);
  w.I32(899);
  Put(w, Rec(899).text(48, "Table 1").i32(0, 1));
  w.I16(-2);
  w.ShortString("T9.457", 15);
  w.I16(-3);
  for (int r = 0; r < 3; ++r) {
    w.U8(r == 1);
    w.U8(0);
    w.I16(r == 2 ? 5 : -1);
  }
  w.I16(1);
  w.I16(2);
  for (int c = 0; c < 2; ++c) {
    Put(w, Rec(662).text(0, c ? "s$" : "x"));
    // The number column gets 0, 1.5 and 3; the string column gets 1, 2 and 3, and its texts follow
    // after the row flags.
    for (int r = 0; r < 3; ++r) w.Extended(c ? r + 1 : 1.5 * r);
    for (int r = 0; r < 3; ++r) w.U8(r == 0);
    if (c == 1)
      for (const char* s : {"one", "", "three"}) {
        // The text carries its own length byte inside the sized block: "one" is stored as size 4,
        // then 3, o, n, e, and the empty text as size 1 and a single zero.
        std::string t(1, static_cast<char>(std::strlen(s)));
        t += s;
        Sized(w, t);
      }
  }
  return w.data();
}

inline std::vector<uint8_t> LookupSection() {
  ByteWriter w;
  w.I32(1);
  w.U8(0);
  w.I32(1);
  w.I16(1);
  w.I16(2);
  Put(w, Rec(662).text(0, "Column1"));
  w.Extended(1);
  w.Extended(2);
  w.U8(1);
  w.U8(1);
  w.U8(3);
  w.I16(4);
  return w.data();
}

inline std::vector<uint8_t> PlotsSection() {
  ByteWriter w;
  w.I16(1);   // one tab
  w.I16(2);   // a curve and its uncertainty record
  w.I32(524);
  Rec curve(524);
  curve.i16(0, 2).i32(141, 1).i16(149, 2);
  Put(w, curve);
  for (int i = 0; i < 4; ++i) w.Extended(i);
  w.I32(524);
  Put(w, curve);
  for (int i = 0; i < 4; ++i) w.Extended(0.1 * i);
  w.I16(1);
  w.I32(408);
  Put(w, Rec(408).text(152, "label"));
  w.I16(2);
  w.I32(165);
  Put(w, Rec(165).u8(0, 9));
  w.I32(4000);
  w.Zeros(4000);
  Put(w, Rec(165).u8(0, 3));
  Sized(w, std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
  w.I32(1160);
  Put(w, Rec(1160).text(447, "Plot 1"));
  return w.data();
}

// The text length is stored twice, as 16 bits at offset 73 and as the length byte at 75. A caller
// may overwrite the first to make the two differ.
inline Rec DiagramItem(int type, int window, const std::string& text) {
  Rec r(397);
  r.u8(0, static_cast<uint8_t>(type)).i16(61, window).i16(73, static_cast<int>(text.size())).text(75, text);
  return r;
}
// After the fixed record the text is written again, with its length byte, for the length found at
// offset 73. The copy is taken from the record, so 75 + length + 1 may not pass its 397 bytes.
inline void PutItem(ByteWriter& w, const Rec& r) {
  Put(w, r);
  const int len = r.b[73] | (r.b[74] << 8);
  w.Bytes(&r.b[75], static_cast<size_t>(len) + 1);
}

inline std::vector<uint8_t> DiagramSection() {
  ByteWriter w;
  w.I32(16);
  w.I16(8);
  w.I16(100);
  w.I16(50);
  w.I16(0);
  Sized(w, "WMF!!");
  w.I16(8);  // settings, item, 2 drop-down entries, hot area A B C D
  w.I32(397);
  PutItem(w, DiagramItem(11, 0, "Calculate"));
  PutItem(w, DiagramItem(1, 0, "1").i32(5, 1).i16(65, 2));
  // The length at 73 is one more than the text's own: PutItem appends 5, "alpha" and one zero from
  // the record, seven bytes in all.
  PutItem(w, DiagramItem(0, 0, "alpha").i16(73, 6));
  PutItem(w, DiagramItem(0, 0, "be").i16(73, 3));
  PutItem(w, DiagramItem(0, -1, "Area"));
  PutItem(w, DiagramItem(0, -3, "Go\x01Up"));
  PutItem(w, DiagramItem(0, -2, "DOC_1.WMF"));
  w.I32(16);
  w.Zeros(8);
  Sized(w, "pic");
  PutItem(w, DiagramItem(11, 1, "Calculate"));
  return w.data();
}

inline std::vector<uint8_t> DiagramObjectsSection() {
  ByteWriter w;
  // Five objects follow: the picture, the group, the check box, the radio group and the report
  // text. Members nested in the picture are counted separately by its own 3.
  w.I16(5);
  w.I32(165);
  // A picture with members: a line, a separator, one Diagram item.
  Put(w, Rec(165).u8(0, 3).i32(103, 1));
  w.I16(3);
  w.I32(165);
  Put(w, Rec(165).u8(0, 0).i16(1, 2));
  Put(w, Rec(165).u8(0, 4));
  PutItem(w, DiagramItem(0, 0, "member"));
  Sized(w, "meta");
  // A group of three members.
  Put(w, Rec(165).u8(0, 11).i32(103, 1));
  w.I32(3);
  w.I32(0);
  w.I32(88);
  w.I32(0);
  // A check box and a radio group.
  Put(w, Rec(165).u8(0, 7));
  // The explicit length 4 keeps the closing zero byte, which a plain literal would lose.
  Sized(w, std::string("Box\0", 4));
  Sized(w, "");
  Sized(w, "x=1");
  Put(w, Rec(165).u8(0, 8));
  Sized(w, std::string("Pick\0", 5));
  w.I32(2);
  for (const char* b : {"A", "B"}) {
    Sized(w, std::string(b) + std::string(1, '\0'));
    Sized(w, std::string("y=") + b);
  }
  // The Report window's text.
  Put(w, Rec(165).u8(0, 5).i16(57, -999));
  Sized(w, "{\\rtf1 report}");
  return w.data();
}

// A document that uses every section, with kept sections of the layout above.
inline DocumentData RichDocument() {
  DocumentData d;
  d.Equations = "{$CONSTANT k#=3 [m]}\r\nx = 2*k#\r\ns$ = 'hello'\r\ny^2 = x + 7 \"with a unit\" {comment}";
  d.Password = "secret pw";
  d.NoUnitCheck = {"x = 2*k#", "y^2 = x + 7"};
  d.Units = DefaultUnitInfo();
  d.Units.Units = UnitType::Eng;
  d.Units.PUnits = PUnitType::baratm;
  d.Stop = DefaultStopCriteria();
  d.Stop.Iterations = 321;
  d.Stop.ResidTol = 2.5e-7;
  d.Stop.logMaxConditionNumber = FormatInfo().ConditionNumberMaxExp;
  d.DefaultVars = DefaultVarInfo();
  d.DefaultVars[23].Units = "m";
  d.DefaultVars[23].Guess = 4;
  VariableRec x;
  x.Name = "x";
  x.UCName = "X";
  x.Value = 6;
  x.HoldValue = 6;
  x.Guess = 5;
  x.Lower = 0;
  x.Upper = 100;
  x.Units = "m";
  x.DisplayF = {1, 4};
  x.Uncertainty = kNotSet;
  VariableRec s;
  s.Name = "s$";
  s.UCName = "S$";
  s.isStringVar = true;
  s.DisplayF = {4, 3};
  s.Value = 1;
  s.Guess = 1;
  // y starts as a copy of the finished x, so what is not set again below, such as the guess of 5,
  // is shared with x.
  VariableRec y = x;
  y.Name = "y";
  y.UCName = "Y";
  // The values satisfy the equations above: x is 2*3 = 6, and y is the square root of 6 + 7.
  y.Value = 3.6055512754639891;
  y.HoldValue = y.Value;
  y.Units = "";
  y.Lower = kOpenLower;
  y.Upper = kOpenUpper;
  y.Uncertainty = 0.01;
  y.UncertaintyPos = 2;
  d.MainVariables = {x, s, y};
  d.HasStringValues = true;
  // One entry for each main variable in the same order, so "hello" belongs to s$, the second.
  d.StringValues = {"", "hello", ""};
  d.Opaque.FormatVersion = ProgramDocumentVersion();
  // The main variables must be in place before this loop, since the reader receives them with the
  // table bytes. AtEnd checks that each section is consumed to its last byte.
  for (int k = 1; k <= 2; ++k) {
    const auto bytes = k == 1 ? ParametricSection() : LookupSection();
    ByteReader r(bytes);
    DecodeError err;
    EXPECT_TRUE(ReadTablesSection(r, k, ProgramDocumentVersion(), d.MainVariables, d.Tables, err)) << err.Reason;
    EXPECT_TRUE(r.AtEnd());
  }
  d.Opaque.Plots = PlotsSection();
  d.Opaque.Diagram = DiagramSection();
  d.Opaque.StringList = {3, 0, 0, 0, 'a', '\r', 0};
  d.Opaque.DiagramObjects = DiagramObjectsSection();
  d.OptionsBlock = DefaultOptionsBlock();
  d.OptionsBlock[37] = 5;  // method DIRECT
  d.Windows.Slots.assign(kLoopedWindowSlots, WindowPlacementRec{});
  d.Windows.Slots[0] = {0, 0, 400, 300, true, 0, 0, 1, 0, FormatInfo().ConditionNumberMaxExp};
  d.Windows.Slots[6] = {10, 20, 500, 400, true, 3, 4, 2, 0, 0};
  d.Windows.ActiveWindow = -7;
  d.Uncertainty.MeasuredCount = 1;
  // Variable numbers count from 1 in the order of MainVariables: the measured one is x, the
  // calculated one is y.
  d.Uncertainty.Measured[1] = 1;
  d.Uncertainty.CalculatedCount = 1;
  d.Uncertainty.Calculated[1] = 3;
  d.Integral = IntegralStepSettings();
  d.CustomColors.clear();
  for (char l = 'A'; l <= 'P'; ++l) d.CustomColors.push_back(std::string("Color") + l + "=00" + l + l + "00");
  d.CustomColors[0] = "ColorA=00FF00";
  d.RoutineParameters.push_back({});
  // Each name is a length byte followed by its characters, here "a" at offset 0 and "F" at offset
  // 31.
  d.RoutineParameters[0][0] = 1;
  d.RoutineParameters[0][1] = 'a';
  d.RoutineParameters[0][31] = 1;
  d.RoutineParameters[0][32] = 'F';
  SubprogramData sub;
  sub.Name = "Sub1";
  sub.Head[33] = 1;
  VariableRec a = x;
  a.Name = "a";
  a.UCName = "A";
  sub.Variables = {a};
  d.Subprograms = {sub};
  d.VarInfoLists = {{1, "MAIN", "x.guess = 2*k#"}, {2, "SUB1", "a.lower = 0\r\na.upper = 9"}};
  d.Version = ProgramDocumentVersion();
  return d;
}

}  // namespace zor::doctest
