// The token vocabulary of compiled equations. A token of 0 or less is an
// operand (some are followed by one argument word); a token greater than 0 is
// an operator or function code that works on the values already pushed.
#pragma once
#include <cstdint>

namespace zor::tok {

// Operands.
inline constexpr int32_t Const = -1;         // next ConArray entry
inline constexpr int32_t Var = -2;           // -2 v: variable v of the current block
inline constexpr int32_t RoutineVar = -3;    // -3 i: routine variable / $COMMON Main variable
inline constexpr int32_t Jump = -4;          // -4 L: jump to label L (routines)
inline constexpr int32_t StrConst = -5;      // next StrArray entry (a string index)
inline constexpr int32_t TableRunNo = -6;    // TableRun#
inline constexpr int32_t NamedConst = -7;    // -7 i: constant i of the constants table
inline constexpr int32_t TableName = -8;     // TableName$
inline constexpr int32_t LoopNo = -9;        // Loop#
inline constexpr int32_t ImagUnit = -10;     // the imaginary unit
inline constexpr int32_t ImagVar = -12;      // -12 v: imaginary part of variable v
inline constexpr int32_t DegSuffix = -13;    // value on top written with DEG
inline constexpr int32_t RadSuffix = -14;    // value on top written with RAD
inline constexpr int32_t EndOfCode = -21;    // end of executable code
inline constexpr int32_t EndOfTrailer = -22;
inline constexpr int32_t PixelsPerInch = -31;

// True for the operands that carry one argument word.
inline constexpr bool HasArgWord(int32_t t) {
  return t == Var || t == RoutineVar || t == Jump || t == NamedConst || t == ImagVar;
}

// Operators: positions in OperatorChars, also their precedence.
inline constexpr int32_t EndMark = 1;
inline constexpr int32_t RParen = 2;
inline constexpr int32_t LParen = 3;
inline constexpr int32_t ArgSep = 4;
inline constexpr int32_t Plus = 5;
inline constexpr int32_t Minus = 6;
inline constexpr int32_t Equal = 7;
inline constexpr int32_t Times = 8;
inline constexpr int32_t Divide = 9;
inline constexpr int32_t Negate = 10;
inline constexpr int32_t Power = 11;
inline constexpr int32_t Colon = 12;

// Function codes.
inline constexpr int32_t SumMark = 195;
inline constexpr int32_t ProductMark = 196;
inline constexpr int32_t SumProdEnd = 197;
inline constexpr int32_t ErrorWarning = 198;   // 1 ERROR, 20 WARNING
inline constexpr int32_t IfTest = 199;         // routine IF condition
inline constexpr int32_t BesselFamily = 200;
inline constexpr int32_t Convert = 201;
inline constexpr int32_t ComplexPart = 202;
inline constexpr int32_t PolarToRect = 203;
inline constexpr int32_t IfFunc = 204;
// If and If$ whose A and B are texts: they compare equal when their letters
// are, case ignored (an IfFunc whose operands the compiler knows as texts).
inline constexpr int32_t IfTexts = 205;
// Codes 206..207 are reserved: the evaluator passes over them.
inline constexpr int32_t Reserved206 = 206;
inline constexpr int32_t Reserved207 = 207;
inline constexpr int32_t UserFunction = 208;
inline constexpr int32_t PropFirst = 209;      // property codes 209..223
inline constexpr int32_t PropTemperature = 209;
inline constexpr int32_t PropPressure = 210;
inline constexpr int32_t PropEnthalpy = 211;
inline constexpr int32_t PropIntEnergy = 212;
inline constexpr int32_t PropEntropy = 213;
inline constexpr int32_t PropVolume = 214;
inline constexpr int32_t PropQuality = 215;
inline constexpr int32_t PropMisc = 216;
inline constexpr int32_t PropConstant = 217;
inline constexpr int32_t PropSat = 218;
inline constexpr int32_t PropWetBulb = 219;
inline constexpr int32_t PropDewPoint = 220;
inline constexpr int32_t PropHumRat = 221;
inline constexpr int32_t PropRelHum = 222;
inline constexpr int32_t PropSolid = 223;
inline constexpr int32_t PropLast = 223;
inline constexpr int32_t Exp = 225;
inline constexpr int32_t Log10 = 226;
inline constexpr int32_t Ln = 227;
inline constexpr int32_t Sin = 228;
inline constexpr int32_t Cos = 229;
inline constexpr int32_t Tan = 230;
inline constexpr int32_t Sqrt = 231;
inline constexpr int32_t Abs = 232;
inline constexpr int32_t NArgFunc = 233;       // MIN, MAX, AVERAGE, SUM, PRODUCT, PRINT
inline constexpr int32_t ArrayElmt = 234;
inline constexpr int32_t ArcSin = 235;
inline constexpr int32_t ArcCos = 236;
inline constexpr int32_t ArcTan = 237;
inline constexpr int32_t Sinh = 238;
inline constexpr int32_t Cosh = 239;
inline constexpr int32_t Tanh = 240;
inline constexpr int32_t Interpolate = 241;
inline constexpr int32_t Interpolate2D = 242;
inline constexpr int32_t TableStats = 243;
inline constexpr int32_t Lookup = 244;
inline constexpr int32_t LookupCol = 245;
inline constexpr int32_t LookupRow = 246;
inline constexpr int32_t OneArg = 247;         // ROUND, TRUNC, ... (sub-codes)
inline constexpr int32_t UnitSystem = 248;
inline constexpr int32_t TwoArg = 249;         // CONCAT$, MOD, ... (sub-codes)
inline constexpr int32_t ThreeArg = 250;       // COPY$, CONVERTTEMP, RANDOM, ...
inline constexpr int32_t Integral = 251;
inline constexpr int32_t TableValue = 252;
inline constexpr int32_t CallBlock = 253;
inline constexpr int32_t OutsideProcedure = 254;
inline constexpr int32_t OutsideFunction = 255;

}  // namespace zor::tok
