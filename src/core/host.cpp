/*
 * Holds one process-wide pointer per screen service, which starts at a built-in headless object
 * and is what the accessors dereference. The Install functions swap that pointer, and null brings
 * the built-in object back, so the accessors need no null case. An installed object is not owned
 * here: it has to outlive its time as the installed one. The pointers are plain variables without
 * a lock. The default behaviour of the headless alert, editor and macro hosts follows the same
 * idea of answering at once.
 */
#include "core/host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "core/errors.h"
#include "core/unattended.h"

namespace zor {
namespace {

class NoAbort : public ProgressHost {
 public:
  bool AbortRequested() override { return false; }
};

HeadlessAlertHost g_defaultAlert;
NoAbort g_defaultProgress;
CollectingWarningHost g_defaultWarnings;
TextBufferEditor g_defaultEditor;
WindowHost g_defaultWindows;
ClipboardHost g_defaultClipboard;
FileDialogHost g_defaultFileDialogs;
CompilingView g_defaultCompiling;

AlertHost* g_alert = &g_defaultAlert;
ProgressHost* g_progress = &g_defaultProgress;
WarningHost* g_warnings = &g_defaultWarnings;
EditorHost* g_editor = &g_defaultEditor;
WindowHost* g_windows = &g_defaultWindows;
ClipboardHost* g_clipboard = &g_defaultClipboard;
FileDialogHost* g_fileDialogs = &g_defaultFileDialogs;
CompilingView* g_compiling = &g_defaultCompiling;

}  // namespace

// A non-zero scripted answer wins over the kind. Otherwise the sign of kind is ignored, so -k
// answers as k does, while last_kind keeps the sign as given.
int HeadlessAlertHost::ShowMessage(const std::string& text, int kind, int) {
  last_text = text;
  last_kind = kind;
  ++count;
  if (answer != 0) return answer;
  switch (kind < 0 ? -kind : kind) {
    case kAlertErrorYesNo: case kAlertInformationYesNo: case kAlertWarningYesNo:
    case kAlertInformationYesNoAll: case kAlertInformationYesNoCancel: case kAlertConfirm:
      return kModalYes;
    default: return kModalOk;
  }
}

void EditorHost::ReplaceRanges(const std::vector<TextReplacement>& edits) {
  if (edits.empty()) return;
  std::vector<TextReplacement> sorted = edits;
  // Working from the highest start down keeps the positions still to come valid. In "abcdef",
  // removing 1 byte at 4 gives "abcdf", and putting "XX" for 1 byte at 1 then gives "aXXcdf".
  std::sort(sorted.begin(), sorted.end(),
            [](const TextReplacement& a, const TextReplacement& b) { return a.start > b.start; });
  std::string t = Text();
  for (const TextReplacement& r : sorted) {
    // A start equal to the size appends; one beyond it would make replace throw. A length running
    // past the end is cut there by replace itself.
    if (r.start < 0 || r.length < 0 || r.start > static_cast<int>(t.size())) continue;
    t.replace(static_cast<size_t>(r.start), static_cast<size_t>(r.length), r.text);
  }
  SetText(t);
}

namespace {
// The text with CR LF as one line break (its CR dropped), as the compile
// reads it and the Equations window holds it: positions and line numbers of
// the compiled text are then those of this text, whatever form the document
// was stored in. map (when given) takes each position of the text given to
// the one of the text kept.
std::string OneCharacterLineBreaks(const std::string& t, std::vector<int>* map) {
  std::string out;
  out.reserve(t.size());
  // The extra entry serves exclusive end positions, which may equal the text size.
  if (map) map->assign(t.size() + 1, 0);
  for (size_t i = 0; i < t.size(); ++i) {
    if (map) (*map)[i] = static_cast<int>(out.size());
    // Only a CR directly before LF is dropped; a lone CR stays. "a\r\nb" becomes three bytes with
    // the map 0, 1, 1, 2, 3.
    if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) out += t[i];
  }
  if (map) (*map)[t.size()] = static_cast<int>(out.size());
  return out;
}
}  // namespace

void TextBufferEditor::SetText(const std::string& given) {
  const std::string t = OneCharacterLineBreaks(given, nullptr);
  size_t same = 0;
  while (same < t.size() && same < text_.size() && t[same] == text_[same]) ++same;
  // End is exclusive, so a highlight ending right at the first change survives. From "abcd" to
  // "abXd" same is 2: an End of 2 stays, an End of 3 goes. Identical text keeps them all.
  if (same < t.size() || same < text_.size())
    std::erase_if(highlights_, [&](const TextHighlight& h) { return h.End > static_cast<int>(same); });
  text_ = t;
}

void TextBufferEditor::SetTextWithHighlights(const std::string& t, const std::vector<TextHighlight>& h) {
  std::vector<int> map;
  text_ = OneCharacterLineBreaks(t, &map);
  highlights_.clear();
  // Positions refer to the text as given, so they are clamped to its size before they index the
  // map.
  const int last = static_cast<int>(t.size());
  for (TextHighlight x : h) {
    x.Start = map[static_cast<size_t>(std::clamp(x.Start, 0, last))];
    x.End = map[static_cast<size_t>(std::clamp(x.End, 0, last))];
    highlights_.push_back(x);
  }
}

AlertHost& Alerts() { return *g_alert; }
ProgressHost& Progress() { return *g_progress; }
WarningHost& Warnings() { return *g_warnings; }
EditorHost& Editor() { return *g_editor; }
WindowHost& Windows() { return *g_windows; }
ClipboardHost& Clipboard() { return *g_clipboard; }
// Nobody to answer: every file dialog answers Cancel, as without a screen.
namespace {
FileDialogHost* g_answeringFileDialogs = nullptr;
}  // namespace
// A living answer scope comes first, even with nobody at the screen; only then does the unattended
// check choose between the built-in host and the installed one.
FileDialogHost& FileDialogs() {
  if (g_answeringFileDialogs != nullptr) return *g_answeringFileDialogs;
  return NobodyToAnswer() ? g_defaultFileDialogs : *g_fileDialogs;
}
// Saving the previous pointer lets scopes nest. Only the address is kept, so answer must outlive
// the scope.
FileDialogAnswerScope::FileDialogAnswerScope(FileDialogHost& answer) : held_(g_answeringFileDialogs) {
  g_answeringFileDialogs = &answer;
}
FileDialogAnswerScope::~FileDialogAnswerScope() { g_answeringFileDialogs = held_; }
CompilingView& CompilingViewHost() { return *g_compiling; }

void InstallAlertHost(AlertHost* h) { g_alert = h ? h : &g_defaultAlert; }
void InstallProgressHost(ProgressHost* h) { g_progress = h ? h : &g_defaultProgress; }
void InstallWarningHost(WarningHost* h) { g_warnings = h ? h : &g_defaultWarnings; }
void InstallEditorHost(EditorHost* h) { g_editor = h ? h : &g_defaultEditor; }
void InstallWindowHost(WindowHost* h) { g_windows = h ? h : &g_defaultWindows; }
void InstallClipboardHost(ClipboardHost* h) { g_clipboard = h ? h : &g_defaultClipboard; }
void InstallFileDialogHost(FileDialogHost* h) { g_fileDialogs = h ? h : &g_defaultFileDialogs; }
void InstallCompilingView(CompilingView* v) { g_compiling = v ? v : &g_defaultCompiling; }

namespace {
DebugWindowHost g_noDebugWindow;
DebugWindowHost* g_debugWindow = &g_noDebugWindow;
}  // namespace
DebugWindowHost& DebugWindows() { return *g_debugWindow; }
void InstallDebugWindowHost(DebugWindowHost* h) { g_debugWindow = h ? h : &g_noDebugWindow; }

int MacroHost::ShowMessageBox(const std::string& /*text*/, const std::array<std::string, 3>& /*captions*/) {
  return 1;
}

void MacroHost::PlayEventSound(int slot) {
  // The range check guards the index into Sounds; any other slot, 0 included, beeps.
  if (slot >= 1 && slot <= 5) PlaySound(Routes().Sounds[slot]);
  else ErrorBeep();
}

void MacroHost::Wait(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int ScriptedMacroHost::ShowMessageBox(const std::string& text, const std::array<std::string, 3>& captions) {
  texts.push_back(text);
  shown.push_back(captions);
  // The box was recorded just above, so its index is the size less one. With two answers scripted,
  // the third box gets 1.
  const size_t n = shown.size() - 1;
  return n < answers.size() ? answers[n] : 1;
}

namespace {
// The headless macro screen, and the one installed (the program's Qt host
// replaces it); one per process as every host here.
MacroHost g_defaultMacroHost;
MacroHost* g_macroHost = &g_defaultMacroHost;
}  // namespace
MacroHost& MacroScreen() { return *g_macroHost; }
void InstallMacroHost(MacroHost* h) { g_macroHost = h ? h : &g_defaultMacroHost; }

}  // namespace zor
