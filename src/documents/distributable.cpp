/*
 * Builds, recognizes and runs programs that carry their own documents. BuildDistributableProgram
 * appends units, constants, a picture and documents to a copy of the program file, then a
 * fixed-size settings record holding their offsets and an end marker. At run time
 * RecognizeDistributableProgram works back from that marker, EnterDistributableMode publishes the
 * result in the shared Distributable() state, and OpenDistributableDocument reads one document out
 * of the file. The same record also serves in a separate settings file, with its offsets set to
 * zero. Encoder and decoder share one set of positions, so a change to one needs the same change
 * in the other.
 */
#include "documents/distributable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "documents/constants_file.h"
#include "documents/doc_io.h"
#include "units/unitlib.h"

namespace zor {

namespace {

// A wide field is 512 bytes, or 256 UTF-16 units. Text is held to 254 units, so a field that was
// filled here ends in at least two zero units.
constexpr std::size_t kWideFieldBytes = 512;
constexpr std::size_t kWideFieldUnits = 256;
constexpr std::size_t kMaxWideChars = 254;

// base is a position in the settings record. The byte for a slot lies at base + slot number,
// counted from 1, so the first flag of slot 1 is at 155057 + 1 = 155058.
struct FlagInfo {
  std::size_t base;
  const char* caption;
  bool byDefault;
};
// In the order of DistributableFlag.
constexpr FlagInfo kFlags[kDistributableFlagCount] = {
    {155057, "Equations Window visible", true},
    {155157, "Equations Window read-only", true},
    {155257, "Formatted Equations Window visible", true},
    {155357, "Diagram Window foremost at startup", true},
    {155457, "Maximize windows", false},
    {155557, "Allow access to Calculate menu", true},
    {155657, "Allow access to Table menu", true},
    {155757, "Allow access to Plot menu", true},
    {155857, "Allow access to Lookup tables", true},
    {155957, "Adjust Diagram Windows to Fit Screen", false},
    {156057, "Allow access to Report window", true},
    {156157, "Allow access to Solution and Residuals windows", true},
    {156257, "Allow access to Arrays and Integral tables", true},
};

// The integers are stored low byte first, one byte at a time, so the file does not depend on the
// byte order of the machine.
void PutI16(uint8_t* p, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u & 0xFF);
  p[1] = static_cast<uint8_t>(u >> 8);
}
void PutI32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}
int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// UTF-8 -> UTF-16 code units; malformed bytes become U+FFFD.
std::vector<uint16_t> ToUtf16(const std::string& s) {
  std::vector<uint16_t> out;
  std::size_t i = 0;
  while (i < s.size()) {
    // The first byte tells the length of the sequence: 0xxxxxxx is one byte, 110xxxxx two,
    // 1110xxxx three, 11110xxx four. Another value keeps length 1 and comes out as U+FFFD.
    const auto c = static_cast<uint8_t>(s[i]);
    uint32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      if (i + len > s.size()) {
        len = 1;
      } else {
        // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three
        // and 0x07 for four. Each further byte adds six bits.
        uint32_t v = c & (0x7F >> len);
        bool good = true;
        for (std::size_t k = 1; k < len; ++k) {
          const auto b = static_cast<uint8_t>(s[i + k]);
          if ((b & 0xC0) != 0x80) good = false;
          v = (v << 6) | (b & 0x3F);
        }
        if (good && v <= 0x10FFFF) {
          cp = v;
        } else {
          // Steps over the first byte alone, so that decoding resumes at the next byte and good
          // text behind a broken sequence is kept.
          len = 1;
        }
      }
    }
    i += len;
    if (cp >= 0x10000) {
      // Splits the code point into two units of ten bits each. U+1F600 leaves 0xF600, which gives
      // 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<uint16_t>(cp));
    }
  }
  return out;
}


// A zero-terminated code page 1252 text of at most size - 1 bytes... of which
// limit characters are kept.
void PutAnsi(uint8_t* p, std::size_t size, const std::string& utf8, std::size_t limit) {
  std::string a = Utf8ToCp1252(utf8);
  if (a.size() > limit) a.resize(limit);
  if (a.size() >= size) a.resize(size - 1);
  // Writes no terminating zero. The destination must already be zeroed, as the record in
  // EncodeDistributableSettings is, and the cut to size - 1 keeps the last byte free for it.
  std::memcpy(p, a.data(), a.size());
}
// Stops at the first zero or at the end of the field, so a field without a terminator is not read
// past its size.
std::string GetAnsi(const uint8_t* p, std::size_t size) {
  std::size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(p), n));
}

std::string UpperExt(const std::string& path) { return UpperCase(FileExtension(path)); }

// Every offset of the record, for the end of a document.
std::vector<int64_t> AppendedOffsets(const DistributableSettings& s) {
  // Zeros for absent blocks may stay in the list, since the caller takes only offsets greater than
  // a document's start.
  std::vector<int64_t> v{s.UnitsOffset, s.ConstantsOffset, s.PictureOffset, s.ReservedOffset};
  for (const auto& slot : s.Slots) v.push_back(slot.Offset);
  return v;
}

// size must not be negative. A range reaching past the end of the file gives false, as the stream
// fails on the short read.
bool ReadRange(const std::string& file, int64_t from, int64_t size, std::vector<uint8_t>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(from);
  out.assign(static_cast<std::size_t>(size), 0);
  if (size > 0) in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
  return static_cast<bool>(in);
}

}  // namespace

// This and the two look-ups below index the table directly, so flag must lie between 0 and
// kDistributableFlagCount - 1.
std::size_t DistributableFlagBase(int flag) { return kFlags[flag].base; }
const char* DistributableFlagCaption(int flag) { return kFlags[flag].caption; }
bool DistributableFlagDefault(int flag) { return kFlags[flag].byDefault; }

// A name made up of blanks counts as empty too.
bool DistributableSlot::Empty() const { return TrimLeft(FileName).empty(); }
bool DistributableSlot::Separator() const { return !FileName.empty() && FileName[0] == '-'; }

// Plain construction is not enough, because the flag defaults differ from one another and come
// from kFlags.
void ClearDistributableSlot(DistributableSlot& s) {
  s = DistributableSlot{};
  for (int f = 0; f < kDistributableFlagCount; ++f) s.Flags[static_cast<std::size_t>(f)] = kFlags[f].byDefault;
}

DistributableSettings DefaultDistributableSettings() {
  DistributableSettings s;
  for (auto& slot : s.Slots) ClearDistributableSlot(slot);
  s.MenuName = kDefaultDistributableMenuName;
  return s;
}

// field must have room for 512 bytes; the part after the text is zeroed, which ends the text for
// WideFieldToString.
void StringToWideField(const std::string& utf8, uint8_t* field) {
  std::memset(field, 0, kWideFieldBytes);
  // An empty text is stored as a single blank. The decoders trim the right end, so it comes back
  // empty; blanks at the end of a real text are lost in the same way.
  std::vector<uint16_t> u = ToUtf16(utf8.empty() ? std::string(" ") : utf8);
  if (u.size() > kMaxWideChars) {
    u.resize(kMaxWideChars);
    // Never leave half of a surrogate pair.
    if (u.back() >= 0xD800 && u.back() < 0xDC00) u.pop_back();
  }
  for (std::size_t i = 0; i < u.size(); ++i) {
    field[2 * i] = static_cast<uint8_t>(u[i] & 0xFF);
    field[2 * i + 1] = static_cast<uint8_t>(u[i] >> 8);
  }
}

// Ends at a zero unit or after 256 units. Half of a surrogate pair without its partner becomes
// U+FFFD, so the result holds no surrogates.
std::string WideFieldToString(const uint8_t* field) {
  std::string out;
  for (std::size_t i = 0; i < kWideFieldUnits; ++i) {
    uint32_t c = static_cast<uint32_t>(field[2 * i] | (field[2 * i + 1] << 8));
    if (c == 0) break;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < kWideFieldUnits) {
      const uint32_t lo = static_cast<uint32_t>(field[2 * i + 2] | (field[2 * i + 3] << 8));
      if (lo >= 0xDC00 && lo < 0xE000) {
        // Reverses the split in ToUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
        // 0x1F600. The index then moves past the second unit, which would otherwise be read as a
        // stray half.
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::vector<uint8_t> EncodeDistributableSettings(const DistributableSettings& s) {
  // Starting from zeros matters: PutAnsi relies on it for its terminator, and bytes that belong to
  // no field get a fixed value.
  std::vector<uint8_t> r(kDistributableRecordSize, 0);
  uint8_t* p = r.data();
  PutI16(p + 0, s.Version);
  p[2] = static_cast<uint8_t>(s.Startup);
  PutAnsi(p + 3, kStartupTextSize, s.StartupText, kMaxStartupMessage);
  PutI32(p + kDistOffProgramLength, s.ProgramLength);
  PutI32(p + kDistOffUnits, s.UnitsOffset);
  PutI32(p + kDistOffReserved, s.ReservedOffset);
  PutI16(p + kDistOffSlotCount, s.SlotCount);
  for (std::size_t i = 0; i < kDistributableSlots; ++i) {
    const DistributableSlot& slot = s.Slots[i];
    // Names, menu texts and help files are separate arrays with one 512-byte field per slot, so
    // slot i starts 512 * i bytes into its array.
    StringToWideField(slot.FileName, p + kDistOffFileNames + 512 * i);
    StringToWideField(slot.MenuText, p + kDistOffMenuTexts + 512 * i);
    PutI32(p + kDistOffDocOffsets + 4 * i, slot.Offset);
    StringToWideField(slot.HelpFile, p + kDistOffHelpFiles + 512 * i);
    for (int f = 0; f < kDistributableFlagCount; ++f) p[kFlags[f].base + i + 1] = slot.Flags[f] ? 1 : 0;
  }
  for (std::size_t k = 0; k < 3; ++k) StringToWideField(s.Splash[k], p + kDistOffSplash + 512 * k);
  PutI32(p + kDistOffConstants, s.ConstantsOffset);
  StringToWideField(s.MenuName, p + kDistOffMenuName);
  PutI32(p + kDistOffPicture, s.PictureOffset);
  p[kDistOffUS] = s.US ? 1 : 0;
  return r;
}

bool DecodeDistributableSettings(const uint8_t* p, std::size_t n, DistributableSettings& s, std::string& reason) {
  // This single length check covers the fixed positions read below.
  if (p == nullptr || n < kDistributableRecordSize) {
    reason = "the settings record is cut short";
    return false;
  }
  // Decoded into a local copy, so s keeps its former contents when the record is refused.
  DistributableSettings out;
  // The version is merely copied here. RecognizeDistributableProgram compares it and refuses a
  // program with another one.
  out.Version = GetI16(p);
  // A byte above 4 matches no start-up kind and is taken as kind 0.
  out.Startup = static_cast<StartupKind>(p[2] <= 4 ? p[2] : 0);
  out.StartupText = GetAnsi(p + 3, kStartupTextSize);
  out.ProgramLength = GetI32(p + kDistOffProgramLength);
  out.UnitsOffset = GetI32(p + kDistOffUnits);
  out.ReservedOffset = GetI32(p + kDistOffReserved);
  out.SlotCount = GetI16(p + kDistOffSlotCount);
  for (std::size_t i = 0; i < kDistributableSlots; ++i) {
    DistributableSlot& slot = out.Slots[i];
    // A stored blank is an empty text.
    slot.FileName = TrimRight(WideFieldToString(p + kDistOffFileNames + 512 * i));
    slot.MenuText = TrimRight(WideFieldToString(p + kDistOffMenuTexts + 512 * i));
    slot.Offset = GetI32(p + kDistOffDocOffsets + 4 * i);
    slot.HelpFile = TrimRight(WideFieldToString(p + kDistOffHelpFiles + 512 * i));
    for (int f = 0; f < kDistributableFlagCount; ++f) slot.Flags[f] = p[kFlags[f].base + i + 1] != 0;
  }
  for (std::size_t k = 0; k < 3; ++k) out.Splash[k] = TrimRight(WideFieldToString(p + kDistOffSplash + 512 * k));
  out.ConstantsOffset = GetI32(p + kDistOffConstants);
  out.MenuName = TrimRight(WideFieldToString(p + kDistOffMenuName));
  out.PictureOffset = GetI32(p + kDistOffPicture);
  out.US = p[kDistOffUS] != 0;
  s = std::move(out);
  return true;
}

// Turns a path into one relative to the program's parent folder by dropping the drive and the
// first folder: "C:\Prog\Help\x.chm" becomes "..\Help\x.chm". A file directly in the root,
// "/x.chm", becomes "..\x.chm", and a relative "Help/x.chm" becomes "..\Help\x.chm".
std::string HelpFileStoredForm(const std::string& path) {
  std::string t = path;
  std::replace(t.begin(), t.end(), '/', '\\');
  if (t.size() >= 2 && t[1] == ':') t = t.substr(2);
  if (!t.empty() && t[0] == '\\') {
    const std::size_t next = t.find('\\', 1);
    return next == std::string::npos ? "..\\" + t.substr(1) : ".." + t.substr(next);
  }
  if (t.find("..\\") == std::string::npos) t = "..\\" + t;
  return t;
}

std::string ResolveDistributableHelpFile(const std::string& stored, const std::string& programFolder) {
  // A path that does not begin with "..\" was not stored relative to the program, so just its
  // slashes are changed.
  if (stored.rfind("..\\", 0) != 0) return ToForwardSlashes(stored);
  std::string base = ToForwardSlashes(programFolder);
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // Below the root, a further folder cuts the base back to the first one.
  if (base.size() > 1 && base[0] == '/') {
    // With the program in "/opt/app/bin" the base becomes "/opt", so "..\Help\x.chm" resolves to
    // "/opt/Help/x.chm". This mirrors HelpFileStoredForm, which drops just the first folder.
    const std::size_t second = base.find('/', 1);
    if (second != std::string::npos) base = base.substr(0, second);
  }
  std::string rest = ToForwardSlashes(stored.substr(2));  // "/Help/x.chm"
  // The rest begins with its own slash, so adding the root in front would double it.
  if (base == "/") return rest;
  return base + rest;
}

// Returns 0 for a usable name, -1 when there is no name before the extension, and otherwise the
// number of the message to show. A name without an extension is accepted.
int CheckDistributableProgramName(const std::string& path) {
  const std::string name = FileNamePart(path);
  if (name.empty() || UpperCase(name) == ".EXE") return -1;
  const std::string ext = UpperExt(path);
  if (ext.empty() || ext == ".EXE") return 0;
  return kMsgDistributableExeExtension;
}

std::vector<uint8_t> EncodeMdiFile(const std::string& programName, const DistributableSettings& s) {
  // The layout is a length byte and the header text from 0, the program name as a wide field from
  // 256 and the settings record from 768.
  std::vector<uint8_t> out(kMdiFileSize, 0);
  const std::string header = kMdiHeader;
  out[0] = static_cast<uint8_t>(header.size());
  std::memcpy(out.data() + 1, header.data(), header.size());
  StringToWideField(programName, out.data() + 256);
  const std::vector<uint8_t> rec = EncodeDistributableSettings(MdiForm(s));
  std::memcpy(out.data() + 768, rec.data(), rec.size());
  return out;
}

namespace {

void WarnLettersLost(const std::string& path, const Cp1252Losses& losses) {
  if (!losses.Letters().empty())
    Warnings().AddWarning(FileNamePart(path) + " cannot store these characters, written as ?: " + losses.Letters());
}

}  // namespace

bool WriteMdiFile(const std::string& path, const std::string& programName, const DistributableSettings& s,
                  std::string& why) {
  // Created before the encoding, because the conversions to code page 1252 happen inside it. The
  // warning follows only after a successful write.
  Cp1252Losses losses;
  const std::vector<uint8_t> bytes = EncodeMdiFile(programName, s);
  if (!WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &why))
    return false;
  WarnLettersLost(path, losses);
  return true;
}

bool DecodeMdiFile(const uint8_t* p, std::size_t n, std::string& programName, DistributableSettings& s,
                   std::string& reason) {
  const std::string header = kMdiHeader;
  // Tested before the full length, so a foreign file is reported as the wrong kind and a genuine
  // but shortened one as cut short.
  if (p == nullptr || n < 256 || p[0] != header.size() || std::memcmp(p + 1, header.data(), header.size()) != 0) {
    reason = "the file is not a settings file of this version";
    return false;
  }
  if (n < kMdiFileSize) {
    reason = "the settings file is cut short";
    return false;
  }
  // programName and s are assigned after the record has been decoded, so a failure changes
  // neither.
  DistributableSettings rec;
  if (!DecodeDistributableSettings(p + 768, n - 768, rec, reason)) return false;
  programName = TrimRight(WideFieldToString(p + 256));
  s = std::move(rec);
  return true;
}

// Lengths and offsets describe one built program and mean nothing in a settings file, so they are
// zeroed. The three picture kinds are all stored as Bmp.
DistributableSettings MdiForm(const DistributableSettings& s) {
  DistributableSettings m = s;
  m.Version = kDistributableRecordVersion;
  m.ProgramLength = 0;
  m.UnitsOffset = m.ReservedOffset = m.ConstantsOffset = m.PictureOffset = 0;
  if (m.Startup == StartupKind::Wmf || m.Startup == StartupKind::Jpeg) m.Startup = StartupKind::Bmp;
  m.SlotCount = kDistributableSlots;
  for (auto& slot : m.Slots) slot.Offset = 0;
  return m;
}

// Inverts the equations text in place: the 32-bit length is at byte 16 and the text starts at byte
// 20, so a length of 5 changes bytes 20 to 24. Applying it twice restores the original, so
// building and reading use the same function. It returns false, with nothing changed, when the
// header is short or the length does not fit.
bool ComplementEquationsText(std::vector<uint8_t>& bytes) {
  if (bytes.size() < 20) return false;
  const int32_t len = GetI32(bytes.data() + 16);
  // The sum is made in 64 bits so that a large stored length cannot wrap round and pass the test.
  if (len < 0 || static_cast<uint64_t>(len) + 20 > bytes.size()) return false;
  for (std::size_t i = 20; i < 20 + static_cast<std::size_t>(len); ++i) bytes[i] = static_cast<uint8_t>(~bytes[i]);
  return true;
}

// ---- Building ----

namespace {

std::vector<uint8_t> ConstantsBlock() {
  ByteWriter w;
  const auto& list = ConstantList();
  // The count is a signed 16-bit number, so entries beyond 32767 are left out and the count
  // matches the records that follow.
  const std::size_t n = std::min<std::size_t>(list.size(), 32767);
  w.I16(static_cast<int16_t>(n));
  for (std::size_t i = 0; i < n; ++i) WriteStoredConstant(w, list[i]);
  return w.data();
}

}  // namespace

bool BuildDistributableProgram(const DistributableBuild& build, const DistributableSettings& settings,
                               std::string& error) {
  // A build that stops before writing leaves no refusal of an earlier write
  // for its report (core/write_access.h).
  SetLastWriteRefusal(WriteRefusal::None);
  // Works on a copy, because slot names and offsets are rewritten below and the caller's settings
  // must keep their full paths.
  DistributableSettings rec = settings;
  bool anyDocument = false;
  for (const auto& slot : rec.Slots) anyDocument = anyDocument || slot.HoldsDocument();
  if (!anyDocument) {
    error = "no document was chosen";
    return false;
  }
  std::string program;
  if (!ReadWholeFile(build.ProgramFile, program, std::size_t{1} << 31)) {
    error = "the program file " + build.ProgramFile + " cannot be read";
    return false;
  }
  // A length within the file drops what follows it, so blocks appended to an already built program
  // are not carried along. A negative or larger length keeps the whole file.
  if (build.ProgramLength >= 0 && static_cast<std::size_t>(build.ProgramLength) <= program.size())
    program.resize(static_cast<std::size_t>(build.ProgramLength));
  // Whole blocks of 128 bytes.
  if (program.size() % 128 != 0) program.resize((program.size() / 128 + 1) * 128, '\0');

  // The documents first, so that a missing or damaged one stops the build
  // before anything is written.
  std::vector<std::vector<uint8_t>> docs(kDistributableSlots);
  for (std::size_t i = 0; i < kDistributableSlots; ++i) {
    DistributableSlot& slot = rec.Slots[i];
    slot.Offset = 0;
    if (!slot.HoldsDocument()) continue;
    std::string bytes;
    if (!ReadWholeFile(slot.FileName, bytes)) {
      error = "the document " + slot.FileName + " cannot be read";
      return false;
    }
    docs[i].assign(bytes.begin(), bytes.end());
    // Does two jobs: it inverts the text for storage and rejects a file whose header does not fit
    // a document.
    if (!ComplementEquationsText(docs[i])) {
      error = "the document " + slot.FileName + " is not a document file of this program";
      return false;
    }
    // The record keeps the bare name. This must come after the reading, which needs the full path.
    slot.FileName = FileNamePart(slot.FileName);
  }
  std::vector<uint8_t> picture;
  const bool pictureKind = rec.Startup == StartupKind::Bmp || rec.Startup == StartupKind::Wmf ||
                           rec.Startup == StartupKind::Jpeg;
  // A missing picture file does not stop the build; one that exists but cannot be read does.
  if (pictureKind && !build.PictureFile.empty() && IsRegularFile(build.PictureFile)) {
    std::string bytes;
    if (!ReadWholeFile(build.PictureFile, bytes)) {
      error = "the picture " + build.PictureFile + " cannot be read";
      return false;
    }
    picture.assign(bytes.begin(), bytes.end());
  }

  // The program is made whole in memory (it already holds the program file)
  // and written through the rules of every write (core/paths.h): a
  // read-only or the running macro's file stays as it was, and a failure
  // leaves the old file intact.
  std::string out = std::move(program);
  auto write = [&out](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
  auto writeBytes = [&write](const std::vector<uint8_t>& v) { write(v.data(), v.size()); };
  // Gives the position where the next block will start. Call it just before appending that block,
  // since it is simply the current size.
  auto offset = [&out, &error]() -> int32_t {
    if (out.size() > static_cast<std::size_t>(INT32_MAX)) {
      error = "the program would be larger than 2 GB";
      return -1;
    }
    return static_cast<int32_t>(out.size());
  };
  // The start-up text, units and constants are 8-bit texts: the letters
  // they cannot hold are named once the program is written.
  Cp1252Losses losses;
  rec.Version = kDistributableRecordVersion;
  // This is the length after padding: a program file of 1000 bytes is recorded as 1024.
  rec.ProgramLength = offset();
  ByteWriter units;
  WriteStoredUnitList(units);
  rec.UnitsOffset = offset();
  writeBytes(units.data());
  rec.ConstantsOffset = offset();
  writeBytes(ConstantsBlock());
  rec.PictureOffset = offset();
  // Four zero bytes are written when there is no picture, so the picture's offset stays different
  // from that of the first document.
  if (picture.empty()) {
    const uint8_t zero[4] = {0, 0, 0, 0};
    write(zero, 4);
  } else {
    writeBytes(picture);
  }
  rec.SlotCount = kDistributableSlots;
  for (std::size_t i = 0; i < kDistributableSlots; ++i) {
    // A document that passed ComplementEquationsText has at least 20 bytes, so empty means the
    // slot holds none. Its offset stays 0, which the reader takes as unused.
    if (docs[i].empty()) continue;
    rec.Slots[i].Offset = offset();
    writeBytes(docs[i]);
  }
  // Marks the end of the last document. ReadDistributableDocumentBytes needs such a boundary
  // because the record stores no lengths.
  rec.ReservedOffset = offset();
  // The image only grows, so once an offset has failed the later ones fail as well. Testing the
  // last one therefore catches an overflow at any earlier block.
  if (rec.ReservedOffset < 0 || rec.Slots.back().Offset < 0) return false;
  for (const auto& slot : rec.Slots)
    if (slot.Offset < 0) return false;
  // The record and the marker must be the last things in the file, as the reader finds them by
  // counting back from its end.
  writeBytes(EncodeDistributableSettings(rec));
  uint8_t marker[4];
  PutI32(marker, kDistributableEndMarker);
  write(marker, 4);
  // A link at the name is replaced by the program, never followed.
  AtomicWriteOptions asProgram;
  asProgram.FollowLink = false;
  asProgram.Executable = true;
  std::string why;
  if (!WriteFileAtomic(build.Target, out, &why, asProgram)) {
    // A refusal of the rules is said as it is; a failed write with what failed.
    error = LastWriteRefusal() == WriteRefusal::Failed ? "the file could not be written: " + why : why;
    return false;
  }
  WarnLettersLost(build.Target, losses);
  return true;
}

// order lists old slot numbers from 1: {3, 1} puts old slot 3 first and old slot 1 second, and
// clears the rest. A number out of range is skipped without using up a place, and a slot that is
// not listed is dropped.
void ReorderDistributableSlots(DistributableSettings& s, const std::vector<int>& order) {
  // A copy is needed because the slots are overwritten while later ones are still to be read.
  const auto old = s.Slots;
  std::size_t p = 0;
  for (int from : order) {
    if (from < 1 || from > kDistributableSlots || p >= s.Slots.size()) continue;
    const DistributableSlot& src = old[static_cast<std::size_t>(from - 1)];
    DistributableSlot& dst = s.Slots[p++];
    dst.FileName = src.FileName;
    dst.HelpFile = src.HelpFile;
    dst.MenuText = src.MenuText;
    dst.Flags = src.Flags;
    // An offset belongs to a program already built and would be wrong after the move.
    dst.Offset = 0;
  }
  for (; p < s.Slots.size(); ++p) ClearDistributableSlot(s.Slots[p]);
}

std::vector<std::string> UserLibrarySubfolders(const std::string& userLibFolder) {
  std::vector<std::string> names;
  std::error_code ec;
  // Uses the error-code forms, so a missing or unreadable folder gives an empty list instead of an
  // exception.
  for (std::filesystem::directory_iterator it(userLibFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.' || !it->is_directory(ec)) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool CopyFolderKeepingCopies(const std::string& from, const std::string& to, std::vector<std::string>& created,
                             std::string& error) {
  namespace fs = std::filesystem;
  // Existing files in the target are never overwritten. created gets each folder and file made
  // here, and keeps the ones made before a failure, so the caller can tell what was added.
  std::error_code ec;
  if (!fs::is_directory(to, ec)) {
    if (!fs::create_directories(to, ec)) {
      error = to + ": " + ec.message();
      return false;
    }
    created.push_back(to);
  }
  std::vector<fs::path> folders;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& src = it->path();
    // Subfolders are collected first and copied after the files of this level. Those whose names
    // begin with a dot are left out.
    if (it->is_directory(ec)) {
      if (src.filename().string().rfind('.', 0) != 0) folders.push_back(src);
      continue;
    }
    const fs::path dst = fs::path(to) / src.filename();
    // exists() follows links and reports false for one whose target is gone; the second test keeps
    // such a link from being replaced.
    if (fs::exists(dst, ec) || fs::is_symlink(dst, ec)) continue;
    std::string why;
    if (!CopyFileTo(src.string(), dst.string(), false, &why)) {
      error = dst.string() + ": " + why;
      return false;
    }
    created.push_back(dst.string());
  }
  if (ec) {
    error = from + ": " + ec.message();
    return false;
  }
  for (const fs::path& f : folders)
    if (!CopyFolderKeepingCopies(f.string(), (fs::path(to) / f.filename()).string(), created, error)) return false;
  return true;
}

// ---- At run time ----

DistributableCheck RecognizeDistributableProgram(const std::string& programFile, DistributableProgram& out) {
  out = DistributableProgram{};
  out.ProgramFile = programFile;
  std::ifstream in(programFile, std::ios::binary);
  if (!in) return DistributableCheck::Normal;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (!in || size < 4) return DistributableCheck::Normal;
  uint8_t last[4];
  in.seekg(size - 4);
  in.read(reinterpret_cast<char*>(last), 4);
  // Up to this point any problem means an ordinary program. Once the marker has matched, each
  // failure is reported as damage, with its reason in out.Damage.
  if (!in || GetI32(last) != kDistributableEndMarker) return DistributableCheck::Normal;
  out.FileSize = size;
  auto damaged = [&out](std::string why) {
    out.Damage = std::move(why);
    return DistributableCheck::Damaged;
  };
  if (size < static_cast<std::streamoff>(kDistributableTrailerSize)) return damaged("the settings record is cut short");
  // The appended blocks must end where the record begins, so this is the upper limit for the
  // offsets checked below.
  const int64_t recordStart = size - static_cast<int64_t>(kDistributableTrailerSize);
  std::vector<uint8_t> rec(kDistributableRecordSize);
  in.seekg(recordStart);
  in.read(reinterpret_cast<char*>(rec.data()), static_cast<std::streamsize>(rec.size()));
  if (!in) return damaged("the settings record cannot be read");
  std::string reason;
  if (!DecodeDistributableSettings(rec.data(), rec.size(), out.Settings, reason)) return damaged(reason);
  const DistributableSettings& s = out.Settings;
  if (s.Version != kDistributableRecordVersion) return damaged("the settings record has an unknown version");
  // Zero is outside by this test, which is why the optional constants and picture are compared
  // with 0 first. The units block has no such exception and must be present.
  auto inside = [recordStart](int64_t off) { return off > 0 && off < recordStart; };
  if (s.ProgramLength <= 0 || s.ProgramLength > recordStart) return damaged("the program length is out of range");
  if (!inside(s.UnitsOffset) || s.UnitsOffset < s.ProgramLength) return damaged("the units block lies outside the file");
  if (s.ConstantsOffset != 0 && !inside(s.ConstantsOffset)) return damaged("the constants block lies outside the file");
  if (s.PictureOffset != 0 && !inside(s.PictureOffset)) return damaged("the start-up picture lies outside the file");
  // May equal the start of the record, which is the normal case: the builder takes this offset
  // right after the last document.
  if (s.ReservedOffset < 0 || s.ReservedOffset > recordStart) return damaged("the reserved stretch lies outside the file");
  bool any = false;
  for (const auto& slot : s.Slots) {
    if (slot.Offset == 0) continue;
    if (!inside(slot.Offset) || slot.Offset < s.ProgramLength) return damaged("a document lies outside the file");
    any = true;
  }
  if (!any) return damaged("the program holds no document");
  return DistributableCheck::Distributable;
}

// Prefers slot n, then the nearest document before it, then the first one after it. With documents
// in slots 2 and 5, asking for 4 opens 2 and asking for 1 also opens 2. The result is 0 when no
// slot has a document.
int DistributableSlotToOpen(const DistributableSettings& s, int n) {
  n = std::clamp(n, 1, kDistributableSlots);
  for (int k = n; k >= 1; --k)
    if (s.Slots[static_cast<std::size_t>(k - 1)].Offset > 0) return k;
  for (int k = n + 1; k <= kDistributableSlots; ++k)
    if (s.Slots[static_cast<std::size_t>(k - 1)].Offset > 0) return k;
  return 0;
}

bool ReadDistributableDocumentBytes(const DistributableProgram& p, int slot, std::vector<uint8_t>& bytes,
                                    std::string& reason) {
  if (slot < 1 || slot > kDistributableSlots) {
    reason = "no such document";
    return false;
  }
  const int64_t recordStart = p.FileSize - static_cast<int64_t>(kDistributableTrailerSize);
  const int64_t start = p.Settings.Slots[static_cast<std::size_t>(slot - 1)].Offset;
  if (start <= 0 || start >= recordStart) {
    reason = "the document lies outside the program file";
    return false;
  }
  // A document ends where the next block begins. For one at 5000 with other offsets at 9000 and
  // 7000, the end is 7000 and 2000 bytes are read. The order of the offsets does not matter.
  int64_t end = recordStart;
  for (int64_t off : AppendedOffsets(p.Settings))
    if (off > start && off < end) end = off;
  if (!ReadRange(p.ProgramFile, start, end - start, bytes)) {
    reason = "the document cannot be read from the program file";
    return false;
  }
  // The second inversion gives back the readable text, and its length check catches a stored
  // document that does not fit its range.
  if (!ComplementEquationsText(bytes)) {
    reason = "the stored document is damaged";
    return false;
  }
  return true;
}

namespace {
// The default writer and the one installed: one for the process, as every
// other installed service.
WebFormWriter g_noWebForms;
WebFormWriter* g_webForms = &g_noWebForms;
}  // namespace

WebFormWriter& WebForms() { return *g_webForms; }
// The writer is not owned here and must outlive its use; null brings back the default one.
void InstallWebFormWriter(WebFormWriter* w) { g_webForms = w != nullptr ? w : &g_noWebForms; }

DistributableRun& Distributable() {
  static DistributableRun run;
  return run;
}

bool DistributableRun::Flag(int flag) const {
  // Outside distributable mode, or for a slot or flag out of range, the answer is true, so nothing
  // is restricted by default.
  if (!DistributableMode || Slot < 1 || Slot > kDistributableSlots || flag < 0 || flag >= kDistributableFlagCount)
    return true;
  return Open().Flags[static_cast<std::size_t>(flag)];
}

void EnterDistributableMode(const DistributableProgram& p) {
  DistributableMode = true;
  Distributable().Program = p;
  // The first slot stands in until OpenDistributableDocument succeeds, so flags can already be
  // asked for at start-up.
  Distributable().Slot = 1;
  SetStoredUnitListSource(p.ProgramFile, p.Settings.UnitsOffset);
  // Must happen before the constants are loaded, since LoadConstantsFile picks its source by the
  // mode and this offset.
  SetStoredConstantsSource(p.ProgramFile, p.Settings.ConstantsOffset);
}

void ApplyDistributableNumberSettings() {
  // Reads the settings that EnterDistributableMode stored, so it takes effect only after that
  // call.
  if (DistributableMode && Distributable().Program.Settings.US) {
    SetDecimalPointCharsets();
    KeepCharsetsAsUsers();
  }
}

bool OpenDistributableDocument(int slot) {
  DistributableRun& run = Distributable();
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!ReadDistributableDocumentBytes(run.Program, slot, bytes, reason)) {
    SetPlaceholder(1, "(" + reason + ")");
    SetPlaceholder(2, FileNamePart(run.Program.ProgramFile));
    Alert(LoadMessage(kMsgUnexpectedReadError), kAlertError, true);
    return false;
  }
  const std::string name = run.Program.Settings.Slots[static_cast<std::size_t>(slot - 1)].FileName;
  if (!ReadDocumentFromBytes(bytes, ".ZOR", name)) return false;
  // Changed last, so after a failed opening Flag() goes on answering for the previous slot.
  run.Slot = slot;
  return true;
}

std::vector<DistributableMenuItem> DistributableMenuItems(const DistributableSettings& s) {
  int documents = 0;
  // Counts documents already in a built program by their offset and those merely chosen by their
  // name. With fewer than two there is nothing to choose between, so the menu stays empty.
  for (const auto& slot : s.Slots) documents += slot.Offset > 0 || slot.HoldsDocument() ? 1 : 0;
  std::vector<DistributableMenuItem> items;
  if (documents < 2) return items;
  for (int i = 0; i < kDistributableSlots; ++i) {
    const DistributableSlot& slot = s.Slots[static_cast<std::size_t>(i)];
    if (slot.Empty()) continue;
    std::string caption;
    if (slot.FileName == "-") {
      caption = "-";
    } else {
      caption = slot.MenuText.empty() ? slot.FileName : slot.MenuText;
    }
    // The item carries its slot number and not its place in the menu: with slot 2 empty, the items
    // are numbered 1 and 3.
    items.push_back({caption, i + 1});
  }
  return items;
}

std::string DistributableMenuCaption(const DistributableSettings& s) {
  return s.MenuName.empty() ? std::string(kDefaultDistributableMenuName) : s.MenuName;
}

std::string DistributableHelpCaption(const DistributableSlot& slot) {
  std::string text = slot.MenuText;
  // Keeps the part after the last slash of either kind, so "Docs\Rankine" gives "Help for
  // Rankine".
  const std::size_t cut = text.find_last_of("\\/");
  if (cut != std::string::npos) text = text.substr(cut + 1);
  return "Help for " + text;
}

}  // namespace zor
