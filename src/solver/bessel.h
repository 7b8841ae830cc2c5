// Bessel functions of the equation language: the eight functions of order 0
// and 1 (to double accuracy, from the C and C++ libraries) and
// J, Y, I, K of real order (continued fractions, Temme's series). Failures
// set the error state: 226 for an order-0/1 argument outside its range (the
// answer is then -1), 741 for the real-order functions (answer -999).
#pragma once

namespace zor {

double BesselJ0(double x);
double BesselY0(double x);
double BesselJ1(double x);
double BesselY1(double x);
double BesselI0(double x);
double BesselK0(double x);
double BesselI1(double x);
double BesselK1(double x);

// Sub-code 1..8 of the one-argument family in catalogue order
// (1 I0, 2 I1, 3 J0, 4 J1, 5 K0, 6 K1, 7 Y0, 8 Y1); other sub-codes answer -1.
double BesselOrder01(int sub, double x);

// Clenshaw sum of the Chebyshev series c[0..m-1] on [a, b] at y; y outside
// [a, b] sets error 741 and answers -999.
double ChebyshevValue(const double* c, int m, double y, double a, double b);
// 1/Gamma(1 + mu) and 1/Gamma(1 - mu) with their half-sum/difference terms.
bool GammaChebyshev(double mu, double& gam1, double& gam2, double& gampl, double& gammi);

// Real order nu >= 0, x > 0, computed in long double. Every output starts at
// -999; bad arguments or no convergence: error 741 ("Bessel", "nu, x").
void BesselJY(double nu, double x, double& J, double& Y, double& Jp, double& Yp);
void BesselIK(double nu, double x, double& I, double& K, double& Ip, double& Kp);

// The built-ins BesselJ/Y/I/K(order, x): order 0 by the order-0 function,
// negative orders by reflection, whole orders of J and I at negative x by
// parity; computed in long double to the double's accuracy (power series
// near the origin, Hankel's expansion at large x, the kernels above between).
// Refused arguments: error 741 and -999; an answer beyond the double's range
// raises the overflow flag and answers infinity. which: 'J', 'Y', 'I', 'K'.
double BesselRealOrder(char which, double order, double x);

}  // namespace zor
