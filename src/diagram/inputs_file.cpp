#include "diagram/inputs_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "core/binio.h"
#include "core/charsets.h"
#include "core/errors.h"
#include "core/handles.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/model.h"
#include "core/numformat.h"
#include "core/numtext.h"
#include "core/paths.h"
#include "core/prefs.h"
#include "core/textutil.h"
#include "core/varupkeep.h"
#include "core/write_access.h"
#include "diagram/modes.h"
#include "documents/distributable.h"
#include "documents/doc_model.h"
#include "equations/diagram_inputs.h"
#include "equations/driver.h"
#include "equations/save_dialogs.h"
#include "equations/special_names.h"
#include "windows/solution/varinfo_file.h"

namespace zor {
namespace {

constexpr char kStyleLetters[] = "EFNASGT";  // by DecForm::Style 0..6

// Case-insensitive for ASCII letters, plain byte order otherwise: the same
// file on every machine.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const unsigned char ux = static_cast<unsigned char>(x), uy = static_cast<unsigned char>(y);
    const int lx = ux < 128 ? std::tolower(ux) : ux, ly = uy < 128 ? std::tolower(uy) : uy;
    return lx < ly;
  });
}

std::string FieldSafe(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return s;
}

std::string LimitText(double x) {
  // The open limits as the variable-information reader knows them.
  if (x <= -9.99e307) return "-infinity";
  if (x >= 9.99e307) return "infinity";
  return FormatReal(DecForm{DecStyle::FloatDecimal, 4}, x);
}

std::string GuessText(const VariableRec& v) {
  if (v.isStringVar) {
    const double x = v.Value;
    const std::string text = (x >= 1 && x < 1e9) ? StringByIndex(static_cast<int>(std::lround(x))) : std::string();
    return "'" + FieldSafe(text) + "'";
  }
  if (v.DisplayF.Style == DecStyle::StrVar) return FieldSafe(FormatNumber(v.Guess, v.DisplayF));
  return FormatReal(DecForm{DecStyle::FloatDecimal, 4}, v.Guess);
}

std::string FormatCode(const DecForm& f) {
  const char letter = f.Style < 7 ? kStyleLetters[f.Style] : 'A';
  return std::string(1, letter) + std::to_string(std::max<int>(0, f.Digits));
}

// The number after "=" of a control line.
std::optional<int> ControlValue(const std::string& line) {
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return std::nullopt;
  const auto n = GroupedStrToInt(Trim(line.substr(eq + 1)));
  if (!n) return std::nullopt;
  return static_cast<int>(*n);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
    start = end + 1;
  }
  return lines;
}

// Gives Main variable k the file name as its string value.
void SetFileNameVariable(int k, const std::string& path) {
  BlockRec& main = MainBlock();
  if (k < 1 || k > main.NVars()) return;
  VariableRec& v = main.Var(k);
  v.Value = InternString(path);
  v.InUse = -1;
  EnsureCompiled(false);
}

}  // namespace

std::string DiagramInputsDocumentName() {
  if (DistributableMode) return Distributable().Open().FileName;
  return OpenDocument().FileName;
}

std::string ProposedInputsFileName(const std::string& documentName) {
  const std::string upper = UpperCase(documentName);
  const size_t at = upper.find(".ZOR");
  // The folder keeps its case: file names are case-sensitive here.
  if (at == std::string::npos) return documentName;
  return documentName.substr(0, at) + ".VAR";
}

std::vector<std::string> DiagramInputsFileLines(const DiagramModel& m, const std::string& documentName) {
  std::vector<std::string> lines;
  const BlockRec& main = MainBlock();
  for (int k = 1; k <= main.NVars(); ++k) {
    const VariableRec& v = main.Var(k);
    if (v.UCName.empty() || v.UCName[0] == '@') continue;
    lines.push_back(v.UCName + '\t' + GuessText(v) + '\t' + LimitText(v.Lower) + '\t' + LimitText(v.Upper) + '\t' +
                    FormatCode(v.DisplayF) + '\t' + std::to_string(v.Show) + '\t' + FieldSafe(v.Units));
  }
  std::stable_sort(lines.begin(), lines.end(), LessIgnoringCase);
  const std::string upper = UpperCase(documentName);
  if (upper.find(".ZOR") != std::string::npos) lines.insert(lines.begin(), "//" + upper);
  int n = 0;
  for (const DiagramRadioGroupRec& g : m.RadioGroupList)
    lines.push_back("//RG" + std::to_string(++n) + "=" + std::to_string(g.ItemIndex < 0 ? -1 : g.ItemIndex));
  n = 0;
  for (const DiagramCheckBoxRec& c : m.CheckButtonList)
    lines.push_back("//CB" + std::to_string(++n) + "=" + (c.Checked ? "1" : "0"));
  return lines;
}

void ApplyDiagramControlLines(DiagramModel& m, const std::vector<std::string>& lines) {
  size_t rg = 0, cb = 0;
  // The first line is the document's line (or a variable): it is passed over.
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.rfind("//RG", 0) == 0) {
      if (rg >= m.RadioGroupList.size()) continue;
      DiagramRadioGroupRec& g = m.RadioGroupList[rg++];
      if (auto v = ControlValue(l)) {
        g.ItemIndex = (*v >= 0 && *v < static_cast<int>(g.Items.size())) ? *v : -1;
        g.LastButtonChecked = g.ItemIndex;
      }
    } else if (l.rfind("//CB", 0) == 0) {
      if (cb >= m.CheckButtonList.size()) continue;
      DiagramCheckBoxRec& c = m.CheckButtonList[cb++];
      if (auto v = ControlValue(l)) c.Checked = *v >= 1;
    }
  }
}

namespace {

// name as an absolute path without "." or "..", relative names from base.
std::string NormalPath(const std::string& name, const std::string& base) {
  std::filesystem::path p(ToForwardSlashes(name));
  if (p.is_relative()) p = std::filesystem::path(base) / p;
  return p.lexically_normal().string();
}

}  // namespace

bool SaveDiagramInputs(DiagramModel& m, int index) {
  if (index < 0 || index >= static_cast<int>(m.ButtonList.size())) return false;
  UpdateGuesses(-1);
  const std::string doc = DiagramInputsDocumentName();
  DiagramButtonRec& b = m.ButtonList[static_cast<size_t>(index)];
  FileDialogRequest req;
  req.Save = true;
  req.Title = "Save Diagram Inputs";
  req.Filter = "Variable Input file (*.VAR)|*.VAR";
  req.DefaultExt = "VAR";
  const std::string proposed = b.LinkButtonFileName.empty() ? ProposedInputsFileName(doc) : b.LinkButtonFileName;
  // A name without a folder lies beside the document, and the dialog opens
  // there.
  const std::string documentPath = OpenDocumentPathOfNames();
  const std::string base = FolderPart(documentPath).empty() ? CurrentFolder() : FolderPart(documentPath);
  const std::string proposedPath = NormalPath(proposed, base);
  // The dialog opens in the proposed file's folder with the file's own name:
  // a name with a folder in it is never taken twice (below that folder).
  req.InitialFile = FileNamePart(proposedPath);
  req.InitialFolder = proposed.empty() ? base : FolderPart(proposedPath);
  const std::string path = AskSaveDialog(req).Path;
  if (path.empty()) return false;
  // The name the document proposed, taken as it stands, is the document's
  // write: resolved to where it really lands, judged (the question names
  // that file) and written there, never through a link. A file the user
  // chose elsewhere is the user's.
  const bool documentsName = !proposed.empty() && NormalPath(path, base) == proposedPath;
  const std::optional<std::string> target =
      documentsName ? DocumentWriteTarget(path, documentPath, base) : WriteDestination(path, base);
  if (!target) {
    if (ErrorState == 0) {
      SetPlaceholder(1, path);
      SetError(kMsgCannotWrite);
    }
    Alert(ErrorState == kMsgStoredText ? StoredMessageText : LoadMessage(ErrorState), kAlertError, true);
    return false;
  }
  b.LinkButtonFileName = path;
  AddSearchDirectory(FolderPart(*target));
  std::string error;
  AtomicWriteOptions exactly;
  exactly.FollowLink = false;
  if (!WriteFileAtomic(*target, VarInfoFileText(DiagramInputsFileLines(m, doc)), &error, exactly)) {
    Alert(WriteFailureText(*target, error), kAlertError, true);
    return false;
  }
  if (b.LinkButtonNo > 0) SetFileNameVariable(b.LinkButtonNo, path);
  return true;
}

bool ReadDiagramInputsFile(DiagramModel& m, const std::string& path) {
  const auto found = LocateFile(path);
  if (!found) return false;
  AddSearchDirectory(FolderPart(*found));
  if (!ReadVarInfoFile(*found, true, true)) return false;
  if (!m.RadioGroupList.empty() || !m.CheckButtonList.empty()) {
    std::string bytes;
    if (ReadWholeFile(*found, bytes, std::size_t{64} << 20)) ApplyDiagramControlLines(m, SplitLines(Cp1252ToUtf8(bytes)));
  }
  return true;
}

bool LoadDiagramInputs(DiagramModel& m, int index) {
  if (index < 0 || index >= static_cast<int>(m.ButtonList.size())) return false;
  FileDialogRequest req;
  req.Title = "Load Diagram Inputs";
  req.Filter = "Variable Input File (*.VAR)|*.VAR";
  req.MustExist = true;
  req.InitialFile = m.ButtonList[static_cast<size_t>(index)].LinkButtonFileName;
  const std::string path = FileDialogs().Ask(req).Path;
  if (path.empty()) return false;
  m.ButtonList[static_cast<size_t>(index)].LinkButtonFileName = path;
  if (!LocateFile(path)) return false;
  // Each numeric input's guess is first the value the input holds now, so
  // that an input the file does not name keeps what the user gave it; a
  // refused file puts the guesses back as they were.
  std::vector<std::pair<int, double>> heldGuesses;
  for (const DiagramTextRec& t : m.TextList) {
    if (t.TextType != static_cast<uint8_t>(DiagTextType::inputvar)) continue;
    if (t.VarNo < 1 || t.VarNo > MainBlock().NVars()) continue;
    VariableRec& v = MainBlock().Var(t.VarNo);
    if (v.isStringVar) continue;
    heldGuesses.emplace_back(t.VarNo, v.Guess);
    v.Guess = DiagramInputValue(v);
  }
  if (!ReadDiagramInputsFile(m, path)) {
    for (auto it = heldGuesses.rbegin(); it != heldGuesses.rend(); ++it)
      if (it->first <= MainBlock().NVars()) MainBlock().Var(it->first).Guess = it->second;
    return false;
  }
  const int fileVar = m.ButtonList[static_cast<size_t>(index)].LinkButtonNo;
  if (fileVar > 0) SetFileNameVariable(fileVar, path);
  // The loaded guesses are the inputs now: each input item's variable takes
  // its guess over the value it held, the items show them, and the results
  // drawn for the old inputs are out of date.
  for (const DiagramTextRec& t : m.TextList) {
    if (t.TextType != static_cast<uint8_t>(DiagTextType::inputvar)) continue;
    if (t.VarNo < 1 || t.VarNo > MainBlock().NVars()) continue;
    VariableRec& v = MainBlock().Var(t.VarNo);
    if (!v.isStringVar) v.Value = v.Guess;
  }
  UpdateInputs(m);
  for (DiagramButtonRec& b : m.ButtonList)
    if (b.ButtonType == TButtonType::SaveBButton) b.LinkButtonFileName = path;
  return true;
}

}  // namespace zor
