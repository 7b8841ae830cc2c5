/*
 * Builds a one-member ZIP archive in memory and reads the first member back out of one. Writing
 * packs the data and lays down the local header, the data, the directory entry and the end record
 * in that order, since the later records hold offsets and sizes of the earlier ones. Reading goes
 * the other way, from the end record to the directory entry and from there to the local header and
 * data. Failures come back as false with a reason, not as exceptions of its own.
 */
#include "documents/zip.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>

#include "core/binio.h"

namespace zor {

namespace {

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;

uint32_t Crc(const std::vector<uint8_t>& d) {
  uLong c = crc32(0L, Z_NULL, 0);
  size_t off = 0;
  while (off < d.size()) {
    // zlib takes the length as a 32-bit uInt, so longer input is fed in pieces of at most 1 GiB,
    // carrying the running value along.
    const uInt chunk = static_cast<uInt>(std::min<size_t>(d.size() - off, 1u << 30));
    c = crc32(c, d.data() + off, chunk);
    off += chunk;
  }
  return static_cast<uint32_t>(c);
}

bool Deflate(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  z_stream s{};
  // Negative window bits give a raw deflate stream without zlib's header and trailer, which is the
  // form ZIP members hold; Inflate must use the same -15.
  if (deflateInit2(&s, 3, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // With room for the worst case, a single Z_FINISH call can complete the stream, so no output
  // loop is needed.
  out.resize(deflateBound(&s, static_cast<uLong>(in.size())) + 16);
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return rc == Z_STREAM_END;
}

bool Inflate(const uint8_t* in, size_t n, size_t expected, std::vector<uint8_t>& out) {
  z_stream s{};
  if (inflateInit2(&s, -15) != Z_OK) return false;
  out.assign(expected, 0);
  s.next_in = const_cast<Bytef*>(in);
  s.avail_in = static_cast<uInt>(n);
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(expected);
  int rc = inflate(&s, Z_FINISH);
  // The buffer holds exactly the expected size: a longer stream runs out of room before
  // Z_STREAM_END, and a shorter one ends with a smaller total_out.
  const bool ok = rc == Z_STREAM_END && s.total_out == expected;
  inflateEnd(&s);
  return ok;
}

void DosTime(uint16_t& time, uint16_t& date) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // Seconds are halved to fit five bits: 13:45:30 becomes 13<<11 | 45<<5 | 15 = 28079.
  time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  // tm_year counts from 1900 and the DOS year from 1980, so 2024 gives 124 - 80 = 44; earlier
  // years are held at 1980 to keep the field from going negative.
  date = static_cast<uint16_t>(((std::max(t.tm_year, 80) - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
}

uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool SafeMemberName(const std::string& name, std::string& reason) {
  if (name.empty() || name.size() > 255) return (reason = "an archive member without a usable name"), false;
  if (name[0] == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
    return (reason = "an archive member name that is a path outside the archive"), false;
  for (unsigned char c : name)
    if (c < 32 || c == 127) return (reason = "an archive member name with control characters"), false;
  size_t s = 0;
  // Running one step past the end closes the last component too, so "a/.." is refused while
  // "a/..b" passes.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      if (name.compare(s, i - s, "..") == 0 && i - s == 2)
        return (reason = "an archive member name that climbs out of its folder"), false;
      s = i + 1;
    }
  }
  if (name.back() == '/') return (reason = "an archive whose first member is a folder"), false;
  return true;
}

}  // namespace

bool LooksLikeZip(const uint8_t* p, size_t n) { return n >= 4 && U32At(p) == kLocalSig; }

std::vector<uint8_t> MakeZipArchive(const std::string& memberName, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> packed;
  uint16_t method = 8;
  // Data that deflate cannot shrink is stored as it is; empty data also ends up here, since no
  // packed size is below zero.
  if (!Deflate(data, packed) || packed.size() >= data.size()) {
    packed = data;
    method = 0;
  }
  const uint32_t crc = Crc(data);
  uint16_t t = 0, dt = 0;
  DosTime(t, dt);
  ByteWriter w;
  w.U32(kLocalSig);
  w.U16(20);
  w.U16(0);
  w.U16(method);
  w.U16(t);
  w.U16(dt);
  w.U32(crc);
  w.U32(static_cast<uint32_t>(packed.size()));
  w.U32(static_cast<uint32_t>(data.size()));
  w.U16(static_cast<uint16_t>(memberName.size()));
  w.U16(0);
  w.Bytes(memberName);
  w.Bytes(packed.data(), packed.size());
  // Equals 30 + name length + packed size: a 5-byte name with 100 packed bytes puts the directory
  // at 135.
  const uint32_t cdStart = static_cast<uint32_t>(w.size());
  w.U32(kCentralSig);
  w.U16(20);  // made by
  w.U16(20);  // needed
  w.U16(0);
  w.U16(method);
  w.U16(t);
  w.U16(dt);
  w.U32(crc);
  w.U32(static_cast<uint32_t>(packed.size()));
  w.U32(static_cast<uint32_t>(data.size()));
  w.U16(static_cast<uint16_t>(memberName.size()));
  w.U16(0);
  w.U16(0);
  w.U16(0);
  w.U16(0);
  w.U32(0x81A40000u);  // regular file, rw-r--r--
  w.U32(0);            // local header offset
  w.Bytes(memberName);
  const uint32_t cdSize = static_cast<uint32_t>(w.size()) - cdStart;
  w.U32(kEndSig);
  w.U16(0);
  w.U16(0);
  w.U16(1);
  w.U16(1);
  w.U32(cdSize);
  w.U32(cdStart);
  w.U16(0);
  return std::move(w.data());
}

bool ReadFirstZipMember(const uint8_t* p, size_t n, std::string& memberName, std::vector<uint8_t>& data,
                        std::string& reason, size_t maxSize) {
  auto fail = [&](const char* why) {
    reason = why;
    return false;
  };
  if (n < 22) return fail("the archive is too short");
  // End of central directory: searched backwards over the comment's reach.
  size_t eocd = std::string::npos;
  // The end record is 22 bytes and its comment at most 65535, so it cannot start earlier than
  // this.
  const size_t lowest = n > 22 + 65535 ? n - 22 - 65535 : 0;
  // The test comes before the decrement, so the body sees n - 22 down to lowest, both included.
  for (size_t i = n - 22 + 1; i-- > lowest;) {
    if (U32At(p + i) == kEndSig) {
      eocd = i;
      break;
    }
  }
  if (eocd == std::string::npos) return fail("the archive has no directory");
  const uint16_t entries = U16At(p + eocd + 10);
  const uint32_t cdSize = U32At(p + eocd + 12), cdOff = U32At(p + eocd + 16);
  if (entries == 0) return fail("the archive is empty");
  // The sum is taken in 64 bits so that it cannot wrap, and the minimum of 46 covers the fixed
  // fields read below.
  if (static_cast<uint64_t>(cdOff) + cdSize > eocd || cdSize < 46) return fail("the archive directory is damaged");
  const uint8_t* c = p + cdOff;
  if (U32At(c) != kCentralSig) return fail("the archive directory is damaged");
  const uint16_t flags = U16At(c + 8), method = U16At(c + 10);
  // Sizes and CRC come from the directory, because a local header may leave them zero when they
  // follow the data.
  const uint32_t crc = U32At(c + 16), csize = U32At(c + 20), usize = U32At(c + 24);
  const uint16_t nameLen = U16At(c + 28);
  const uint32_t localOff = U32At(c + 42);
  if (46u + nameLen > cdSize) return fail("the archive directory is damaged");
  memberName.assign(reinterpret_cast<const char*>(c + 46), nameLen);
  if (!SafeMemberName(memberName, reason)) return false;
  if (flags & 1) return fail("the archive member is encrypted");
  if (method != 0 && method != 8) return fail("the archive member is packed by an unknown method");
  if (csize == 0xFFFFFFFFu || usize == 0xFFFFFFFFu) return fail("the archive member is too large");
  if (usize > maxSize) return fail("the archive member is too large");
  if (static_cast<uint64_t>(localOff) + 30 > cdOff) return fail("the archive member header is damaged");
  const uint8_t* l = p + localOff;
  if (U32At(l) != kLocalSig) return fail("the archive member header is damaged");
  const uint16_t lName = U16At(l + 26), lExtra = U16At(l + 28);
  const uint64_t dataOff = static_cast<uint64_t>(localOff) + 30 + lName + lExtra;
  if (lName != nameLen || std::string(reinterpret_cast<const char*>(l + 30), std::min<size_t>(lName, n - localOff - 30)) != memberName)
    return fail("the archive member names do not agree");
  // The local name and extra lengths are already in dataOff, so this one test bounds everything
  // read from the member.
  if (dataOff + csize > cdOff) return fail("the archive member is truncated");
  if (method == 0) {
    if (csize != usize) return fail("the archive member sizes do not agree");
    data.assign(p + dataOff, p + dataOff + csize);
  } else if (!Inflate(p + dataOff, csize, usize, data)) {
    return fail("the archive member cannot be unpacked");
  }
  // Checked for stored and deflated members alike; on failure data has already been overwritten.
  if (Crc(data) != crc) return fail("the archive member fails its check sum");
  return true;
}

std::string GetZippedDocumentName(const uint8_t* p, size_t n) {
  if (n <= 30) return {};
  std::string s;
  // The header's name length is not consulted, so the text may run on into the packed bytes.
  for (size_t i = 30; i < n && p[i] != 0 && s.size() < 1024; ++i) s += static_cast<char>(p[i]);
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  size_t z = s.find(".ZOR");
  if (z == std::string::npos) return s;
  // Cutting before the search for a slash keeps one in the bytes after the name from counting:
  // "DOCS/A.ZOR" followed by packed data gives "A.ZOR".
  s.resize(z + 4);
  size_t slash = s.find_last_of('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

}  // namespace zor
