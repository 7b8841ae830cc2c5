// Helmholtz library fluids, third group: propane, n-butane and isobutane; the
// siloxanes MM, D4, D5, MDM and MD4M; o-xylene, p-xylene, ethylbenzene and
// m-xylene; R125 with its own transport models; R1234yf, R1234ze, R143m and
// R161; dimethyl ether and dimethyl carbonate.
//
// Every equation of state is a constant HelmholtzEquation table (ideal and
// residual parts with analytic derivatives); the saturation ancillaries are
// the class's own functions of T.
#pragma once
#include <array>

#include "properties/eos/transport.h"

namespace zor {

// Registers the classes of this group with the property-object factory.
void InstallHelmholtzFluidsGroup3();

// ---- propane family: one 19-term residual form, GenEOST2 viscosity ----
class Propane : public GenEOST2 {
 public:
  Propane();
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
  double Conductivity(const PropInfoItems& p) override;
  // Thermal conductivity (W/(m K)) at T (K) and molar density (kmol/m^3).
  double ConductivityAt(double T, double rhoMolar) const;

  // Constants of the ancillaries and of the conductivity correlation.
  struct Data {
    double N[4], e3;          // vapour pressure
    int nL, nV;               // term counts of the density ancillaries
    double nl[6], kl[6];      // liquid: ln(rho/rhoc) = sum nl theta^kl
    double nv[6], kv[6];      // vapour
    bool refineL, refineV;
    double A[3], B1[5], B2[5], C[3];  // conductivity
  };

 protected:
  explicit Propane(const Data* data) : data_(data) {}
  const Data* data_;
};

class n_butane : public Propane {
 public:
  n_butane();
};

class Isobutane : public Propane {
 public:
  Isobutane();
};

// ---- siloxanes: Span-Wagner short form, ideal gas from a cp0 polynomial ----
class MM : public GenEOST1 {
 public:
  MM();
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;

  struct Data;

 protected:
  explicit MM(const Data& d);
  const Data* data_;
};

class D4 : public MM {
 public:
  D4();
};
class D5 : public MM {
 public:
  D5();
};
class MDM : public MM {
 public:
  MDM();
};
class MD4M : public MM {
 public:
  MD4M();
};

// ---- xylenes and ethylbenzene ----
class o_xylene : public GenEOST1 {
 public:
  o_xylene();
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;

  struct Data;

 protected:
  explicit o_xylene(const Data& d);
  const Data* data_;
};

class p_xylene : public o_xylene {
 public:
  p_xylene();
};
class ethylbenzene : public o_xylene {
 public:
  ethylbenzene();
};
class m_xylene : public o_xylene {
 public:
  m_xylene();
};

// ---- R125: own viscosity and conductivity ----
class R125 : public GenEOST3 {
 public:
  R125();
  double PSat(double T, double Q) override;
  double rho_f(double T) override;
  double rho_g(double T) override;
  double Viscosity(const PropInfoItems& p) override;
  double Conductivity(const PropInfoItems& p) override;
  // Pa s and W/(m K) at T (K) and molar density (kmol/m^3).
  double ViscosityAt(double T, double rhoMolar) const;
  double ConductivityAt(double T, double rhoMolar) const;
};

// ---- R1234yf, R1234ze, R143m, R161, dimethyl ether, dimethyl carbonate ----
#define ZOR_G3_SIMPLE_FLUID(Name)           \
  class Name : public GenEOST1 {            \
   public:                                  \
    Name();                                 \
    double PSat(double T, double Q) override; \
    double rho_f(double T) override;        \
    double rho_g(double T) override;

ZOR_G3_SIMPLE_FLUID(R1234yf)
};
ZOR_G3_SIMPLE_FLUID(R1234ze)
};
ZOR_G3_SIMPLE_FLUID(R143m)
  // No triple-point data: the operation reports so.
  double Ttriple(const PropInfoItems& p) override;
};
ZOR_G3_SIMPLE_FLUID(R161)
};
ZOR_G3_SIMPLE_FLUID(DimethylEther)
};
ZOR_G3_SIMPLE_FLUID(dimethylcarbonate)
};
#undef ZOR_G3_SIMPLE_FLUID

}  // namespace zor
