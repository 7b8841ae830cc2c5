// Little-endian binary reading and writing for the packed file formats:
// integers, 8-byte doubles, 10-byte extended reals, 6-byte reals, short strings
// (a length byte followed by a fixed number of character bytes).
//
// Readers are bounds-checked: a read past the end (or a malformed item) sets a
// sticky failure, returns 0 / an empty value, and every later read fails too,
// so a caller can read a whole record and test ok() once.
//
// Extended values map the engine's markers to and from their stored forms:
// open limits (+-infinity) <-> +-1E+3999, not set (kNotSet) <-> 9.99E+3998,
// not defined (kUndefined) <-> -9.99999E-997. Other stored values beyond the
// range of a double become +-infinity (or 0 below it).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// 10-byte extended real <-> double.
std::array<uint8_t, 10> DoubleToExtended(double v);
double ExtendedToDouble(const uint8_t* b);
// Whether 10 stored bytes hold a number of the format: false for NaNs of
// either sign and any payload, and for the patterns the format leaves
// undefined (pseudo-NaNs, pseudo-infinities, unnormals and pseudo-zeros:
// an exponent above 0 with the integer bit clear).
bool IsExtendedNumber(const uint8_t* b);
// 6-byte real <-> double. Values too large for the format are stored as the
// largest magnitude; values too small as 0.
std::array<uint8_t, 6> DoubleToReal48(double v);
double Real48ToDouble(const uint8_t* b);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, uint32_t cp);
// Windows code page 1252 <-> UTF-8 (the text of stored short strings).
std::string Cp1252ToUtf8(std::string_view s);
// Characters outside the code page become '?', and are noted in the
// innermost Cp1252Losses open on this thread.
std::string Utf8ToCp1252(std::string_view s);
// Utf8ToCp1252 noting nothing: for a writer that tries a letter and keeps
// it another way when the code page lacks it.
std::string Utf8ToCp1252Trial(std::string_view s);
// The code point of one UTF-8 letter: its lead byte's bits, then those of
// the continuation bytes it has (an ASCII byte is its own code point).
uint32_t Utf8LetterCodePoint(std::string_view letter);
// Appends rich text's escape of a code point: \uN (N signed 16-bit; a
// surrogate pair beyond the 16-bit plane), each with "?" for readers that
// cannot show it.
void AppendRtfUnicodeEscape(std::string& out, uint32_t codePoint);
// The letters of UTF-8 text that code page 1252 lacks (those Utf8ToCp1252
// writes as '?'), each once, in order, separated by blanks; "" when none.
std::string CharactersOutsideCp1252(std::string_view s);

// While open, notes every letter Utf8ToCp1252 (and so every short string of
// a ByteWriter) writes as '?' on this thread: a writer of an 8-bit form opens
// one around its encoding and learns what the file cannot hold, whichever
// field the letter was in. Records nest; the innermost one takes the letters.
class Cp1252Losses {
 public:
  Cp1252Losses();
  ~Cp1252Losses();
  Cp1252Losses(const Cp1252Losses&) = delete;
  Cp1252Losses& operator=(const Cp1252Losses&) = delete;
  // The letters noted, each once, in order, separated by blanks; "" when none.
  const std::string& Letters() const { return letters_; }
  void Add(std::string_view letter);
  void Clear() { letters_.clear(); }

 private:
  Cp1252Losses* outer_;
  std::string letters_;
};

class ByteWriter {
 public:
  void U8(uint8_t v) {
    buf_.push_back(v);
    Mark();
  }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U16(uint16_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U32(uint32_t v);
  void F64(double v);
  void Extended(double v);
  void Real48(double v);
  // string[maxLen]: length byte then maxLen bytes (zero padded). The UTF-8 text
  // is converted to code page 1252 and cut to maxLen bytes.
  void ShortString(std::string_view utf8, int maxLen);
  void Bytes(const void* p, size_t n);
  void Bytes(std::string_view s) { Bytes(s.data(), s.size()); }
  void Zeros(size_t n) {
    buf_.insert(buf_.end(), n, 0);
    Mark();
  }
  // Room for n more bytes, so that a large section is written without
  // copying the buffer as it grows (the capacity still at least doubles).
  void Reserve(size_t n);

  size_t size() const { return buf_.size(); }
  const std::vector<uint8_t>& data() const { return buf_; }
  std::vector<uint8_t>& data() { return buf_; }

  // From now on, the end offset of every item written (a number, a string, a
  // run of bytes) is appended to ends: the field boundaries of a record, for
  // comparing or combining records field by field. nullptr stops it.
  void MarkItemEnds(std::vector<size_t>* ends) { ends_ = ends; }

 private:
  void Mark() {
    if (ends_ != nullptr) ends_->push_back(buf_.size());
  }

  std::vector<uint8_t> buf_;
  std::vector<size_t>* ends_ = nullptr;
};

class ByteReader {
 public:
  ByteReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : p_(v.data()), n_(v.size()) {}

  bool ok() const { return ok_; }
  bool AtEnd() const { return pos_ >= n_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return ok_ ? n_ - pos_ : 0; }
  // Marks the reader failed (a malformed item found by the caller).
  void Fail() { ok_ = false; }

  uint8_t U8();
  bool Bool() { return U8() != 0; }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint16_t U16();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint32_t U32();
  double F64();
  double Extended();
  // Extended(), NaN for stored bytes that hold no number (IsExtendedNumber).
  double ExtendedNumberOrNaN();
  double Real48();
  // string[maxLen]; a length byte above maxLen fails the reader. The text is
  // converted from code page 1252 to UTF-8.
  std::string ShortString(int maxLen);
  // Copies n bytes; fails (copying nothing) when fewer remain.
  bool Bytes(void* out, size_t n);
  std::string Text(size_t n);
  void Skip(size_t n);

 private:
  const uint8_t* Take(size_t n);
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Turns a system error number into the I/O result code that ReportIOError
// understands (2 file not found, 3 path not found, 5 access denied, 100 read
// past the end, 101 disk full or write failure, ...).
int IOResultFromErrno(int err);
// I/O result codes used by the file readers.
inline constexpr int kIOReadPastEnd = 100;
inline constexpr int kIOWriteFailed = 101;
inline constexpr int kIOBadFormat = 106;

}  // namespace zor

namespace zor {
// True when the bytes are well-formed UTF-8 (text files are UTF-8 inside;
// anything else is taken as code page 1252).
bool IsValidUtf8(std::string_view s);
// IsValidUtf8, also refusing the lead bytes C0 and C1 (two-byte forms that
// could only spell an ASCII character).
bool IsValidUtf8NoOverlongPairs(std::string_view s);
}  // namespace zor
