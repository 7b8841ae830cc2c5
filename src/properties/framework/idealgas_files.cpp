// Ideal gases whose data come from files: user .IDG files and the NASA
// polynomial file.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/arith.h"
#include "core/binio.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/numformat.h"
#include "core/options.h"
#include "core/programs.h"
#include "core/substances.h"
#include "core/textutil.h"
#include "properties/framework/idealgas.h"
#include "properties/framework/propwarn.h"
#include "properties/framework/unit_basis.h"

namespace zor {

namespace {

// Blanks, tabs and line ends at the start of a line.
std::string TrimLeftLineBlanks(std::string_view s) { return std::string(TrimLeftView(s, " \t\r\n")); }

// Reads the next non-empty line of the file; false at the end.
bool NextLine(std::istream& in, std::string& line) {
  // Blank lines are passed over, so callers see only lines with content. On false the contents of
  // line mean nothing.
  std::string raw;
  while (std::getline(in, raw)) {
    // A file with CR LF line ends leaves the CR on the line. It would sit right behind a number,
    // and LeadingNumber accepts only a blank, a tab or the end there.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    line = TrimLeftLineBlanks(raw);
    if (!line.empty()) return true;
  }
  return false;
}

// The leading number of a line ("1.5 kg/kmol" gives 1.5); false when the line
// does not start with a number.
bool LeadingNumber(const std::string& line, double& v, size_t* used = nullptr) {
  const char* s = line.c_str();
  char* end = nullptr;
  v = std::strtod(s, &end);
  // Refuses infinities and NaN, which strtod would accept as text, and numbers too large for a
  // double. Note that v has been overwritten even when the result is false.
  if (end == s || !std::isfinite(v)) return false;
  // The number must stand alone: "1.5 kg" passes but "1.5kg" does not.
  if (*end != '\0' && *end != ' ' && *end != '\t') return false;
  if (used) *used = static_cast<size_t>(end - s);
  return true;
}

}  // namespace

// Reads the values in a fixed order, one per line, with text after the number ignored. On false
// the error is already set and rec may be partly filled. GasName is not set here; the JANAFFile
// constructor does that.
bool ReadIdealGasFile(const std::string& path, AirPropDataRec& rec) {
  std::ifstream in(path);
  if (!in) {
    // Opening a stream need not set errno, so a zero is reported as a missing file.
    SetPlaceholder(1, std::to_string(IOResultFromErrno(errno ? errno : ENOENT)));
    SetPlaceholder(2, path);
    SetError(kMsgReadIOError);
    return false;
  }
  std::string line, header;
  // Comment lines ahead of the header.
  while (NextLine(in, line)) {
    // Comment lines are allowed only here. After the header a line starting with "//" would be
    // taken for a value and fail.
    if (StartsWith(line, "//")) continue;
    header = line;
    break;
  }
  int lineNo = 1;
  auto fail = [&]() {
    SetPlaceholder(1, header);
    SetPlaceholder(2, std::to_string(lineNo));
    SetError(kMsgReadErrorOnLine);
    return false;
  };
  // The count goes up before the read, so a failure names the line that was wanted.
  auto value = [&](double& v) {
    ++lineNo;
    return NextLine(in, line) && LeadingNumber(line, v);
  };
  if (header.empty()) {
    lineNo = 2;
    return fail();
  }
  // A molar mass of 0 or less and a normalising temperature of exactly 0
  // would divide by zero in every property: rejected here.
  if (!value(rec.MW) || !(rec.MW > 0)) return fail();
  // A negative value is allowed and has a meaning: it makes JANAFFile use the hyperbolic cp form
  // instead of the power terms.
  if (!value(rec.Tn) || rec.Tn == 0) return fail();
  if (!value(rec.TLower) || !value(rec.TUpper)) return fail();
  // Ten lines, each with a coefficient and its exponent. Unused terms must still be present, with
  // 0 as coefficient, and the exponents must be readable even for the hyperbolic form, which uses
  // only the first five coefficients.
  for (int i = 0; i < 10; ++i) {
    ++lineNo;
    size_t used = 0;
    if (!NextLine(in, line) || !LeadingNumber(line, rec.CpC[i], &used)) return fail();
    std::string rest = TrimLeftLineBlanks(line.substr(used));
    if (!LeadingNumber(rest, rec.CpP[i])) return fail();
  }
  if (!value(rec.Tref) || !value(rec.PRef) || !value(rec.hRef) || !value(rec.sRef)) return fail();
  if (!value(rec.V1[0]) || !value(rec.C1[0]) || !value(rec.VTL) || !value(rec.VTH)) return fail();
  for (int i = 1; i <= 6; ++i)
    if (!value(rec.V1[i])) return fail();
  // The file supplies six coefficients, so the remaining element is cleared; the same holds for
  // C1[7] below.
  rec.V1[7] = 0;
  if (!value(rec.CTL) || !value(rec.CTH)) return fail();
  for (int i = 1; i <= 6; ++i)
    if (!value(rec.C1[i])) return fail();
  rec.C1[7] = 0;
  rec.extra1 = rec.extra2 = 0;
  // Defaults for a file that ends without the critical data. A negative omega marks it as not
  // given.
  rec.Tc = rec.Pc = rec.vc = 0;
  rec.omega = -1;
  // The last group: numbers separated by blanks or line ends.
  std::istream& tail = in;
  double tc = 0;
  // This group is optional, so a missing or unreadable number here does not make the file fail.
  if (tail >> tc) {
    rec.Tc = tc;
    if (tc > 0) {
      double pc = 0, vc = 0, om = -1;
      // Once one read fails the stream stays failed, so the values after it keep their defaults. A
      // tail of "190.6 46" sets Tc and Pc and leaves vc at 0 and omega at -1.
      if (tail >> pc) rec.Pc = pc;
      if (tail >> vc) rec.vc = vc;
      if (tail >> om) rec.omega = om;
    }
  }
  return true;
}

// ---- JANAFFile ----

JANAFFile::JANAFFile(int substanceNo) {
  RefNo = substanceNo;
  HelpContext = 0;
  PropData = nullptr;
  auto& table = SubstanceTable();
  SubstanceRec* entry =
      (substanceNo >= 0 && substanceNo < static_cast<int>(table.size())) ? &table[substanceNo]
                                                                         : nullptr;
  own_ = std::make_shared<AirPropDataRec>();
  bool ok = false;
  if (entry != nullptr && entry->IdealGasData) {
    *own_ = *std::static_pointer_cast<AirPropDataRec>(entry->IdealGasData);
    ok = true;
  } else if (entry != nullptr && !entry->FilePath.empty()) {
    ok = ReadIdealGasFile(entry->FilePath, *own_);
    if (ok) {
      own_->GasName = entry->Name;
      // The table gets a copy of its own, so changes to this object's record do not reach gases
      // created later.
      entry->IdealGasData = std::make_shared<AirPropDataRec>(*own_);
    }
  } else {
    StoredMessageText = "No ideal-gas file is known for substance number " +
                        std::to_string(substanceNo) + ".";
    SetError(kMsgStoredText);
  }
  if (!ok) {
    // Harmless constants so that the anchoring below stays finite; the error
    // set above ends the calculation.
    own_->MW = 1;
    own_->Tn = 1;
    own_->Tref = 298.15;
    own_->PRef = 100;
  }
  // Points into own_, which must therefore not be replaced while PropData is in use.
  PropData = own_.get();
  MW = own_->MW;
  TRef = own_->Tref;
  PRef = own_->PRef;
  hRef = own_->hRef;
  sRef = own_->sRef;
  TLow = own_->TLower;
  THigh = own_->TUpper;
  R = 8.31434;
  CpAvg = 30;
  // Needs MW, the reference state, R and own_ in place, as the integrals read the record and the
  // offsets depend on the references.
  SetupRefs();
  DipoleV = -99;
  DELTAH_Fusion = -999;
  sigma = -999;
  ek = -999;
}

JANAFFile::~JANAFFile() = default;

// Integral of cp plus h0, in one of two forms chosen by the sign of Tn. For Tn above 0, cp is the
// sum of c*x^p with x = T/Tn.
double JANAFFile::IntCpdt(double T) {
  const AirPropDataRec& r = *own_;
  // Below the range the warning comes even with an error pending; above it, only without an error
  // and with Checking off.
  if (T < r.TLower || (T > r.TUpper && ErrorState <= 0 && !Checking)) {
    DecForm f{DecStyle::Auto, 4};
    ChooseDisplayFormat(f, 4, r.TUpper);
    std::string name = SubstanceNo >= 0 && SubstanceNo <= SubstanceCount()
                           ? SubstanceTable()[SubstanceNo].Name
                           : r.GasName;
    AddPropertyWarning(name + std::string(MessageText(kMsgCorrelationRangeWarning)) + FormatReal(f, r.TLower) + "<T<" +
                       FormatReal(f, r.TUpper) + " K. " + " " + std::string(MessageText(kMsgWarningsCanBeSuppressed)));
  }
  double v = 0;
  if (r.Tn >= 0) {
    double x = T / r.Tn;
    for (int i = 0; i < 10; ++i) {
      if (r.CpC[i] == 0) continue;
      double p = r.CpP[i];
      // The exponent -1 integrates to a logarithm; the general formula would divide by zero.
      v += p == -1 ? r.CpC[i] * std::log(x) : r.CpC[i] * Power(x, p + 1) / (p + 1);
    }
    if (MassBasis()) v /= r.MW;
    // The factor Tn comes from dT = Tn dx. With Tn = 1000, T = 500 and one term c = 30, p = 1, the
    // sum is 30*0.25/2 = 3.75 and the integral 3750.
    return v * r.Tn + h0;
  }
  auto G = [&](double t) {
    double A = r.CpC[0], B = r.CpC[1], C = r.CpC[2], D = r.CpC[3], E = r.CpC[4];
    return A * t + B * C / std::tanh(C / t) - D * E * std::tanh(E / t);
  };
  // The division by 1000 brings the coefficients of this form to the kilo-unit scale of the power
  // terms. Unlike the power form, it is measured from Tref.
  v = (G(T) - G(r.Tref)) / 1000;
  if (MassBasis()) v /= r.MW;
  return v + h0;
}

// Integral of cp/T plus s0, with the same two forms. It issues no range warning of its own; that
// is left to IntCpdt.
double JANAFFile::IntCpDTdt(double T) {
  const AirPropDataRec& r = *own_;
  double v = 0;
  if (r.Tn >= 0) {
    double x = T / r.Tn;
    for (int i = 0; i < 10; ++i) {
      if (r.CpC[i] == 0) continue;
      double p = r.CpP[i];
      // Here the exponent 0 needs the logarithm. No factor Tn appears, because dT/T equals dx/x.
      v += p == 0 ? r.CpC[i] * std::log(x) : r.CpC[i] * Power(x, p) / p;
    }
  } else {
    auto K = [&](double t) {
      double A = r.CpC[0], B = r.CpC[1], C = r.CpC[2], D = r.CpC[3], E = r.CpC[4];
      double u = C / t, w = E / t;
      return A * std::log(t) + B * (u / std::tanh(u) - std::log(std::sinh(u))) -
             D * (w * std::tanh(w) - std::log(std::cosh(w)));
    };
    v = (K(T) - K(r.Tref)) / 1000;
  }
  if (MassBasis()) v /= r.MW;
  return v + s0;
}

// ---- NASA species ----

namespace {

// Assembles eight little-endian bytes from the highest down, so the result does not depend on the
// byte order of the machine. The memcpy reinterprets the bits without breaking the aliasing rules.
double LeDouble(const unsigned char* b) {
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

// Always returns false, so a caller can set the error and leave in one statement.
bool NasaFail(int recordNo, const std::string& why) {
  StoredMessageText = "NASA.DAT record " + std::to_string(recordNo) + " cannot be used: " + why;
  SetError(kMsgStoredText);
  return false;
}

}  // namespace

// Reads one fixed-size record, counted from 1, and checks it before it is used. On false rec may
// be partly filled, which is why NASAGAS resets it.
bool ReadNasaRecord(const std::string& file, int recordNo, NASARec& rec) {
  if (file.empty() || recordNo < 1) return NasaFail(recordNo, "the file was not found.");
  std::ifstream in(file, std::ios::binary);
  if (!in) return NasaFail(recordNo, "the file was not found.");
  // The cast comes before the multiplication, so the offset is computed in the wide type. Record 3
  // starts at twice the record size.
  in.seekg(static_cast<std::streamoff>(recordNo - 1) * kNasaRecordSize);
  unsigned char b[kNasaRecordSize];
  in.read(reinterpret_cast<char*>(b), kNasaRecordSize);
  // Also catches a record number past the end of the file, where fewer bytes arrive.
  if (in.gcount() != kNasaRecordSize) return NasaFail(recordNo, "the file is truncated.");
  // The first byte is the length of the name, which starts at byte 1; the numbers begin at byte 21
  // regardless of that length.
  int len = b[0];
  if (len > kNasaNameLength) return NasaFail(recordNo, "the species name is too long.");
  rec.Name.assign(reinterpret_cast<const char*>(b + 1), static_cast<size_t>(len));
  rec.NRanges = static_cast<int32_t>(static_cast<uint32_t>(b[21]) | (uint32_t(b[22]) << 8) |
                                     (uint32_t(b[23]) << 16) | (uint32_t(b[24]) << 24));
  rec.MW = LeDouble(b + 25);
  rec.H0 = LeDouble(b + 33);
  for (int i = 0; i < 3; ++i) rec.TMin[i] = LeDouble(b + 41 + 8 * i);
  for (int i = 0; i < 3; ++i) rec.TMax[i] = LeDouble(b + 65 + 8 * i);
  // Eight exponents, seven coefficients and two constants are stored per range, for three ranges.
  // The offsets follow from that: 89 + 24*8 = 281 and 281 + 21*8 = 449.
  for (int i = 0; i < 24; ++i) rec.N[i] = LeDouble(b + 89 + 8 * i);
  for (int i = 0; i < 21; ++i) rec.A[i] = LeDouble(b + 281 + 8 * i);
  for (int i = 0; i < 6; ++i) rec.B[i] = LeDouble(b + 449 + 8 * i);
  // A damaged record would index past the three ranges or divide by zero.
  if (rec.NRanges < 1 || rec.NRanges > 3)
    return NasaFail(recordNo, "its number of temperature ranges (" +
                                  std::to_string(rec.NRanges) + ") is not 1 to 3.");
  if (!(rec.MW > 0) || !std::isfinite(rec.MW))
    return NasaFail(recordNo, "its molar mass is not positive.");
  // Only ranges in use are tested, since unused ones may hold zeros. The negated condition also
  // rejects NaN.
  for (int j = 0; j < rec.NRanges; ++j)
    if (!(rec.TMin[j] > 0 && rec.TMax[j] > rec.TMin[j]) || !std::isfinite(rec.TMax[j]))
      return NasaFail(recordNo, "its temperature ranges are inconsistent.");
  for (double v : rec.N)
    if (!std::isfinite(v)) return NasaFail(recordNo, "it holds a number that is not finite.");
  for (double v : rec.A)
    if (!std::isfinite(v)) return NasaFail(recordNo, "it holds a number that is not finite.");
  for (double v : rec.B)
    if (!std::isfinite(v)) return NasaFail(recordNo, "it holds a number that is not finite.");
  return true;
}

NASAGAS::NASAGAS(int nasaRecordNo) {
  RefNo = nasaRecordNo;
  loaded = ReadNasaRecord(NasaDataFile(), nasaRecordNo, theNASARec);
  if (!loaded) {
    // One harmless range so that the functions stay finite; the error set by
    // the reader ends the calculation.
    theNASARec = NASARec{};
    theNASARec.NRanges = 1;
    theNASARec.MW = 1;
    theNASARec.TMin[0] = 200;
    theNASARec.TMax[0] = 6000;
    theNASARec.A[2] = 2.5;
  }
  const NASARec& r = theNASARec;
  MW = r.MW;
  TRef = 298.15;
  PRef = 101.3;
  hRef = 0;
  // MW must be set by now, because IntCpDTdt divides by it when the mass basis is on.
  sRef = IntCpDTdt(298.15);
  R = 8.314;
  double cp, H, S;
  Compute(300, cp, H, S);
  CpAvg = cp;
  // Compute returns molar values, so R and CpAvg are converted here by hand.
  if (MassBasis()) {
    R /= MW;
    CpAvg /= MW;
  }
  // hRef only seeds the inversions' first estimates (h0 stays 0): taking the
  // species' own enthalpy at TRef keeps that estimate near the answer even
  // for a large negative enthalpy of formation.
  hRef = IntCpdt(TRef);
  TLow = r.TMin[0];
  // The plot range ends with the last range the record holds (a record with
  // fewer than three ranges leaves the unused upper ends at 0).
  THigh = r.TMax[r.NRanges - 1];
  DipoleV = -999;
  DELTAH_Fusion = -999;
  sigma = -999;
  ek = -999;
}

// Molar cp, enthalpy and entropy in one pass. Outside the data it warns and extrapolates with the
// nearest range. H and S are written out for the exponents -2 to 4 and do not read N, so they
// agree with cp only for records with those exponents.
void NASAGAS::Compute(double T, double& cp, double& H, double& S) {
  const NASARec& r = theNASARec;
  // A temperature on a boundary belongs to the upper range. Unused upper ends are 0, so a
  // one-range record at 1200 K with TMax 1000 first gives 3, and the next line brings it back to
  // 1.
  int j = T < r.TMax[0] ? 1 : (T < r.TMax[1] ? 2 : 3);
  if (j > r.NRanges) j = r.NRanges;
  if (T < r.TMin[0] || (T > r.TMax[j - 1] && !Checking)) {
    char lo[32], hi[32];
    std::snprintf(lo, sizeof lo, "%4.0f", r.TMin[0]);
    std::snprintf(hi, sizeof hi, "%4.0f", r.TMax[r.NRanges - 1]);
    AddPropertyWarning("The data for " + r.Name + " are valid for temperatures between " + lo +
                       " and " + hi + " K");
  }
  // The strides differ: the exponents take eight places per range, of which seven are used, and
  // the coefficients take seven.
  const double* n = &r.N[8 * (j - 1)];
  const double* a = &r.A[7 * (j - 1)];
  const double b1 = r.B[2 * (j - 1)], b2 = r.B[2 * (j - 1) + 1];
  const double Ru = kNasaGasConstant;
  double sum = 0;
  for (int i = 0; i < 7; ++i) sum += a[i] * std::pow(T, n[i]);
  cp = Ru * sum;
  const double lnT = std::log(T);
  // The b1/T term times T is the constant that fixes the level of the enthalpy, as b2 does for the
  // entropy.
  H = Ru * T *
      (-a[0] / (T * T) + a[1] * lnT / T + a[2] + a[3] * T / 2 + a[4] * T * T / 3 +
       a[5] * T * T * T / 4 + a[6] * T * T * T * T / 5 + b1 / T);
  S = Ru * (-a[0] / (T * T) / 2 - a[1] / T + a[2] * lnT + a[3] * T + a[4] * T * T / 2 +
            a[5] * T * T * T / 3 + a[6] * T * T * T * T / 4 + b2);
}

// No h0 is added, since b1 already sets the level.
double NASAGAS::IntCpdt(double T) {
  double cp, H, S;
  Compute(T, cp, H, S);
  return MassBasis() ? H / MW : H;
}

double NASAGAS::IntCpDTdt(double T) {
  double cp, H, S;
  Compute(T, cp, H, S);
  return MassBasis() ? S / MW : S;
}

// The phase is a text, passed through the numeric result as the value InternString gives for it.
double NASAGAS::Phase(const PropInfoItems&) { return InternString("ideal gas (NASA)"); }

}  // namespace zor
