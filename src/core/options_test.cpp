/*
 * Checks the factory values of the option records and the byte layout in which they are stored. A
 * record goes through its Write function into a ByteWriter; the bytes are then probed at fixed
 * offsets or read back with a ByteReader and compared. The records in effect and their defaults
 * are shared by the whole process and are changed through references, so a test first sets the
 * state it needs and the reset functions restore it.
 */
#include "core/options.h"

#include <gtest/gtest.h>

#include "core/binio.h"

namespace zor {
namespace {

// The low byte comes first, and the cast keeps the sign: bytes FF FF give -1, not 65535. Nothing
// checks the range, so off + 1 must lie inside the vector.
int16_t I16At(const std::vector<uint8_t>& b, size_t off) {
  return static_cast<int16_t>(b[off] | (b[off + 1] << 8));
}
double ExtAt(const std::vector<uint8_t>& b, size_t off) { return ExtendedToDouble(&b[off]); }

TEST(FactoryDefaults, StopCriteria) {
  // Both records are spoiled with ones first, so the checks below pass only if the reset writes
  // the one in effect as well as the default.
  DefaultStopCriteria() = StopCriteriaRec{1, 1, 1, 1, 1};
  StopCriteria() = DefaultStopCriteria();
  SetFactoryDefaults();
  for (const StopCriteriaRec* s : {&StopCriteria(), &DefaultStopCriteria()}) {
    EXPECT_EQ(s->ResidTol, 1e-6);
    EXPECT_EQ(s->VarChangeTol, 1e-9);
    EXPECT_EQ(s->Iterations, 250);
    EXPECT_EQ(s->logMaxConditionNumber, 12);
    EXPECT_EQ(s->Time, 3600);
  }
}

TEST(FactoryDefaults, RecordsInEffectEqualTheDefaultsByteForByte) {
  // Sounds is spoiled only in the record in effect and the other fields only in the defaults, so a
  // reset that handled just one side would show.
  FormatInfo().Sounds = {1, 1, 1, 1, 1};
  DefaultFormatInfo().HiliteComments = 1;  // no factory value: kept
  DefaultFormatInfo().ReservedCount = 77;
  DefaultFormatInfo().PlotWidth = 10;
  DefaultUnitInfo().Units = UnitType::Eng;
  DefaultUnitInfo().Trig = TrigType::Radians;
  DefaultUnitInfo().RDConv = 1.0;
  SetFactoryDefaults();

  // Comparing the written bytes covers whatever the codec stores, including the 1 and 77 that were
  // set on the default record alone.
  ByteWriter a, b;
  WriteFormatInfo(a, FormatInfo());
  WriteFormatInfo(b, DefaultFormatInfo());
  EXPECT_EQ(a.data(), b.data());
  EXPECT_EQ(FormatInfo().Sounds, (std::array<int16_t, 5>{9, 4, 11, 12, 3}));
  EXPECT_EQ(DefaultFormatInfo().HiliteComments, 1);
  EXPECT_EQ(DefaultFormatInfo().ReservedCount, 77);
  EXPECT_EQ(DefaultFormatInfo().PlotWidth, 535);
  EXPECT_EQ(UnitInfo(), DefaultUnitInfo());
  EXPECT_EQ(UnitInfo().Units, UnitType::SI);
  EXPECT_EQ(UnitInfo().Trig, TrigType::Degrees);
  // The angle factor is kept in step with the angle unit.
  EXPECT_DOUBLE_EQ(UnitInfo().RDConv, 0.017453293);
  // The reset leaves these two as they are, so they are cleared by hand; otherwise 1 and 77 would
  // stay in the default record for later tests.
  DefaultFormatInfo().HiliteComments = 0;
  DefaultFormatInfo().ReservedCount = 0;
}

TEST(RecordCodecs, StoredSizes) {
  ByteWriter f, s, u, d, a;
  WriteFormatInfo(f, FormatInfoRec{});
  WriteStopCriteria(s, StopCriteriaRec{});
  WriteUnitInfo(u, UnitInfoRec{});
  WriteDefaultVarInfo(d, DefaultVarInfoRec{});
  DefaultVarArray arr;
  WriteDefaultVarArray(a, arr);
  EXPECT_EQ(f.size(), static_cast<size_t>(kFormatInfoRecSize));
  EXPECT_EQ(s.size(), static_cast<size_t>(kStopCriteriaRecSize));
  EXPECT_EQ(u.size(), static_cast<size_t>(kUnitInfoRecSize));
  EXPECT_EQ(d.size(), static_cast<size_t>(kDefaultVarInfoRecSize));
  EXPECT_EQ(a.size(), 1664u);
}

// Fields land at their stored offsets (a field out of order shifts the rest).
TEST(RecordCodecs, FormatInfoOffsets) {
  ByteWriter w;
  WriteFormatInfo(w, FormatInfoRec{});
  const auto& b = w.data();
  EXPECT_EQ(b[0], 1);    // HiliteTable
  EXPECT_EQ(b[4], 4);    // PrintExactly
  EXPECT_EQ(I16At(b, 8), 1);      // PFontNo
  EXPECT_EQ(I16At(b, 10), 2);     // PFontSizeNo
  EXPECT_EQ(I16At(b, 31), 8);     // NFileList
  EXPECT_EQ(I16At(b, 33), 535);   // PlotWidth
  EXPECT_EQ(I16At(b, 65), 18);    // AxisSizeNo[0]
  EXPECT_EQ(I16At(b, 71), 18);    // AxisSizeNo[3]
  EXPECT_EQ(I16At(b, 76), -1);    // GridLineNo
  EXPECT_EQ(I16At(b, 78), 9);     // GridLineColorNo
  // These numbers are ten bytes wide, hence the steps 84, 94, 104, 114. Going from double to the
  // stored form and back must lose nothing, so the comparison is exact.
  EXPECT_EQ(ExtAt(b, 84), 0.0005);
  EXPECT_EQ(ExtAt(b, 94), 0.02);
  EXPECT_EQ(ExtAt(b, 104), 0.001);
  EXPECT_EQ(ExtAt(b, 114), 0.00001);
  EXPECT_EQ(I16At(b, 124), 1);    // CommentColorNo
  EXPECT_EQ(I16At(b, 126), 2);
  EXPECT_EQ(I16At(b, 132), 2);    // PrintCommentStyleNo
  EXPECT_EQ(I16At(b, 138), 1);    // HiliteTableColorNo[1]
  EXPECT_EQ(b[144], 1);           // PrintColor
  EXPECT_EQ(b[146], 0);           // doComplex
  EXPECT_EQ(b[147], 1);           // Usingj
  EXPECT_EQ(b[150], 2);           // doBitmapPlotCopy
  EXPECT_EQ(b[152], 1);           // AutoCheckUnits
  EXPECT_EQ(I16At(b, 156), 2);    // PrintHiliteTable[1]
  EXPECT_EQ(I16At(b, 160), -1);   // IntegralCutEveryNSteps
  EXPECT_EQ(I16At(b, 166), 12);   // ConditionNumberMaxExp
  EXPECT_EQ(I16At(b, 168), 5);    // KeyVarColorNo
  EXPECT_EQ(I16At(b, 170), 1);    // KeyVarStyleNo
  EXPECT_EQ(ExtAt(b, 174), -0.004);
  EXPECT_EQ(I16At(b, 184) | (I16At(b, 186) << 16), 1890);    // TabWidth[0]
  // The low half passes through uint16_t so that a value with its bit 15 set would not spread its
  // sign over the high half.
  EXPECT_EQ(static_cast<uint16_t>(I16At(b, 188)) | (I16At(b, 190) << 16), 28760);
  const int16_t sounds[5] = {9, 4, 11, 12, 3};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(I16At(b, 204 + 2 * i), sounds[i]);
  EXPECT_EQ(ExtAt(b, 244), 0.0);  // ExtraE[3]
}

TEST(RecordCodecs, StopCriteriaAndDefaultVarInfoOffsets) {
  ByteWriter s;
  WriteStopCriteria(s, StopCriteriaRec{});
  EXPECT_EQ(ExtAt(s.data(), 0), 1e-6);
  EXPECT_EQ(ExtAt(s.data(), 10), 1e-9);
  EXPECT_EQ(I16At(s.data(), 20), 250);
  EXPECT_EQ(I16At(s.data(), 22), 12);
  // Only the low 16 bits of Time are read here, enough for 3600. The round trip below uses 86400,
  // which needs more.
  EXPECT_EQ(I16At(s.data(), 24), 3600);

  DefaultVarInfoRec r;
  r.Guess = 300;
  r.Lower = kOpenLower;
  r.Upper = 1000;
  r.DisplayF = {2, 5};
  r.Units = "K";
  ByteWriter d;
  WriteDefaultVarInfo(d, r);
  const auto& b = d.data();
  EXPECT_EQ(ExtAt(b, 0), 300.0);
  EXPECT_EQ(ExtAt(b, 10), kOpenLower);
  // The last of the ten bytes holds the sign and the top of the exponent. 1E3999 is about 2 to the
  // power 13284; 13284 + 16383 = 29667 = 0x73E3, and the sign bit turns 0x73 into 0xF3.
  EXPECT_EQ(b[19], 0xF3);  // stored as -1E+3999
  EXPECT_EQ(ExtAt(b, 20), 1000.0);
  EXPECT_EQ(b[30], 2);
  EXPECT_EQ(I16At(b, 31), 5);
  // The text is stored as a length byte followed by its characters.
  EXPECT_EQ(b[33], 1);
  EXPECT_EQ(b[34], 'K');
}

TEST(RecordCodecs, RoundTripOfChangedRecords) {
  FormatInfoRec f;
  f.HiliteComments = 1;
  f.SameCase = true;
  f.PFontSizeNo = -7;
  f.AxisFontNo = {1, 2, 3, 4};
  f.IntegralFixedStep = 0.125;
  f.ReservedFlag = true;
  f.ReservedCount = 31000;
  // 70000 does not fit in 16 bits and -5 needs its sign, so both halves of a TabWidth entry are
  // put to use.
  f.TabWidth = {-5, 70000, 1, 0, 0};
  f.ExtraE = {kOpenUpper, kNotSet, kUndefined, -3.5};
  ByteWriter w;
  WriteFormatInfo(w, f);
  StopCriteriaRec s{2e-7, 3e-11, 1000, 14, 86400};
  WriteStopCriteria(w, s);
  UnitInfoRec u;
  u.Units = UnitType::Eng;
  u.Specific = SpecificType::Molar;
  u.TUnits = TUnitType::KR;
  u.PUnits = PUnitType::MPa;
  u.Trig = TrigType::Radians;
  u.EUnits = EnergyType::Joule;
  u.RDConv = 1.0;
  u.ExtraU[15] = 9;
  WriteUnitInfo(w, u);

  // The three records lie end to end without separators and must be read in the order written.
  // AtEnd then shows that the readers took exactly as many bytes as the writers made.
  ByteReader rd(w.data());
  FormatInfoRec f2;
  StopCriteriaRec s2;
  UnitInfoRec u2;
  ASSERT_TRUE(ReadFormatInfo(rd, f2));
  ASSERT_TRUE(ReadStopCriteria(rd, s2));
  ASSERT_TRUE(ReadUnitInfo(rd, u2));
  EXPECT_TRUE(rd.AtEnd());
  EXPECT_EQ(f2, f);
  EXPECT_EQ(s2, s);
  EXPECT_EQ(u2, u);
}

TEST(RecordCodecs, ShortOrDamagedRecordsLeaveTheTargetAlone) {
  ByteWriter w;
  WriteStopCriteria(w, StopCriteriaRec{});
  // With only the last byte gone, the earlier fields could still be read, yet none of them may
  // reach s: a read fills the whole record or nothing.
  std::vector<uint8_t> cut(w.data().begin(), w.data().end() - 1);
  ByteReader rd(cut);
  StopCriteriaRec s{5, 5, 5, 5, 5};
  EXPECT_FALSE(ReadStopCriteria(rd, s));
  EXPECT_EQ(s, (StopCriteriaRec{5, 5, 5, 5, 5}));

  ByteWriter u;
  WriteUnitInfo(u, UnitInfoRec{});
  u.data()[3] = 9;  // no such pressure unit
  ByteReader ru(u.data());
  UnitInfoRec ui;
  ui.Units = UnitType::Eng;
  EXPECT_FALSE(ReadUnitInfo(ru, ui));
  EXPECT_EQ(ui.Units, UnitType::Eng);
}

TEST(DefaultVarInfo, LetterSelectsTheRecord) {
  DefaultVarArray& a = DefaultVarInfo();
  ResetDefaultVarInfo(a);
  // The index is the letter's place counted from 0, so T is 19 and X is 23. Only the first letter
  // counts and its case does not: "temp" and "T_1" share a record.
  a[19].Guess = 300;  // T
  EXPECT_EQ(DefaultVarInfoFor("temp").Guess, 300);
  EXPECT_EQ(DefaultVarInfoFor("T_1").Guess, 300);
  // Comparing addresses shows that the lookup returns the array's own element and not a copy.
  EXPECT_EQ(&DefaultVarInfoFor("x"), &a[23]);
  ResetDefaultVarInfo(a);
  EXPECT_EQ(a[19].Guess, 1.0);
  EXPECT_EQ(a[19].Lower, kOpenLower);
  EXPECT_EQ(a[19].Upper, kOpenUpper);
}

}  // namespace
}  // namespace zor
