// Numeric kernels of the special built-in functions: error function and its
// complement, gamma, the chi-square distribution, the normal probability over
// an interval, the guarded tangent/arcsine/arccosine, temperature-scale
// conversion, the remembered random values and a file's time stamp as text.
// The kernels show nothing: failures set the error state (core/errors.h) or
// raise the floating-point fault the evaluator turns into its message.
#pragma once
#include <string>
#include <string_view>

#include "core/values.h"

namespace zor {

struct EquationRec;

double ErfFunction(double x);
// 1 - erf(x), with its full relative accuracy however small it is.
double ErfcFunction(double x);

// Gamma(x). Poles (0, -1, -2, ...) raise the division-by-zero fault and answer
// infinity; beyond about 171.6 the overflow fault; far below -171 the value
// has underflowed to 0. Exact at the positive integers up to 23.
double GammaFunction(double x);

// P(chi-square with k degrees of freedom <= x2): the series of the regularised
// lower incomplete gamma function, summed until its terms no longer change the
// sum; beyond the peak (x2 > k + 2) one minus the continued fraction of the
// upper tail. 0 for x2 <= 0. k not above 0 is refused (error 236, 0).
double ChiSquareProbability(double x2, double k);

// P(x_1 <= X <= x_2) for a normal X of mean avg and standard deviation sigma;
// negative when x_2 < x_1. A tail on one side of the mean keeps its full
// relative accuracy. sigma not above 0 is refused (error 236, 0).
double NormalProbability(double x1, double x2, double avg, double sigma);

// In radians. No double is a pole of the tangent; the inverse functions
// answer the ends of their range for arguments beyond 1 in size.
double GuardedTan(double r);
double GuardedArcSin(double x);
double GuardedArcCos(double x);

// Refuses an argument of a function that must be greater than zero: error
// 236 with the value, the function and what the argument is (what).
void RefuseNotPositive(const char* what, const char* function, double value);

// T converted between the scales named by the string indexes from and to
// (one letter of C, F, K, R, any case; an index above 216006 is first reduced
// by 216006). Another name: error 496 (help context 323) and -999.
double ConvertTempFunction(double from, double to, double T);
// The same on scale letters (for callers that hold the texts).
double ConvertTempByName(std::string_view from, std::string_view to, double T);

// Random (kind 0: uniform between p1 and p2) and RandG (kind 1: normal with
// mean p1 and standard deviation p2). seed: 99999 none, 0 none, else the
// generator is reseeded with its rounded value first. The value is remembered
// per equation text and table run (two calls in one equation share it) when
// remember is true; otherwise a fresh value is drawn.
// Seeds the generator of RandomValue from the clock: each process draws its
// own values until a seed argument asks for a sequence again. Run once at
// start-up.
void SeedRandomValuesFromClock();
double RandomValue(const EquationRec* eqn, int kind, double p1, double p2, double seed,
                   bool remember);
// The key under which a value is remembered: the upper-case text of the
// equation followed by the table-run number.
std::string RandomValueKey(std::string_view equationText, int run);
// Forgets every remembered value (before each compile or solve).
void ClearRandomValueMemory();

// Last-write date and time of a file as text, or "File not found".
std::string FileDateText(const std::string& fileName);

}  // namespace zor
