/*
 * Turns parallel coefficient columns into a HelmholtzEquation, taking the Gaussian terms from the
 * tail of the columns, and sums real powers for the saturation density fits.
 */
#include "properties/fluids/group3_forms.h"

#include <vector>

#include "core/arith.h"

namespace zor::g3 {

HelmholtzEquation BuildEquation(IdealHelmholtz ideal, std::span<const double> n,
                                std::span<const double> t, std::span<const int> d,
                                std::span<const int> l, std::span<const Bell> bells) {
  // R1234yf has 15 coefficients and 5 bells, so entries 0 to 9 become power terms and bell k reads
  // entry 10 + k.
  const size_t nPow = n.size() - bells.size();
  std::vector<ResidualHelmholtz::PowerTerm> power;
  std::vector<ResidualHelmholtz::GaussianTerm> gauss;
  for (size_t i = 0; i < nPow; ++i) {
    if (n[i] == 0) continue;
    power.push_back({n[i], d[i], t[i], l[i]});
  }
  for (size_t k = 0; k < bells.size(); ++k) {
    const size_t i = nPow + k;
    const Bell& b = bells[k];
    // Bell lists beta and gamma before eps, but the term takes eps second.
    gauss.push_back({n[i], d[i], t[i], b.eta, b.eps, b.beta, b.gamma});
  }
  return HelmholtzEquation::Make(std::move(ideal), power, gauss);
}

double PowSum(std::span<const double> n, std::span<const double> e, double x) {
  double s = 0;
  PowersOf pow(x);
  for (size_t i = 0; i < n.size(); ++i) s += n[i] * pow(e[i]);
  return s;
}

}  // namespace zor::g3
