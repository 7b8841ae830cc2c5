// Distributable programs: a copy of the program file with up to 100
// documents, the units list, the constants table, a start-up picture and a
// settings record appended, which runs those documents with a reduced user
// interface.
//
// File layout, in order: the program copy (padded to a multiple of 128
// bytes), the units block, the constants block, the start-up picture (or an
// int32 0), the documents (each a binary document whose equations text is
// complemented bit by bit), a reserved stretch, the 163,790-byte settings
// record and the int32 123456789. The record always starts 163,794 bytes
// before the end of the file.
//
// How to use it:
//   DistributableSettings s = DefaultDistributableSettings();
//   s.Slots[0].FileName = "/home/u/a.zor";  s.Slots[0].MenuText = "a";
//   DistributableBuild b;  b.ProgramFile = "/proc/self/exe";  b.Target = "/tmp/calc";
//   std::string error;
//   if (!BuildDistributableProgram(b, s, error)) ... error ...
//
//   DistributableProgram p;                      // at start-up
//   if (RecognizeDistributableProgram("/proc/self/exe", p) == DistributableCheck::Distributable) ...
//
// The complemented equations text is obfuscation, not protection.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zor {

inline constexpr int kDistributableSlots = 100;
inline constexpr std::size_t kDistributableRecordSize = 163790;
inline constexpr std::size_t kDistributableTrailerSize = kDistributableRecordSize + 4;
inline constexpr int32_t kDistributableEndMarker = 123456789;
inline constexpr int16_t kDistributableRecordVersion = 10;
inline constexpr std::size_t kStartupTextSize = 1024;  // 1022 characters, a zero, one spare
inline constexpr std::size_t kMaxStartupMessage = 1022;
inline constexpr const char* kDefaultDistributableMenuName = "Distributable Files";
inline constexpr const char* kMdiHeader = "//UNICODE10";
inline constexpr std::size_t kMdiFileSize = 256 + 512 + kDistributableRecordSize;

// Record offsets of the fields other code reads.
inline constexpr std::size_t kDistOffProgramLength = 1027;
inline constexpr std::size_t kDistOffUnits = 1031;
inline constexpr std::size_t kDistOffReserved = 1035;
inline constexpr std::size_t kDistOffSlotCount = 1039;
inline constexpr std::size_t kDistOffFileNames = 1058;
inline constexpr std::size_t kDistOffMenuTexts = 52258;
inline constexpr std::size_t kDistOffDocOffsets = 103458;
inline constexpr std::size_t kDistOffHelpFiles = 103858;
inline constexpr std::size_t kDistOffSplash = 157258;
inline constexpr std::size_t kDistOffConstants = 159594;
inline constexpr std::size_t kDistOffMenuName = 159598;
inline constexpr std::size_t kDistOffPicture = 160110;
inline constexpr std::size_t kDistOffUS = 160191;

// The thirteen per-document flags, in the order of their arrays in the record.
enum DistributableFlag {
  kDistEquationsVisible = 0,
  kDistEquationsReadOnly,
  kDistFormattedVisible,
  kDistDiagramForemost,
  kDistMaximize,
  kDistCalculateMenu,
  kDistTableMenu,
  kDistPlotMenu,
  kDistLookupTables,
  kDistFitDiagram,  // only with kDistMaximize
  kDistReportWindow,
  kDistSolutionWindows,
  kDistArraysIntegral,
  kDistributableFlagCount
};
// Record offset of the array of a flag (document i's byte at base + i).
std::size_t DistributableFlagBase(int flag);
// The check-box caption and the value an empty slot gets.
const char* DistributableFlagCaption(int flag);
bool DistributableFlagDefault(int flag);

enum class StartupKind : uint8_t { None = 0, Message = 1, Bmp = 2, Wmf = 3, Jpeg = 4 };

struct DistributableSlot {
  std::string FileName;  // full path in the dialog and .MDI files, the bare name in a program; "-" a separator
  std::string MenuText;
  std::string HelpFile;  // in the stored help-file form
  int32_t Offset = 0;    // file offset of the document; 0 none
  std::array<bool, kDistributableFlagCount> Flags{};
  bool Empty() const;        // no file name
  bool Separator() const;    // the file name begins with "-"
  bool HoldsDocument() const { return !Empty() && !Separator(); }
};

struct DistributableSettings {
  int16_t Version = kDistributableRecordVersion;
  StartupKind Startup = StartupKind::None;
  std::string StartupText;  // the message, or the picture file's full name
  int32_t ProgramLength = 0;
  int32_t UnitsOffset = 0;
  int32_t ReservedOffset = 0;
  int16_t SlotCount = kDistributableSlots;
  std::array<DistributableSlot, kDistributableSlots> Slots;
  std::array<std::string, 3> Splash;
  int32_t ConstantsOffset = 0;
  std::string MenuName;
  int32_t PictureOffset = 0;
  bool US = false;
};

// Slot i (from 0) cleared: no names, offset 0, flags at their defaults.
void ClearDistributableSlot(DistributableSlot& s);
// Every slot cleared, menu name "Distributable Files", no start-up item.
DistributableSettings DefaultDistributableSettings();

// The settings record: exactly kDistributableRecordSize bytes. Texts longer
// than their fields are cut (254 UTF-16 units, 1022 start-up characters).
std::vector<uint8_t> EncodeDistributableSettings(const DistributableSettings& s);
// false with a reason when the bytes are not a whole record.
bool DecodeDistributableSettings(const uint8_t* p, std::size_t n, DistributableSettings& s, std::string& reason);

// A 256-unit UTF-16 field: at most 254 characters, then zeros; "" stored as " ".
void StringToWideField(const std::string& utf8, uint8_t* field);
std::string WideFieldToString(const uint8_t* field);

// The help-file form: a file picked in the dialog is stored relative to the
// folder one level above the program's. The first folder below the root
// stands for a drive and its first folder: /home/u/p/Help/x.chm is stored as
// "..\u\p\Help\x.chm"; a name with a drive letter loses it the same way.
std::string HelpFileStoredForm(const std::string& path);
// The file a stored help name stands for, for a program in programFolder:
// "..\" names resolve from the program's first folder below the root when
// the program lies deeper (/Tools/Calc -> /Tools), else from its own folder.
std::string ResolveDistributableHelpFile(const std::string& stored, const std::string& programFolder);

// The program file name typed in the setup dialog: a name without an
// extension is kept as typed, ".exe" in any case is accepted. Answers the
// message to show: 0 fine, 420 another extension, -1 a name that is only the
// extension (the error sound).
int CheckDistributableProgramName(const std::string& path);

// ---- .MDI files ----
std::vector<uint8_t> EncodeMdiFile(const std::string& programName, const DistributableSettings& s);
// Reads an .MDI file; false with a reason for a file without the
// "//UNICODE10" header or a short one.
bool DecodeMdiFile(const uint8_t* p, std::size_t n, std::string& programName, DistributableSettings& s,
                   std::string& reason);
// What the Save button stores: L0 0, picture kinds folded to 2, offsets 0.
DistributableSettings MdiForm(const DistributableSettings& s);
// Save: writes EncodeMdiFile's bytes under path (the rules of every write);
// false with why. The letters its 8-bit start-up text cannot hold are named
// in a warning.
bool WriteMdiFile(const std::string& path, const std::string& programName, const DistributableSettings& s,
                  std::string& why);

// ---- Building ----
struct DistributableBuild {
  std::string ProgramFile;   // the running program (/proc/self/exe)
  int64_t ProgramLength = -1;  // bytes of ProgramFile to copy; -1 the whole file
  std::string Target;        // the program file to make
  std::string PictureFile;   // the start-up picture (StartupKind Bmp/Wmf/Jpeg)
};
// Writes the program: a temporary file beside the target, renamed over it
// when complete; on any failure the target is left as it was, the temporary
// file removed and error says why. The settings' slot file names are full
// paths; the stored record keeps their names without folder. At least one
// slot must hold a document. The units list and the constants table are the
// program's own (UnitList(), ConstantList()). The letters its 8-bit texts
// (start-up text, units, constants) cannot hold are named in a warning.
bool BuildDistributableProgram(const DistributableBuild& build, const DistributableSettings& settings,
                               std::string& error);
// A document's bytes with bytes 21 to L + 20 complemented (L: the int32 at
// offset 16). false when the bytes are too short for their own header.
bool ComplementEquationsText(std::vector<uint8_t>& bytes);

// The web-form description written beside a new program (a .DLY text file
// and an IMGS folder of pictures describing the Diagram window). The Diagram
// installs the writer; without one the setup dialog's "Web interface" box is
// refused with a message.
class WebFormWriter {
 public:
  virtual ~WebFormWriter() = default;
  // Whether the box may be checked at all.
  virtual bool Offered() const { return false; }
  // True when the open document cannot be offered as a web form, after
  // showing the message that says why (programFile: the program to make).
  virtual bool CheckLimits(const std::string& /*programFile*/, const DistributableSettings& /*s*/) { return true; }
  // Writes the description beside programFile; false when something could
  // not be written (already reported).
  virtual bool Write(const std::string& /*programFile*/, const DistributableSettings& /*s*/) { return false; }
};
WebFormWriter& WebForms();
// nullptr puts the default (refusing) writer back.
void InstallWebFormWriter(WebFormWriter* w);

// The reorder tab: the slot numbers (from 1) in their new order; slot p
// takes the names, help file and flags of the p-th entry, the slots after
// the last entry are cleared.
void ReorderDistributableSlots(DistributableSettings& s, const std::vector<int>& order);

// The notice before a build: the subfolders of the user library (names that
// begin with "." left out), sorted.
std::vector<std::string> UserLibrarySubfolders(const std::string& userLibFolder);
// Copies every file of from whose copy does not exist in to (existing copies
// are kept), then each subfolder of from not beginning with ".". Created
// files and folders are added to created. false with error at the first
// failure.
bool CopyFolderKeepingCopies(const std::string& from, const std::string& to, std::vector<std::string>& created,
                             std::string& error);

// ---- At run time ----
enum class DistributableCheck { Normal, Distributable, Damaged };
struct DistributableProgram {
  std::string ProgramFile;
  int64_t FileSize = 0;
  DistributableSettings Settings;
  std::string Damage;  // why a Damaged answer was given
};
// Looks at the last four bytes of the program file: 123456789 means a
// distributable program, whose record is read and whose offsets are checked
// against the file. Anything else is a normal program.
DistributableCheck RecognizeDistributableProgram(const std::string& programFile, DistributableProgram& out);

// The slot a start with document number n opens (1 to 100): n, stepping down
// over slots without a document; when none is found below, the first slot
// above that holds one. 0 when no slot holds a document.
int DistributableSlotToOpen(const DistributableSettings& s, int n);
// The bytes of the document in slot (1 to 100), complemented back. The
// document ends where the next appended item begins. false with a reason for
// a slot without a document or one that does not fit in the file.
bool ReadDistributableDocumentBytes(const DistributableProgram& p, int slot, std::vector<uint8_t>& bytes,
                                    std::string& reason);

// The state of a running distributable program (DistributableMode of
// core/prefs.h says whether there is one).
struct DistributableRun {
  DistributableProgram Program;
  int Slot = 1;  // the open document's slot
  bool Flag(int flag) const;  // of the open document; true outside distributable mode
  const DistributableSlot& Open() const { return Program.Settings.Slots[static_cast<std::size_t>(Slot - 1)]; }
};
DistributableRun& Distributable();

// Starts distributable mode from a recognised program: sets DistributableMode
// and the stored units list and constants table as their sources. Run before
// the engine starts.
void EnterDistributableMode(const DistributableProgram& p);
// With the record's US setting: the decimal point and the comma list
// separator for the run (after the engine's start-up chose the system's).
void ApplyDistributableNumberSettings();

// Opens the document of a slot (after DistributableSlotToOpen) into the open
// document; a damaged one is reported. The document's name is the slot's file name.
bool OpenDistributableDocument(int slot);

// The documents menu: one entry per slot with a file name, in slot order.
struct DistributableMenuItem {
  std::string Caption;  // "-" a separator
  int Slot = 0;
};
// Empty when the record holds fewer than two documents.
std::vector<DistributableMenuItem> DistributableMenuItems(const DistributableSettings& s);
std::string DistributableMenuCaption(const DistributableSettings& s);
// The caption of the Help-menu item: "Help for " + the menu text without any folder part.
std::string DistributableHelpCaption(const DistributableSlot& slot);

}  // namespace zor
