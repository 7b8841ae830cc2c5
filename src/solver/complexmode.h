// Complex-number mode: every variable of the Main block (and of subprograms)
// is a pair of real variables, and each equation is evaluated on a value
// stack (real parts) and an imaginary stack, answering the residual of its
// real or its imaginary part (EType of the equation).
#pragma once

namespace zor {

struct EquationRec;

struct Complex {
  double re = 0, im = 0;
};

Complex ComplexMultiply(Complex a, Complex b);
// Division by exactly 0 sets error 4 and answers -100 - 100i.
Complex ComplexDivide(Complex a, Complex b);
Complex ComplexExp(Complex z);
// ln|z| + i arg z; |z| = 0 sets error 6 and answers 0.
Complex ComplexLog(Complex z);
// The principal values (arg in (-pi, pi], a zero imaginary part taken as +0),
// each to the accuracy of a double however small or large z is; sinh and
// cosh beyond the range of a double refuse z as exp does (error 323).
Complex ComplexSqrt(Complex z);
Complex ComplexSin(Complex z);
Complex ComplexCos(Complex z);
Complex ComplexTan(Complex z);
// -i ln(iz + sqrt(1 - z^2)): on the cuts pi/2 - i acosh(z) for real z > 1 and
// -pi/2 + i acosh(-z) for real z < -1.
Complex ComplexArcSin(Complex z);
Complex ComplexSinh(Complex z);
// base ^ e: a whole exponent by repeated products, any other by
// exp(e ln base).
Complex ComplexPower(Complex base, Complex e);
Complex ComplexCosh(Complex z);
Complex ComplexTanh(Complex z);

// Evaluates an equation of the current block in complex mode (the caller
// checks that the block's doComplex is set and that no user routine is being
// evaluated). Same contract as EvaluateEquation: the residual of the part the
// equation stands for, 1.0 or -999 after an error.
double EvaluateComplexEquation(EquationRec& eqn);
// The complex values of the two sides of the equal sign in the last
// evaluation of eqn; false when the last evaluation was of another equation
// or did not reach the equal sign.
bool LastComplexSides(const EquationRec& eqn, Complex& left, Complex& right);
// The rounding the residual of eqn carries, as its complex evaluation works
// it out (the complex counterpart of ResidualRoundingBound); 0 when the
// evaluation fails.
double ComplexResidualRoundingBound(EquationRec& eqn);

}  // namespace zor
