// Building blocks of the third group of Helmholtz library fluids: an
// equation table from coefficient columns, and the sums of the saturation
// ancillaries.
#pragma once
#include <array>
#include <span>

#include "properties/eos/helmholtz.h"

namespace zor::g3 {

// Gaussian parameters of a bell-shaped term: eta (the alpha of the term
// table), beta, gamma and epsilon.
struct Bell {
  double eta, beta, gamma, eps;
};

// The residual terms n_i tau^t_i delta^d_i, times exp(-delta^l_i) where
// l_i > 0; the last bells.size() terms are Gaussian bell terms with those
// parameters (their l_i is not read).
HelmholtzEquation BuildEquation(IdealHelmholtz ideal, std::span<const double> n,
                                std::span<const double> t, std::span<const int> d,
                                std::span<const int> l, std::span<const Bell> bells = {});

// sum n_i x^e_i, real powers of a non-positive x being 0.
double PowSum(std::span<const double> n, std::span<const double> e, double x);

}  // namespace zor::g3
