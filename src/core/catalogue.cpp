#include "core/catalogue.h"

#include <numbers>

#include "core/textutil.h"

namespace zor {

namespace {

constexpr double kPi = std::numbers::pi;

struct CatalogueRow {
  const char* name;
  int nargs;
  int help;
  int code;
  int subCode;
  const char* tmpl;
  double value;
  bool hasValue;
  int latex;
  int category;
  int category2;
};

// Help contexts above 1000 are topics of the program's help file (1000 + slot);
// negative ones name entries of FunctionHelpFiles.
// Columns: name, argument count, help, code, sub-code, template, value, has value,
// LaTeX style, group, second group.
constexpr CatalogueRow kCatalogueRows[kFunctionCatalogueSize] = {
    {"ABS", 1, 1001, 232, 0, "x=abs(Value)", 0.0, false, 3, 1, 3},  // 1
    {"ANGLE", 1, 1002, 202, 4, "theta=angle(X)", 0.0, false, 2, 3, 0},  // 2
    {"ANGLEDEG", 1, 1003, 202, 5, "theta=angleDeg(X)", 0.0, false, 2, 3, 0},  // 3
    {"ANGLERAD", 1, 1004, 202, 6, "theta=angleRad(X)", 0.0, false, 2, 3, 0},  // 4
    {"ARCCOS", 1, 1005, 236, 0, "x=arccos(Value)", 0.0, false, 1, 13, 0},  // 5
    {"ARCCOSH", 1, 1006, 247, 3, "x=arccosh(Value)", 0.0, false, 1, 8, 0},  // 6
    {"ARCSIN", 1, 1007, 235, 0, "x=arcsin(Value)", 0.0, false, 1, 13, 0},  // 7
    {"ARCSINH", 1, 1008, 247, 4, "x=arcsinh(Value)", 0.0, false, 1, 8, 0},  // 8
    {"ARCTAN", 1, 1009, 237, 0, "x=arctan(Value)", 0.0, false, 1, 13, 0},  // 9
    {"ARCTANH", 1, 1010, 247, 5, "x=arctanh(Value)", 0.0, false, 1, 8, 0},  // 10
    {"ARRAYELMT", 2, 0, 234, 1, "", 0.0, false, -1, 12, 0},  // 11
    {"AVERAGE", 2, 1012, 233, 3, "x=Average(Value1,Value2,Value3,...)", 0.0, false, 2, 10, 1},  // 12
    {"AVGLOOKUP", 2, 1013, 243, 4, "x=AvgLookup('Lookup 1','Column Name',[StartRow,StopRow])", 0.0, false, 2, 12, 0},  // 13
    {"AVGPARAMETRIC", 2, 1014, 243, 2, "x=AvgParametric('Table 1','Column Name',[StartRow,StopRow])", 0.0, false, 2, 12, 0},  // 14
    {"BESSEL_I0", 1, 1015, 200, 1, "x=Bessel_I0(Value)", 0.0, false, -4, 2, 0},  // 15
    {"BESSEL_I1", 1, 1016, 200, 2, "x=Bessel_I1(Value)", 0.0, false, -4, 2, 0},  // 16
    {"BESSELI", 2, 1017, 249, 13, "x=BesselI(Order,Argument)", 0.0, false, 4, 2, 0},  // 17
    {"BESSELJ", 2, 1018, 249, 11, "x=BesselJ(Order,Argument)", 0.0, false, 4, 2, 0},  // 18
    {"BESSELK", 2, 1019, 249, 14, "x=BesselK(Order,Argument)", 0.0, false, 4, 2, 0},  // 19
    {"BESSELY", 2, 1020, 249, 12, "x=BesselY(Order,Argument)", 0.0, false, 4, 2, 0},  // 20
    {"BESSEL_J0", 1, 1021, 200, 3, "x=Bessel_J0(Value)", 0.0, false, -4, 2, 0},  // 21
    {"BESSEL_J1", 1, 1022, 200, 4, "x=Bessel_J1(Value)", 0.0, false, -4, 2, 0},  // 22
    {"BESSEL_K0", 1, 1023, 200, 5, "x=Bessel_K0(Value)", 0.0, false, -4, 2, 0},  // 23
    {"BESSEL_K1", 1, 1024, 200, 6, "x=Bessel_K1(Value)", 0.0, false, -4, 2, 0},  // 24
    {"BESSEL_Y0", 1, 1025, 200, 7, "x=Bessel_Y0(Value)", 0.0, false, -4, 2, 0},  // 25
    {"BESSEL_Y1", 1, 1026, 200, 8, "x=Bessel_Y1(Value)", 0.0, false, -4, 2, 0},  // 26
    {"CEIL", 1, 1027, 247, 26, "x=Ceil(Value)", 0.0, false, 2, 1, 0},  // 27
    {"CHI_SQUARE", 2, 1028, 249, 7, "z=chi_square(x2,k)", 0.0, false, 1, 10, 0},  // 28
    {"CHR$", 1, 1029, 247, 25, "chr$(39) {single quote}", 0.0, false, 2, 11, 0},  // 29
    {"CIS", 1, 1030, 202, 8, "x=cis(Angle) {cos(angle)+i*sin(angle}", 0.0, false, 2, 3, 0},  // 30
    {"CONCAT$", 2, 1031, 249, 1, "C$=CONCAT$(A$,B$)", 0.0, false, 2, 11, 0},  // 31
    {"CONJ", 1, 1032, 202, 7, "Z=Conj(X)", 0.0, false, 2, 3, 0},  // 32
    {"CONVERT", 2, 1033, 201, 0, "x=Convert(Btu/hr-ft^2-R,W/m^2-K)", 0.0, false, 0, 14, 0},  // 33
    {"CONVERTTEMP", 3, 1034, 250, 2, "T=ConvertTEMP(C,F,Temp)", 0.0, false, 2, 14, 0},  // 34
    {"COPY$", 3, 1035, 250, 1, "C$=COPY$(R$,1,2)", 0.0, false, 0, 11, 0},  // 35
    {"COS", 1, 1036, 229, 0, "x=cos(Value)", 0.0, false, 2, 13, 3},  // 36
    {"COSH", 1, 1037, 239, 0, "x=cosh(Value)", 0.0, false, 1, 8, 3},  // 37
    {"DATE$", 0, 1038, 0, 0, "D$=DATE$", 0.0, false, 2, 11, 0},  // 38
    {"DIAGRAMWIDTH#", 0, 1039, 247, 18, "W=DIAGRAMWIDTH#('Main')", 0.0, false, 2, 5, 0},  // 39
    {"DIAGRAMHEIGHT#", 0, 1040, 247, 19, "H=DIAGRAMHEIGHT#('Main')", 0.0, false, 2, 5, 0},  // 40
    {"DIFFERENTIATE", 3, 1041, 241, 6, "dydx=Differentiate('C:myFile.lkt','y','x',x=2.34)", 0.0, false, 2, 12, 0},  // 41
    {"DIFFERENTIATE1", 3, 1042, 241, 4, "dydx=Differentiate1('C:myFile.lkt','y','x',x=2.34)", 0.0, false, 2, 12, 0},  // 42
    {"DIFFERENTIATE2", 3, 1043, 241, 5, "dydx=Differentiate2('C:myFile.lkt','y','x',x=2.34)", 0.0, false, 2, 12, 0},  // 43
    {"Duplicate", 0, 1044, 0, 0, "Duplicate j=1,5", 0.0, false, 2, 1, 0},  // 44
    {"ZORFileDir$", 0, 1045, 0, 0, "F$=ZORFileDir$", 0.0, false, 2, 11, 7},  // 45
    {"ZORFileName$", 0, 1046, 0, 0, "F$=ZORFileName$", 0.0, false, 2, 11, 7},  // 46
    {"ZORProgramDir$", 0, 1047, 0, 0, "D$=ZORProgramDir$", 0.0, false, 2, 11, 7},  // 47
    {"ERF", 1, 1048, 247, 8, "x=erf(Value)", 0.0, false, 2, 10, 0},  // 48
    {"ERFC", 1, 1049, 247, 9, "x=erfc(Value)", 0.0, false, 2, 10, 0},  // 49
    {"ERROR", 1, 1050, 198, 1, "CALL ERROR('My error message XXXF1',X)", 0.0, false, 2, 15, 0},  // 50
    {"EXP", 1, 1051, 225, 0, "x=exp(Value)", 0.0, false, 1, 1, 3},  // 51
    {"FACTORIAL", 1, 1052, 247, 21, "x=Factorial(N)", 0.0, false, 2, 10, 0},  // 52
    {"FILEEXISTS", 1, 1053, 247, 33, "FE=FileExists(T$)", 0.0, false, 2, 7, 0},  // 53
    {"FLOOR", 1, 1054, 247, 16, "x=Floor(Value)", 0.0, false, 2, 1, 0},  // 54
    {"GAMMA_", 1, 1055, 247, 15, "x=GAMMA_(Value)", 0.0, false, 1, 10, 0},  // 55
    {"IF", 5, 1056, 204, 0, "x=if(A,B,X,Y,Z)", 0.0, false, 2, 4, 0},  // 56
    {"IF$", 5, 1057, 204, 0, "X$=if$(A,B,'less','equal','greater')", 0.0, false, 2, 4, 11},  // 57
    {"IMAG", 1, 1058, 202, 2, "Z=imag(X)", 0.0, false, 2, 3, 0},  // 58
    {"INTEGRAL", 2, 1059, 251, 1, "x=integral(Integrand,VarName,[Low,High],[Step])", 0.0, false, 0, 9, 0},  // 59
    {"INTEGRALVALUE", 2, 1060, 249, 3, "x=IntegralValue(IntegrationVariable, VarName)", 0.0, false, 2, 9, 0},  // 60
    {"INTERPOLATE", 2, 1061, 241, 3, "y=Interpolate('C:myFile.lkt','y','x',x=2.34)", 0.0, false, 2, 12, 0},  // 61
    {"INTERPOLATE1", 2, 1062, 241, 1, "y=Interpolate1('C:myFile.lkt','y','x',x=2.34)", 0.0, false, 2, 12, 0},  // 62
    {"INTERPOLATE2", 2, 1063, 241, 2, "y=Interpolate2('myFile.lkt','y','x',x=2.34)", 0.0, false, 2, 12, 0},  // 63
    {"INTERPOLATE2D", 6, 1064, 242, 1, "z=Interpolate2D('myFile.lkt','x','y','z',x=2.34, y=4.5 [,N])", 0.0, false, 2, 12, 0},  // 64
    {"INTERPOLATE2DM", 0, 1065, 1, 0, "z=Interpolate2DM('myFile.lkt','x','y')", 0.0, false, 2, 12, 0},  // 65
    {"INTERPOLATE3", 2, 1066, 241, 3, "y=Interpolate3('C:myFile.lkt','y','x',x=2.34)", 0.0, false, 2, 12, 0},  // 66
    {"LN", 1, 1067, 227, 0, "x=ln(Value)", 0.0, false, 1, 1, 3},  // 67
    {"LOG10", 1, 1068, 226, 0, "x=log10(Value)", 0.0, false, 1, 1, 3},  // 68
    {"LOOKUP", 2, 1069, 244, 1, "x=lookup('Lookup 1',Row,Column)", 0.0, false, 2, 12, 0},  // 69
    {"LOOKUP$", 2, 1070, 244, 2, "X$=Lookup$('Lookup 1',Row,Column)", 0.0, false, 2, 12, 11},  // 70
    {"LOOKUP$ROW", 2, 1071, 246, 2, "X$=Lookup$Row('Lookup 1',Column,Value)", 0.0, false, 2, 12, 11},  // 71
    {"LOOKUPCELLEMPTY", 2, 1072, 244, 3, "x=LookupCellEmpty('Lookup 1',Row,Column)", 0.0, false, 2, 12, 0},  // 72
    {"LOOKUPCOL", 2, 1073, 245, 1, "x=LookupCol('Lookup 1',Row,Value)", 0.0, false, 2, 12, 0},  // 73
    {"LOOKUPCOL1", 2, 1074, 245, 3, "x=LookupCol1('Lookup 1',Row,Value)", 0.0, false, 2, 12, 0},  // 74
    {"LOOKUPCOLNAME$", 2, 1075, 249, 6, "X$=LookupColName$('Lookup 1',Column)", 0.0, false, 2, 12, 11},  // 75
    {"LOOKUPROW", 2, 1076, 246, 1, "x=LookupRow('Lookup 1',Column,Value)", 0.0, false, 2, 12, 0},  // 76
    {"LOOKUPROW1", 2, 0, 246, 3, "x=LookupRow1('Lookup 1',Column,Value)", 0.0, false, 2, 12, 0},  // 77
    {"LOOKUPTABNAME$", 1, 1078, 247, 34, "X$=LookupTabName$(TabNo)", 0.0, false, 2, 12, 11},  // 78
    {"LOOP#", 0, 1079, 0, 0, "N=Loop#", 0.0, true, 0, 5, 0},  // 79
    {"LOWERCASE$", 1, 1080, 247, 11, "s$=Lowercase$(R$)", 0.0, false, 2, 11, 0},  // 80
    {"MAGNITUDE", 1, 1081, 202, 3, "Z=magnitude(X)", 0.0, false, 2, 3, 0},  // 81
    {"MAX", 2, 1082, 233, 2, "x=max(Value1,Value2)", 0.0, false, 1, 10, 1},  // 82
    {"MIN", 2, 1083, 233, 1, "x=min(Value1,Value2)", 0.0, false, 1, 10, 1},  // 83
    {"MAXLOOKUP", 2, 0, 243, 10, "x=MaxLookup('Table 1','Column Name',[StartRow,StopRow])", 0.0, false, 2, 12, 0},  // 84
    {"MINLOOKUP", 2, 0, 243, 9, "x=MinLookup('Table 1','Column Name',[StartRow,StopRow])", 0.0, false, 2, 12, 0},  // 85
    {"MINPARAMETRIC", 2, 0, 243, 7, "x=MinParametric('Table 1','Column Name',[StartRow,StopRow])", 0.0, false, 2, 12, 0},  // 86
    {"MAXPARAMETRIC", 2, 0, 243, 8, "x=MaxParametric('Table 1','Column Name',[StartRow,StopRow])", 0.0, false, 2, 12, 0},  // 87
    {"MOD", 2, 1088, 249, 4, "x=Mod(Value1,Value2)", 0.0, false, 2, 1, 0},  // 88
    {"NARRAYCOLUMNS", 0, 0, 247, 27, "NC=NArrayColumns('Main')", 0.0, false, 2, 12, 0},  // 89
    {"NARRAYROWS", 0, 1090, 247, 28, "NR=NArrayRows('Main')", 0.0, false, 2, 12, 0},  // 90
    {"NFILEROWS", 1, 1091, 247, 29, "NROWS=NFileRows('Lookup 1')", 0.0, false, 2, 12, 0},  // 91
    {"NLOOKUPCOLUMNS", 1, 1092, 247, 20, "NC=NLookupColumns('Lookup 1')", 0.0, false, 2, 12, 0},  // 92
    {"NLOOKUPROWS", 1, 1093, 247, 14, "NR=NLookupRows('Lookup 1')", 0.0, false, 2, 12, 0},  // 93
    {"PI", 0, 1094, 0, 0, "p=pi", kPi, true, 0, 1, 0},  // 94
    {"PIXELSPERINCH#", 0, 1095, 0, 0, "p=PixelsperInch#", 0.0, false, 2, 5, 0},  // 95
    {"PROBABILITY", 4, 1096, 243, 101, "p=probability(x_1, x_2, x_avg, sigma_x)", 0.0, false, 2, 10, 0},  // 96
    {"PRINT", 2, 1097, 233, 9, "Print 'data.txt', x, y, z", 0.0, false, 2, 15, 0},  // 97
    {"POLARTORECT", 2, 0, 203, 1, "Z=POLARTORECT(X,Ang)", 0.0, false, 2, 3, 0},  // 98
    {"PRODUCT", -2, 1099, 196, 0, "p=product(X[I],I=1,5)", 0.0, false, 2, 10, 1},  // 99
    {"P_1f", 5, -2, 1, 0, "P1=P_1f(N, i, d, c, t_bar)", 0.0, false, 2, 6, 0},  // 100
    {"P_2f", 5, -3, 1, 0, "P2=P_2f(c, d, DD, i, m, M_s, N, N_L, N_D,  p, R_v, t_bar,V)", 0.0, false, 2, 6, 0},  // 101
    {"PWF", 3, -1, 1, 0, "P=PWF(Periods,Interest,Discount)", 0.0, false, 2, 6, 0},  // 102
    {"RANDG", 3, 1103, 250, 5, "r=RandG(mean,stddev,[optional seed])", 0.0, false, 2, 10, 0},  // 103
    {"RANDOM", 3, 1104, 250, 3, "r=Random(0,5,[optional seed])", 0.0, false, 2, 10, 0},  // 104
    {"REAL", 1, 1105, 202, 1, "R=real(X)", 0.0, false, 2, 3, 0},  // 105
    {"RGB", 3, 1106, 250, 4, "Color=RGB(red,green,blue)", 0.0, false, 2, 5, 0},  // 106
    {"ROUND", 1, 1107, 247, 1, "x=round(Value)", 0.0, false, 2, 1, 0},  // 107
    {"SHORTFILENAME$", 1, 1108, 247, 22, "F$=shortFileName$(FileName$)", 0.0, false, 2, 11, 7},  // 108
    {"SIGN", 1, 1109, 247, 17, "x=Sign(Value)", 0.0, false, 2, 4, 0},  // 109
    {"SIN", 1, 1110, 228, 0, "x=sin(Value)", 0.0, false, 1, 13, 3},  // 110
    {"SINH", 1, 1111, 238, 0, "x=Sinh(Value)", 0.0, false, 1, 8, 3},  // 111
    {"SQRT", 1, 1112, 231, 0, "x=sqrt(Value)", 0.0, false, 1, 1, 3},  // 112
    {"STDDEVLOOKUP", 2, 1113, 243, 6, "sd=StdDevLookup('Lookup 1','Column Name',[StartRow,StopRow])", 0.0, false, 2, 12, 10},  // 113
    {"STDDEVPARAMETRIC", 2, 1114, 243, 5, "sd=StdDevParametric('Table 1','Column Name',[StartRow,StopRow])", 0.0, false, 2, 12, 10},  // 114
    {"STEP", 1, 1115, 247, 10, "x=step(Value)", 0.0, false, 2, 4, 0},  // 115
    {"STRINGLEN", 1, 1116, 247, 13, "x=STRINGLEN('ABC')", 0.0, false, 2, 11, 0},  // 116
    {"STRINGPOS", 2, 1117, 249, 2, "x=STRINGPOS('B',ALPHA$)", 0.0, false, 2, 11, 0},  // 117
    {"STRINGVAL", 1, 1118, 247, 6, "x=STRINGVAL(R$)", 0.0, false, 2, 11, 0},  // 118
    {"STRING$", 2, 1119, 249, 8, "S$=String$(31)", 0.0, false, 2, 11, 0},  // 119
    {"SUM", -2, 1120, 195, 0, "s=sum(X[I],I=1,5) {or s=SUM(X[1..5])}", 0.0, false, 2, 10, 1},  // 120
    {"SUMLOOKUP", 4, 1121, 243, 3, "s=SumLookup('Lookup 1','Column 1',[RowStart, Rowstop])", 0.0, false, 2, 12, 0},  // 121
    {"SUMPARAMETRIC", 4, 1122, 243, 1, "s=SumParametric('Table 1','Column 1',[RowStart, Rowstop])", 0.0, false, 2, 12, 0},  // 122
    {"TABLENAME$", 0, 1123, 32, 0, "T$=TableName$", 0.0, false, 2, 11, 12},  // 123
    {"TABLERUN#", 0, 1124, 32, 0, "r=TableRUN#", 0.0, false, 2, 12, 0},  // 124
    {"TABLETABNAME$", 1, 1125, 247, 35, "X$=TableTabName$(TabNo)", 0.0, false, 2, 12, 11},  // 125
    {"TABLEVALUE", 3, 1126, 252, 0, "x=TableValue('TableName',Row,Column)", 0.0, false, 2, 12, 0},  // 126
    {"TAN", 1, 1127, 230, 0, "x=tan(Value)", 0.0, false, 1, 13, 3},  // 127
    {"TANH", 1, 1128, 240, 0, "x=tanh(Value)", 0.0, false, 1, 8, 3},  // 128
    {"TIME$", 0, 1129, 0, 0, "T$=TIME$", 0.0, false, 2, 11, 0},  // 129
    {"TIMESTAMP", 1, 1130, 247, 32, "Time=TIMESTAMP('FileName')", 0.0, false, 2, 7, 0},  // 130
    {"TIMESTAMP$", 1, 1131, 247, 31, "T$=TIMESTAMP$('FileName')", 0.0, false, 2, 11, 7},  // 131
    {"TRIM$", 1, 1132, 247, 24, "trim$(a$)", 0.0, false, 2, 11, 0},  // 132
    {"TRUNC", 1, 1133, 247, 2, "x=Trunc(Value)", 0.0, false, 2, 1, 0},  // 133
    {"UNCERTAINTYOF", 1, 1134, 249, 5, "U=UNCERTAINTYOF(X)", 0.0, false, 2, 10, 1},  // 134
    {"UNITSOF$", 1, 1135, 247, 23, "U$=UNITSOF$(X)", 0.0, false, 2, 11, 14},  // 135
    {"UNITSYSTEM", 1, 1136, 248, 0, "X=UnitSystem('SI')", 0.0, false, 2, 14, 0},  // 136
    {"UNITSYSTEM$", 1, 1137, 247, 30, "T$=UnitSystem$('Temperature')", 0.0, false, 2, 11, 14},  // 137
    {"UPPERCASE$", 1, 1138, 247, 12, "S$=Uppercase$(R$)", 0.0, false, 2, 11, 0},  // 138
    {"WARNING", 1, 1139, 198, 20, "CALL WARNING('My warning message XXXF1',X)", 0.0, false, 2, 15, 0},  // 139
};

struct PropertyRow {
  const char* name;
  int indicators;
  int help;
  int code;
  int subCode;
  const char* symbol;
  bool r, i, b, a, n, s;
};

// Columns: name, indicators, help, code, sub-code, symbol, then the families
// served: real fluid, ideal gas, brine, moist air, NASA species, solid/liquid.
constexpr PropertyRow kPropertyRows[kPropertyFunctionCount] = {
    {"MolarMass", 0, 2001, 217, 1, "MW@", true, true, false, false, true, true},  // 1
    {"Temperature", 2, 2002, 209, 0, "T@", true, true, false, true, true, false},  // 2
    {"Pressure", 2, 2003, 210, 0, "P@", true, true, false, false, true, false},  // 3
    {"Density", 2, 2004, 214, 2, "rho@", true, true, true, true, true, true},  // 4
    {"Volume", 2, 2005, 214, 1, "v@", true, true, true, true, true, true},  // 5
    {"Enthalpy", 2, 2006, 211, 0, "h@", true, true, true, true, true, true},  // 6
    {"IntEnergy", 2, 2007, 212, 0, "u@", true, true, true, true, false, true},  // 7
    {"Entropy", 2, 2008, 213, 0, "s@", true, true, false, true, true, true},  // 8
    {"Quality", 2, 2009, 215, 0, "x@", true, false, false, false, false, false},  // 9
    {"Conductivity", 2, 2010, 216, 3, "k@", true, true, true, true, false, true},  // 10
    {"SpecHeat", 2, 2011, 216, 1, "cp@", true, true, true, true, true, true},  // 11
    {"Viscosity", 2, 2012, 216, 2, "mu@", true, true, true, true, false, true},  // 12
    {"WetBulb", 3, 2013, 219, 0, "wb@", false, false, false, true, false, false},  // 13
    {"DewPoint", 3, 2014, 220, 0, "dp@", false, false, false, true, false, false},  // 14
    {"HumRat", 3, 2015, 221, 0, "omega@", false, false, false, true, false, false},  // 15
    {"RelHum", 3, 2016, 222, 0, "rh@", false, false, false, true, false, false},  // 16
    {"T_crit", 0, 2017, 217, 2, "TC@", true, true, false, false, false, false},  // 17
    {"P_crit", 0, 2018, 217, 3, "PC@", true, true, false, false, false, false},  // 18
    {"v_crit", 0, 2019, 217, 4, "vC@", true, true, false, false, false, false},  // 19
    {"isIdealGas", 0, 2020, 217, 5, "IDEAL@", false, false, false, false, false, false},  // 20
    {"Prandtl", 2, 2021, 216, 4, "Pr@", true, true, true, false, false, false},  // 21
    {"SoundSpeed", 2, 2022, 216, 5, "SS@", true, true, false, false, true, false},  // 22
    {"SurfaceTension", -1, 2023, 216, 6, "sigma@", true, false, false, false, false, true},  // 23
    {"VolExpCoef", 2, 2024, 216, 7, "beta@", true, false, false, false, true, true},  // 24
    {"Cp", 2, 2025, 216, 8, "cp@", true, true, true, true, true, true},  // 25
    {"Cv", 2, 2026, 216, 9, "cv@", true, true, false, true, false, true},  // 26
    {"AcentricFactor", 0, 2027, 217, 6, "omega@", true, true, false, false, false, false},  // 27
    {"Fugacity", 2, 2028, 216, 10, "f@", true, true, false, false, true, false},  // 28
    {"T_triple", 0, 2029, 217, 7, "T_Triple@", true, false, false, false, false, false},  // 29
    {"Dipole", 0, 2030, 217, 8, "D@", true, true, false, false, false, false},  // 30
    {"T_sat", -2, 2031, 218, 1, "T_sat@", true, false, false, false, false, false},  // 31
    {"P_sat", -1, 2032, 218, 2, "P_sat@", true, false, false, false, false, true},  // 32
    {"Enthalpy_fusion", 0, 2033, 217, 9, "HF@", true, true, false, false, false, true},  // 33
    {"ek_LJ", 0, 2034, 217, 10, "ek@", true, true, false, false, false, false},  // 34
    {"sigma_LJ", 0, 2035, 217, 11, "sigma@", true, true, false, false, false, false},  // 35
    {"Phase$", -2, 2036, 216, 11, "P$@", true, false, false, false, false, true},  // 36
    {"FreezingPt", -2, 2037, 223, 1, "T_F@", false, false, true, false, false, true},  // 37
    {"CompressibilityFactor", 2, 2038, 216, 12, "Z@", true, true, false, true, true, false},  // 38
    {"FluidType$", 0, 2039, 217, 12, "FLUIDTYPE$@", true, true, true, true, true, true},  // 39
    {"ElectricalResistivity", 1, 2040, 223, 2, "rho_e@", false, false, false, false, false, true},  // 40
    {"LinearExpCoef", 1, 2041, 223, 3, "alpha@", false, false, false, false, false, true},  // 41
    {"TotalThermalExp", 1, 2042, 223, 4, "", false, false, false, false, false, true},  // 42
    {"YoungsModulus", 1, 2043, 223, 5, "E@", false, false, false, false, false, true},  // 43
    {"PoissonsRatio", 1, 2044, 223, 6, "NU@", false, false, false, false, false, true},  // 44
    {"UltimateStress", 1, 2045, 223, 7, "Su@", false, false, false, false, false, true},  // 45
    {"YieldStress", 1, 2046, 223, 8, "Sy@", false, false, false, false, false, true},  // 46
    {"Emissivity", 1, 2047, 223, 9, "epsilon@", false, false, false, false, false, true},  // 47
    {"NormalBoilingPt", 0, 2048, 217, 13, "T_nb@", true, false, false, false, false, true},  // 48
    {"Enthalpy_vaporization", 1, 2049, 223, 10, "DELTAh_vap@", true, false, false, false, false, true},  // 49
    {"MolarMass_soln", 1, 2050, 223, 11, "MW@", false, false, true, false, false, false},  // 50
    {"IsentropicExponent", 2, 2051, 216, 13, "K_s@", true, true, false, false, true, false},  // 51
};

struct Catalogue {
  std::vector<FunctionCatalogueRec> slots;
  std::array<uint8_t, 27> letterIndex{};
  std::vector<PropertyFunctionRec> props;

  Catalogue() {
    slots.resize(kFunctionCatalogueSize + 1);
    for (int k = 1; k <= kFunctionCatalogueSize; ++k) {
      const CatalogueRow& r = kCatalogueRows[k - 1];
      FunctionCatalogueRec& f = slots[k];
      f.Name = r.name;
      f.UCName = UpperCase(f.Name.substr(0, 16));
      f.NArgs = r.nargs;
      f.HelpContext = r.help;
      f.Code = static_cast<uint8_t>(r.code);
      f.SubCode = r.subCode;
      f.Template = r.tmpl;
      f.Value = r.value;
      f.HasValue = r.hasValue;
      f.LatexStyle = r.latex;
      f.Category = r.category;
      f.Category2 = r.category2;
    }
    // First-letter runs of the slot table. Slots 45..47 (ZORFileDir$,
    // ZORFileName$, ZORProgramDir$) sit inside the "E" run: they are special
    // names compiled without parentheses and never match an "E" name.
    static constexpr uint8_t kLetterIndex[27] = {
        1,  15, 27, 38, 45, 52, 55, 56, 56, 67, 67, 67, 81, 89,
        94, 94, 103, 103, 108, 123, 134, 139, 139, 140, 140, 140, 0};
    for (int k = 0; k < 27; ++k) letterIndex[k] = kLetterIndex[k];
    props.resize(kPropertyFunctionCount + 1);
    for (int k = 1; k <= kPropertyFunctionCount; ++k) {
      const PropertyRow& r = kPropertyRows[k - 1];
      PropertyFunctionRec& p = props[k];
      p.Name = r.name;
      p.UCName = UpperCase(p.Name.substr(0, 21));
      p.NIndicators = r.indicators;
      p.HelpContext = r.help;
      p.Code = static_cast<uint8_t>(r.code);
      p.SubCode = r.subCode;
      p.Symbol = r.symbol;
      p.RealFluid = r.r;
      p.IdealGas = r.i;
      p.Brine = r.b;
      p.MoistAir = r.a;
      p.NasaSpecies = r.n;
      p.Solid = r.s;
    }
    for (const char* name : {"ElectricalResistivity", "LinearExpCoef", "TotalThermalExp", "YoungsModulus",
                             "PoissonsRatio", "UltimateStress", "YieldStress", "Emissivity"})
      for (PropertyFunctionRec& p : props)
        if (p.Name == name) p.Listed = false;
  }
};

const Catalogue& Cat() {
  static const Catalogue c;
  return c;
}

std::vector<std::string>& HelpFiles() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

const std::vector<FunctionCatalogueRec>& FunctionCatalogue() { return Cat().slots; }

const FunctionCatalogueRec& FunctionCatalogueSlot(int slot) {
  const auto& s = Cat().slots;
  if (slot < 1 || slot > kFunctionCatalogueSize) return s[0];
  return s[slot];
}

const std::array<uint8_t, 27>& FunctionLetterIndex() { return Cat().letterIndex; }

int FindBuiltinFunctionSlot(std::string_view name) {
  if (name.empty()) return 0;
  const char c = UpperAscii(name[0]);
  if (c < 'A' || c > 'Z') return 0;
  const auto& cat = Cat();
  const int letter = c - 'A';
  const int from = cat.letterIndex[letter];
  const int to = letter < 25 ? cat.letterIndex[letter + 1] : kFunctionCatalogueSize + 1;
  for (int k = from; k < to && k <= kFunctionCatalogueSize; ++k)
    if (EqualNoCase(name, cat.slots[k].UCName)) return k;
  return 0;
}

const FunctionCatalogueRec* FindBuiltinFunction(std::string_view name) {
  const int k = FindBuiltinFunctionSlot(name);
  return k ? &Cat().slots[k] : nullptr;
}

int FindCatalogueName(std::string_view name) {
  const auto& s = Cat().slots;
  for (int k = 1; k <= kFunctionCatalogueSize; ++k)
    if (EqualNoCase(name, s[k].UCName)) return k;
  return 0;
}

bool IsReservedFunctionName(std::string_view name) {
  const int k = FindCatalogueName(name);
  return k != 0 && Cat().slots[k].Code != 1;
}

std::string_view FunctionCategoryCaption(int category) {
  static constexpr std::string_view kCaptions[] = {
      "All Functions",
      "Basic Math Functions",
      "Bessel Functions",
      "Complex Math Functions",
      "Conditional Functions",
      "Diagram Support Functions",
      "Economic Functions",
      "File Support Functions",
      "Hyperbolic Math Functions",
      "Integral Functions",
      "Statistical Functions",
      "String Functions",
      "Table Support Functions",
      "Trigonometric Functions",
      "Unit System Functions",
  };
  if (category < 0 || category > 14) return "";
  return kCaptions[category];
}

const std::vector<std::string>& FunctionHelpFiles() { return HelpFiles(); }

const std::array<std::string_view, 18>& UnitSystemKeys() {
  static constexpr std::array<std::string_view, 18> kKeys = {
      "SI", "EN", "MA", "MO", "DE", "RA", "KP", "BA", "PS",
      "AT", "C",  "K",  "F",  "R",  "PA", "MP", "KJ", "J"};
  return kKeys;
}

void BuildFunctionCatalogue(const std::string& programDataFolder) {
  (void)Cat();
  auto& files = HelpFiles();
  files.clear();
  std::string base = programDataFolder;
  while (!base.empty() && (base.back() == '/' || base.back() == '\\')) base.pop_back();
  files.push_back(base + "/Userlib/ZOR_SYSTEM/PWF.htm");
  files.push_back(base + "/Userlib/ZOR_SYSTEM/P1P2.CHM");
  files.push_back(base + "/Userlib/ZOR_SYSTEM/P1P2.CHM@20");
}

const std::vector<PropertyFunctionRec>& PropertyFunctionTable() { return Cat().props; }

const PropertyFunctionRec& PropertyFunctionSlot(int slot) {
  const auto& p = Cat().props;
  if (slot < 1 || slot > kPropertyFunctionCount) return p[0];
  return p[slot];
}

int FindPropertyFunctionSlot(std::string_view name) {
  const auto& p = Cat().props;
  for (int k = 1; k <= kPropertyFunctionCount; ++k)
    if (EqualNoCase(name, p[k].UCName)) return k;
  return 0;
}

const PropertyFunctionRec* FindPropertyFunction(std::string_view name) {
  const int k = FindPropertyFunctionSlot(name);
  return k ? &Cat().props[k] : nullptr;
}

int FindPropertyFunctionByCode(int code, int subCode) {
  const auto& p = Cat().props;
  for (int k = 1; k <= kPropertyFunctionCount; ++k)
    if (p[k].Code == code && p[k].SubCode == subCode) return k;
  return 0;
}

}  // namespace zor
