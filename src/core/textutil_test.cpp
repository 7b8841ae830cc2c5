#include "core/textutil.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/binio.h"
#include "core/errors.h"
#include "core/model.h"

namespace zor {
namespace {

std::vector<std::string> AllTokens(std::string text, char listSep = ',') {
  std::vector<std::string> out;
  std::string tok;
  for (int guard = 0; guard < 100 && !text.empty(); ++guard) {
    NextToken(text, tok, listSep);
    out.push_back(tok);
  }
  return out;
}

TEST(ShortStrings, TrimBlanksBracketsQuotes) {
  std::string s = "   abc def   ";
  TrimShortString(s, 255);
  EXPECT_EQ(s, "abc def");
  s = "   abcdef  ";
  TrimShortString(s, 4);
  EXPECT_EQ(s, "abcd");
  s = " a b  c ";
  RemoveBlanks(s);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(StripSquareBrackets("[m^2]"), "m^2");
  EXPECT_EQ(StripSquareBrackets("m^2"), "m^2");
  EXPECT_EQ(StripSquareBrackets("["), "");
  EXPECT_EQ(StripSquareBrackets(""), "");

  ClearError();
  s = "'abc'";
  StripQuotes(s);
  EXPECT_EQ(s, "abc");
  EXPECT_EQ(ErrorState, 0);
  s = "it's 'x'";
  StripQuotes(s);
  EXPECT_EQ(s, "its x");
  EXPECT_EQ(ErrorState, kMsgUnmatchedQuote);
  EXPECT_EQ(Placeholder[1], "");
  ClearError();
}

TEST(Trimming, EachFormRemovesItsOwnSet) {
  struct Case {
    std::string (*trim)(std::string_view);
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {Trim, "\t\x01 a b \r\n", "a b"},      {TrimLeft, " \ta ", "a "},
      {TrimRight, " a\x1F\n", " a"},          {TrimBlanks, " \ta b\t ", "\ta b\t"},
      {TrimLeftBlanks, "  a ", "a "},         {TrimRightBlanks, " a\t ", " a\t"},
      {TrimBlanksTabs, " \t a \n\t ", "a \n"}, {TrimRightBlanksTabs, " a \t", " a"},
      {Trim, "   ", ""},                      {TrimBlanks, "", ""},
      // Bytes of UTF-8 characters are never taken for blanks.
      {Trim, "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"}};
  for (const Case& c : cases) EXPECT_EQ(c.trim(c.in), c.out) << c.in;
  EXPECT_EQ(TrimView("\v\fx\f", kWhiteSpace), "x");
}

TEST(Lines, SplitJoinAndCaseHelpers) {
  using V = std::vector<std::string>;
  // LF ends a line; a CR before it is dropped, a lone CR kept.
  EXPECT_EQ(SplitLines("a\r\nb\nc"), (V{"a", "b", "c"}));
  EXPECT_EQ(SplitLines("a\rb\n\n"), (V{"a\rb", ""}));
  EXPECT_EQ(SplitLines(""), V{});
  // CR, LF and CR LF each end a line; the rest after the last end counts
  // when not empty, or always when asked.
  EXPECT_EQ(SplitLinesAtCrOrLf("a\rb\r\nc\n"), (V{"a", "b", "c"}));
  EXPECT_EQ(SplitLinesAtCrOrLf("a\r\n", true), (V{"a", ""}));
  EXPECT_EQ(SplitLinesAtCrOrLf("", true), V{""});
  EXPECT_EQ(SplitLinesAtCrOrLf(""), V{});
  EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb");
  EXPECT_EQ(JoinLines({}), "");

  EXPECT_TRUE(EqualNoCase("Abc_1", "aBC_1"));
  EXPECT_FALSE(EqualNoCase("abc", "abcd"));
  EXPECT_TRUE(StartsWithUpper("deltaT", "DELTA"));
  EXPECT_FALSE(StartsWithUpper("del", "DELTA"));
  EXPECT_TRUE(EndsWithUpper("x_Dot", "_DOT"));
  EXPECT_TRUE(StartsWith("$IF x", "$IF") && EndsWith("a.lkt", ".lkt") && !EndsWith("t", ".lkt"));
}

TEST(Bytes, CutUtf8ReplaceAllQuotesAndFileText) {
  EXPECT_EQ(CutUtf8("ab\xC3\xA9", 3), "ab");  // the two-byte e-acute is not split
  EXPECT_EQ(CutUtf8("ab\xC3\xA9", 4), "ab\xC3\xA9");
  std::string s = "a..b..";
  ReplaceAll(s, "..", ".");
  EXPECT_EQ(s, "a.b.");  // the inserted text is not searched again
  s = "aaa";
  ReplaceAll(s, "a", "aa");
  EXPECT_EQ(s, "aaaaaa");
  ReplaceAll(s, "", "x");
  EXPECT_EQ(s, "aaaaaa");
  EXPECT_EQ(DeleteQuotes("'a'b'"), "ab");
  EXPECT_EQ(UnquoteView("'ab'"), "ab");
  EXPECT_EQ(UnquoteView("'"), "'");
  EXPECT_EQ(TextFromFile("caf\xC3\xA9"), "caf\xC3\xA9");
  EXPECT_EQ(TextFromFile("caf\xE9"), "caf\xC3\xA9");  // code page 1252
  // A C0/C1 lead byte is refused only by the stricter test.
  EXPECT_TRUE(IsValidUtf8("\xC1\x81"));
  EXPECT_FALSE(IsValidUtf8NoOverlongPairs("\xC1\x81"));
  EXPECT_TRUE(IsValidUtf8NoOverlongPairs("\xC3\xA9"));
}

TEST(NextToken, SplitsOutsideBracketsAndQuotes) {
  EXPECT_EQ(AllTokens("  PLOT  'a b';x=[1, 2]"),
            (std::vector<std::string>{"PLOT", "'a b'", "x", "[1, 2]"}));
  EXPECT_EQ(AllTokens("a::b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(AllTokens("a\tb\nc,d"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // With a decimal comma the list separator is ';' and ',' is part of a token.
  EXPECT_EQ(AllTokens("1,5;x", ';'), (std::vector<std::string>{"1,5", "x"}));
  std::string text = "  ", tok = "old";
  NextToken(text, tok, ',');
  EXPECT_EQ(tok, "");
  EXPECT_EQ(text, "");
  text = "a ;";
  NextToken(text, tok, ',');
  EXPECT_EQ(tok, "a");
  NextToken(text, tok, ',');
  EXPECT_EQ(tok, "");
  EXPECT_EQ(text, "");
}

TEST(Replace, AllOccurrencesAndAlwaysEnds) {
  std::string s = "aabb";
  ReplaceAllShort("ab", "x", s, 255);
  EXPECT_EQ(s, "axb");
  s = "aabb";  // text a replacement brings together is searched again
  ReplaceAllAnsi("ab", "", s);
  EXPECT_EQ(s, "");
  s = "a.b.c";
  ReplaceAllAnsi(".", "..", s);  // replacement contains the searched text
  EXPECT_EQ(s, "a..b..c");
  s = "abc";
  ReplaceAllAnsi("", "x", s);
  EXPECT_EQ(s, "abc");
  s = "xxxx";
  ReplaceAllShort("x", "yy", s, 5);
  EXPECT_EQ(s, "yyyyy");
  EXPECT_EQ(ReplaceAllNoCase("pi", "PI", "Pi*pi"), "PI*PI");
  EXPECT_EQ(ReplaceAllNoCase("a", "aA", "bAb"), "baAb");
  EXPECT_EQ(ReplaceAllNoCase("", "x", "abc"), "abc");
}

TEST(Quotes, MaskUnquoteSeparatorPos) {
  std::string s = "x='a b'";
  EXPECT_TRUE(MaskQuotedChar(s, 4));
  EXPECT_EQ(s[4], kMaskedChar);
  EXPECT_FALSE(MaskQuotedChar(s, 0));
  EXPECT_TRUE(MaskQuotedChar(s, 2));  // the quotes themselves count
  s = "'a' b 'c";  // the third quote has no partner
  EXPECT_FALSE(MaskQuotedChar(s, 4));
  EXPECT_FALSE(MaskQuotedChar(s, 7));
  EXPECT_FALSE(MaskQuotedChar(s, 100));
  s = "'" + std::string(300, 'a') + "' x";
  EXPECT_FALSE(MaskQuotedChar(s, 5));  // closing quote too far away

  EXPECT_EQ(Unquote("'abc'"), "abc");
  EXPECT_EQ(Unquote("'"), "'");
  EXPECT_EQ(Unquote("abc'"), "abc'");

  EXPECT_EQ(SeparatorPos("A[1, 2] B", ','), 7u);
  EXPECT_EQ(SeparatorPos("'a b' c", ','), 5u);
  EXPECT_EQ(SeparatorPos("abc", ','), 3u);
  EXPECT_EQ(SeparatorPos("1,5;2", ';'), 3u);
}

TEST(NumberText, GroupingDecimalAndConversion) {
  EXPECT_EQ(StripGroupingIfNumeric("1,234,567", '.', ','), "1234567");
  EXPECT_EQ(StripGroupingIfNumeric("a,b", '.', ','), "a,b");
  EXPECT_EQ(StripGroupingIfNumeric("1.234,5", ',', '.'), "1234,5");
  EXPECT_EQ(LocalizeDecimalPoint("1.5.2", ','), "1,5.2");
  EXPECT_EQ(LocalizeDecimalPoint("1.5", '.'), "1.5");
  EXPECT_TRUE(IsNumericContext(1, "1,5"));
  EXPECT_FALSE(IsNumericContext(1, "a,5"));
  EXPECT_TRUE(IsNumericContext(0, ",5"));
  EXPECT_TRUE(IsNumericContext(1, "1,"));

  std::string s = "  f(1,5; 2,5): x  ";
  ConvertDecimalNotation(s, ',', '.');
  EXPECT_EQ(s, "f(1.5, 2.5); x");
  s = "f(1.5, 2.5); x";
  ConvertDecimalNotation(s, '.', ',');
  EXPECT_EQ(s, "f(1,5; 2,5): x");
  s = " a,b ";
  ConvertDecimalNotation(s, '.', '.');
  EXPECT_EQ(s, " a,b ");
  // An assignment is not a statement separator.
  s = "x := 1,5: y := 2";
  ConvertDecimalNotation(s, ',', '.');
  EXPECT_EQ(s, "x := 1.5; y := 2");
}

TEST(Names, DisplayFormsAndInversion) {
  ResetBlocks();
  auto& bl = Blocks().blocks;
  for (const char* n : {"MOD1", "PUMP"}) {
    auto b = std::make_unique<BlockRec>();
    b->Name = n;
    b->Tag = static_cast<int16_t>(bl.size());
    bl.push_back(std::move(b));
  }
  EXPECT_EQ(DisplayVariableName("@2\\P.IN"), "PUMP\\P: IN");
  EXPECT_EQ(DisplayVariableName("@7\\P.IN"), "7\\P: IN");
  EXPECT_EQ(DisplayVariableName("@2P"), "@2P");
  EXPECT_EQ(DisplayVariableName("T_1"), "T_1");
  EXPECT_EQ(DisplayVariableName(std::string(40, 'x')), std::string(30, 'x'));
  EXPECT_EQ(DisplayVariableName("@1\\" + std::string(40, 'y')).size(), 30u);
  ResetBlocks();

  EXPECT_EQ(CutToChars("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string inv = InvertChars(all);
  EXPECT_EQ(static_cast<unsigned char>(inv[0]), 255);
  EXPECT_EQ(inv.size(), 256u);
  EXPECT_EQ(InvertChars(inv), all);
}

// Broken UTF-8 never makes a letter span past a byte that does not belong
// to it: each stray byte is a letter of its own, kept as it is.
TEST(Letters, StrayBytesAreLettersOfTheirOwn) {
  struct Case {
    const char* text;
    size_t count;
    const char* secondLetter;
  } cases[] = {
      {"a\x80" "b", 3, "\x80"},              // lone continuation byte
      {"\xE6\xB8" "x", 3, "\xB8"},           // lead byte cut short
      {"\xC3\x89\xFF" "z", 3, "\xFF"},       // a byte no letter begins with
      {"\xF0\x9F\x98\x80" "!", 2, "!"},      // a whole 4-byte letter
      {"\xF0\x9F\x98", 3, "\x9F"},           // a 4-byte letter at the end, cut
      {"x\xC1\x81y", 4, "\xC1"},             // an overlong 'A'
      {"\xE0\x83\xA9", 3, "\x83"},           // an overlong letter of three bytes
      {"\xED\xA0\x80", 3, "\xA0"},           // a surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LetterCount(c.text), c.count);
    EXPECT_EQ(LetterSpan(c.text, 1, 1), c.secondLetter);
    EXPECT_EQ(LetterSpan(c.text, 0, 99), c.text);
    EXPECT_EQ(UpperCaseLetters(c.text), UpperCase(c.text));
  }
  EXPECT_EQ(FindLetters("\xE6\xB8" "ax", "x"), 3u);
  EXPECT_EQ(FindLetters("ab", ""), 0u);
  // A stray byte is not found inside a whole letter.
  EXPECT_EQ(FindLetters("\xC3\x89" "a", "\xC3"), std::string_view::npos);
  EXPECT_EQ(FindLetters("x\xE6\xB8\xA9", "x\xE6"), std::string_view::npos);
  EXPECT_EQ(FindLetters("a\xC3", "\xC3"), 1u);
  EXPECT_EQ(FindLetters("", "a"), std::string_view::npos);
}

TEST(Names, SortOrderOfVariableNames) {
  std::vector<std::string> names = {"T[10]", "Y", "T[2]", "x", "T[i,3]", "T[1,2]", "T[k]", "t[1]"};
  EXPECT_EQ(CompareVariableNames(names, 2, 0, ','), -1);  // T[2] before T[10]
  EXPECT_EQ(CompareVariableNames(names, 0, 2, ','), 1);
  EXPECT_EQ(CompareVariableNames(names, 3, 1, ','), -1);  // x before Y
  EXPECT_EQ(CompareVariableNames(names, 4, 2, ','), 1);   // "I," prefix ignored: 3 > 2
  EXPECT_EQ(CompareVariableNames(names, 5, 2, ','), 0);   // two dimensions
  EXPECT_EQ(CompareVariableNames(names, 6, 2, ','), 0);   // not an integer
  EXPECT_EQ(CompareVariableNames(names, 7, 7, ','), 0);
  EXPECT_EQ(CompareVariableNames(names, -1, 2, ','), 0);
  EXPECT_EQ(CompareVariableNames(names, 1, 99, ','), 0);
  EXPECT_EQ(CompareVariableNameStrings("T[1]", "t[1]", ','), 1);  // equal subscripts give 1
  std::vector<std::string> sorted = {"T[10]", "T[2]", "A", "T[1]"};
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return CompareVariableNameStrings(a, b, ',') < 0;
  });
  EXPECT_EQ(sorted, (std::vector<std::string>{"A", "T[1]", "T[2]", "T[10]"}));

  EXPECT_EQ(CompareShortStrings("abc", "abd"), -1);
  EXPECT_EQ(CompareShortStrings("abc", "abc"), 0);
  EXPECT_EQ(CompareShortStrings("abc", "ab"), 1);
  EXPECT_EQ(CompareShortStrings("\xE9", "z"), 1);  // by unsigned codes
  struct Mark { int LineNo; };
  EXPECT_EQ(CompareBookmarks(Mark{3}, Mark{5}), -1);
  EXPECT_EQ(CompareBookmarks(Mark{5}, Mark{5}), 0);
}

}  // namespace
}  // namespace zor
