#include "core/binio.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "core/values.h"

namespace zor {

namespace {

// Stored forms of the markers (sign/exponent in bytes 8..9, little-endian).
constexpr std::array<uint8_t, 10> kExtOpenUpper = {0x4E, 0x70, 0x44, 0x98, 0xE9,
                                                   0x68, 0xC8, 0xA7, 0xE3, 0x73};  // 1E+3999
constexpr std::array<uint8_t, 10> kExtOpenLower = {0x4E, 0x70, 0x44, 0x98, 0xE9,
                                                   0x68, 0xC8, 0xA7, 0xE3, 0xF3};  // -1E+3999
constexpr std::array<uint8_t, 10> kExtNotSet = {0x72, 0x50, 0x17, 0x77, 0x18,
                                                0x75, 0x9D, 0xA7, 0xE3, 0x73};  // 9.99E+3998
constexpr std::array<uint8_t, 10> kExtUndefined = {0xC7, 0x79, 0x07, 0xEA, 0xE3,
                                                   0x1B, 0x3C, 0xA4, 0x12, 0xB3};  // -9.99999E-997

constexpr int kExtBias = 16383;
constexpr double kLog10Of2 = 0.30102999566398119521;

// log10 of |value| of a finite extended with exponent field e and mantissa m.
double ExtLog10(int e, uint64_t m) {
  double frac = static_cast<double>(m) / 9223372036854775808.0;  // in [1, 2) when normal
  return (e - kExtBias) * kLog10Of2 + std::log10(frac);
}

}  // namespace

std::array<uint8_t, 10> DoubleToExtended(double v) {
  std::array<uint8_t, 10> b{};
  if (std::isinf(v)) return v > 0 ? kExtOpenUpper : kExtOpenLower;
  if (v == kUndefined) return kExtUndefined;
  if (std::isfinite(v) && IsNotSet(v)) return kExtNotSet;
  // The double's fields carry over unchanged: its 52 fraction bits become the
  // top of the 64-bit mantissa under the explicit integer bit, its exponent is
  // rebiased. A subnormal double is normalised (every one is a normal
  // extended).
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  const int e = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t f = bits & ((uint64_t{1} << 52) - 1);
  uint16_t se = (bits >> 63) ? 0x8000 : 0;
  uint64_t m = 0;
  if (e == 0x7FF) {  // NaN (infinities were taken above)
    se = 0x7FFF;
    m = 0xC000000000000000ULL;
  } else if (e != 0) {
    m = (uint64_t{1} << 63) | (f << 11);
    se |= static_cast<uint16_t>(e - 1023 + kExtBias);
  } else if (f != 0) {
    const int top = 63 - std::countl_zero(f);  // f * 2^-1074, its top bit at 2^(top-1074)
    m = f << (63 - top);
    se |= static_cast<uint16_t>(top - 1074 + kExtBias);
  }
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(m >> (8 * i));
  b[8] = static_cast<uint8_t>(se & 0xFF);
  b[9] = static_cast<uint8_t>(se >> 8);
  return b;
}

double ExtendedToDouble(const uint8_t* b) {
  uint64_t m = 0;
  for (int i = 0; i < 8; ++i) m |= static_cast<uint64_t>(b[i]) << (8 * i);
  uint16_t se = static_cast<uint16_t>(b[8] | (b[9] << 8));
  bool neg = (se & 0x8000) != 0;
  int e = se & 0x7FFF;
  if (e == 0x7FFF) {
    if ((m << 1) == 0) return neg ? kOpenLower : kOpenUpper;
    return std::numeric_limits<double>::quiet_NaN();
  }
  if (m == 0) return neg ? -0.0 : 0.0;
  int unbiased = e == 0 ? 1 - kExtBias : e - kExtBias;
  // A normalised mantissa whose value is a normal double: its top 53 bits,
  // rounded to nearest (ties to even) on the 11 dropped, under the rebiased
  // exponent. A carry out of the mantissa moves into the exponent, up to
  // infinity past the largest double, as the general conversion below does.
  if ((m >> 63) != 0 && unbiased >= -1022 && unbiased <= 1023) {
    uint64_t mant = m >> 11;
    const uint64_t dropped = m & 0x7FF;
    if (dropped > 0x400 || (dropped == 0x400 && (mant & 1) != 0)) ++mant;
    const uint64_t bits = (static_cast<uint64_t>(unbiased + 1022) << 52) + mant;
    return std::bit_cast<double>(neg ? bits | (uint64_t{1} << 63) : bits);
  }
  // Beyond the range of a double: the markers, or an overflow.
  if (unbiased > 1023) {
    double lg = ExtLog10(e, m);
    if (!neg && lg > 3998.99 && lg < 3998.9998) return kNotSet;  // 9.99E+3998
    return neg ? kOpenLower : kOpenUpper;
  }
  if (unbiased < -1080) {
    if (e != 0) {
      double lg = ExtLog10(e, m);
      if (neg && std::fabs(lg - (-996.00000043)) < 1e-5) return kUndefined;  // -9.99999E-997
    }
    return neg ? -0.0 : 0.0;
  }
  // Subnormal results and unnormalised mantissas.
  double r = std::ldexp(static_cast<double>(m), unbiased - 63);
  return neg ? -r : r;
}

bool IsExtendedNumber(const uint8_t* b) {
  const int e = (b[8] | (b[9] << 8)) & 0x7FFF;
  const bool integerBit = (b[7] & 0x80) != 0;
  if (e == 0) return true;  // zeros and denormals (pseudo-denormals included)
  if (!integerBit) return false;  // unnormals, pseudo-infinities, pseudo-NaNs
  if (e < 0x7FFF) return true;
  // Exponent all ones: the infinity alone (fraction 0); the rest are NaNs.
  uint64_t m = 0;
  for (int i = 0; i < 8; ++i) m |= static_cast<uint64_t>(b[i]) << (8 * i);
  return (m << 1) == 0;
}

std::array<uint8_t, 6> DoubleToReal48(double v) {
  std::array<uint8_t, 6> b{};
  if (std::isnan(v) || v == 0.0) return b;
  bool neg = v < 0;
  double a = std::fabs(v);
  int exp2 = 0;
  double fr = std::frexp(a, &exp2);  // a = fr * 2^exp2; stored as 1.f * 2^(E-129)
  int E = exp2 - 1 + 129;
  uint64_t frac = 0;
  if (std::isfinite(a)) {
    // 39 fraction bits, rounded to nearest.
    double scaled = (fr * 2.0 - 1.0) * 549755813888.0;  // 2^39
    frac = static_cast<uint64_t>(std::llround(scaled));
    if (frac >= (1ULL << 39)) {
      frac = 0;
      ++E;
    }
  }
  if (E < 1) return b;  // too small
  if (E > 255 || !std::isfinite(a)) {
    E = 255;
    frac = (1ULL << 39) - 1;
  }
  b[0] = static_cast<uint8_t>(E);
  for (int i = 0; i < 5; ++i) b[1 + i] = static_cast<uint8_t>(frac >> (8 * i));
  if (neg) b[5] |= 0x80;
  return b;
}

double Real48ToDouble(const uint8_t* b) {
  if (b[0] == 0) return 0.0;
  uint64_t frac = 0;
  for (int i = 0; i < 5; ++i) frac |= static_cast<uint64_t>(b[1 + i]) << (8 * i);
  bool neg = (frac & (1ULL << 39)) != 0;
  frac &= (1ULL << 39) - 1;
  double r = std::ldexp(1.0 + static_cast<double>(frac) / 549755813888.0, b[0] - 129);
  return neg ? -r : r;
}

// ---------------------------------------------------------------------------
// Code page 1252.

namespace {
// Unicode code points of bytes 0x80..0x9F; the five unassigned bytes map to
// the C1 control of the same number.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Cp1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0xA0) AppendUtf8(out, kCp1252High[c - 0x80]);
    else AppendUtf8(out, c);
  }
  return out;
}

namespace {

// The innermost open record of this thread (nullptr: none).
thread_local Cp1252Losses* t_losses = nullptr;

std::string ToCp1252(std::string_view s, Cp1252Losses* losses) {
  std::string out;
  out.reserve(s.size());
  // A byte sequence that is no letter is noted as the replacement character.
  auto lose = [&](std::string_view letter) {
    out.push_back('?');
    if (losses != nullptr) losses->Add(letter);
  };
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0;
    int len = 1;
    if (c < 0x80) cp = c;
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { lose(kReplacement); ++i; continue; }
    if (i + len > s.size()) { lose(kReplacement); break; }
    bool bad = false;
    for (int k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) { bad = true; break; }
      cp = (cp << 6) | (d & 0x3F);
    }
    if (bad) { lose(kReplacement); ++i; continue; }
    const std::string_view letter = s.substr(i, static_cast<size_t>(len));
    i += len;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    const uint16_t* high = std::find(std::begin(kCp1252High), std::end(kCp1252High), cp);
    if (high != std::end(kCp1252High)) out.push_back(static_cast<char>(0x80 + (high - kCp1252High)));
    else lose(letter);
  }
  return out;
}

}  // namespace

Cp1252Losses::Cp1252Losses() : outer_(t_losses) { t_losses = this; }

Cp1252Losses::~Cp1252Losses() { t_losses = outer_; }

void Cp1252Losses::Add(std::string_view letter) {
  for (size_t at = 0; at < letters_.size();) {
    const size_t end = std::min(letters_.find(' ', at), letters_.size());
    if (std::string_view(letters_).substr(at, end - at) == letter) return;
    at = end + 1;
  }
  if (!letters_.empty()) letters_ += ' ';
  letters_ += letter;
}

std::string Utf8ToCp1252(std::string_view s) { return ToCp1252(s, t_losses); }

std::string Utf8ToCp1252Trial(std::string_view s) { return ToCp1252(s, nullptr); }

uint32_t Utf8LetterCodePoint(std::string_view letter) {
  if (letter.empty()) return 0;
  const unsigned char b = static_cast<unsigned char>(letter[0]);
  if (b < 0x80) return b;
  const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  uint32_t v = b & (len == 4 ? 0x07 : len == 3 ? 0x0F : 0x1F);
  for (size_t k = 1; k < len && k < letter.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(letter[k]) & 0x3F);
  return v;
}

void AppendRtfUnicodeEscape(std::string& out, uint32_t codePoint) {
  auto unit = [&](uint32_t u) {
    out += "\\u" + std::to_string(u > 0x7FFF ? static_cast<int>(u) - 65536 : static_cast<int>(u)) + "?";
  };
  if (codePoint > 0xFFFF) {
    codePoint -= 0x10000;
    unit(0xD800 + (codePoint >> 10));
    unit(0xDC00 + (codePoint & 0x3FF));
  } else {
    unit(codePoint);
  }
}

std::string CharactersOutsideCp1252(std::string_view s) {
  Cp1252Losses losses;
  ToCp1252(s, &losses);
  return losses.Letters();
}

// ---------------------------------------------------------------------------
// Writer.

void ByteWriter::U16(uint16_t v) {
  buf_.push_back(static_cast<uint8_t>(v));
  buf_.push_back(static_cast<uint8_t>(v >> 8));
  Mark();
}

void ByteWriter::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) buf_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  Mark();
}

void ByteWriter::F64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) buf_.push_back(static_cast<uint8_t>(u >> (8 * i)));
  Mark();
}

void ByteWriter::Extended(double v) {
  const auto b = DoubleToExtended(v);
  const size_t at = buf_.size();
  buf_.resize(at + b.size());
  std::memcpy(buf_.data() + at, b.data(), b.size());
  Mark();
}

void ByteWriter::Reserve(size_t n) {
  if (buf_.capacity() - buf_.size() >= n) return;
  buf_.reserve(std::max(buf_.size() + n, 2 * buf_.capacity()));
}

void ByteWriter::Real48(double v) {
  auto b = DoubleToReal48(v);
  buf_.insert(buf_.end(), b.begin(), b.end());
  Mark();
}

void ByteWriter::ShortString(std::string_view utf8, int maxLen) {
  std::string s = Utf8ToCp1252(utf8);
  maxLen = std::clamp(maxLen, 0, 255);
  if (static_cast<int>(s.size()) > maxLen) s.resize(maxLen);
  // One item: its length byte and text are never taken apart.
  std::vector<size_t>* ends = std::exchange(ends_, nullptr);
  U8(static_cast<uint8_t>(s.size()));
  Bytes(s.data(), s.size());
  Zeros(maxLen - s.size());
  ends_ = ends;
  Mark();
}

void ByteWriter::Bytes(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  buf_.insert(buf_.end(), b, b + n);
  Mark();
}

// ---------------------------------------------------------------------------
// Reader.

const uint8_t* ByteReader::Take(size_t n) {
  if (!ok_ || n > n_ - pos_) {
    ok_ = false;
    return nullptr;
  }
  const uint8_t* p = p_ + pos_;
  pos_ += n;
  return p;
}

uint8_t ByteReader::U8() {
  const uint8_t* p = Take(1);
  return p ? p[0] : 0;
}

uint16_t ByteReader::U16() {
  const uint8_t* p = Take(2);
  return p ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
}

uint32_t ByteReader::U32() {
  const uint8_t* p = Take(4);
  if (!p) return 0;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

double ByteReader::F64() {
  const uint8_t* p = Take(8);
  if (!p) return 0.0;
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

double ByteReader::Extended() {
  const uint8_t* p = Take(10);
  return p ? ExtendedToDouble(p) : 0.0;
}

double ByteReader::ExtendedNumberOrNaN() {
  const uint8_t* p = Take(10);
  if (p == nullptr) return 0.0;
  if (!IsExtendedNumber(p)) return std::numeric_limits<double>::quiet_NaN();
  const double v = ExtendedToDouble(p);
  // Only a stored infinity reads as infinite: a finite number beyond the
  // range of a double is no value either (a text file's 1E999 is refused
  // the same way).
  const bool storedInfinity = p[8] == 0xFF && (p[9] & 0x7F) == 0x7F;
  if (std::isinf(v) && !storedInfinity) return std::numeric_limits<double>::quiet_NaN();
  return v;
}

double ByteReader::Real48() {
  const uint8_t* p = Take(6);
  return p ? Real48ToDouble(p) : 0.0;
}

std::string ByteReader::ShortString(int maxLen) {
  maxLen = std::clamp(maxLen, 0, 255);
  const uint8_t* p = Take(1 + static_cast<size_t>(maxLen));
  if (!p) return {};
  if (p[0] > maxLen) {
    ok_ = false;
    return {};
  }
  return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(p + 1), p[0]));
}

bool ByteReader::Bytes(void* out, size_t n) {
  const uint8_t* p = Take(n);
  if (!p) return false;
  if (n) std::memcpy(out, p, n);
  return true;
}

std::string ByteReader::Text(size_t n) {
  const uint8_t* p = Take(n);
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p), n);
}

void ByteReader::Skip(size_t n) { Take(n); }

int IOResultFromErrno(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE: case ENFILE: return 4;
    case EACCES: case EPERM: case EROFS: return 5;
    case ENOSPC: case EDQUOT: return 101;
    case EINVAL: case ENAMETOOLONG: return 123;
    default: return 101;
  }
}

}  // namespace zor

namespace zor {
bool IsValidUtf8(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

bool IsValidUtf8NoOverlongPairs(std::string_view s) {
  // In well-formed text C0 and C1 can only stand as lead bytes.
  return IsValidUtf8(s) && s.find_first_of("\xC0\xC1") == std::string_view::npos;
}
}  // namespace zor
