#include "app/help_files.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "core/document_state.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/textutil.h"

namespace zor {

namespace {

std::string Found(const std::string& path) {
  const auto p = ResolvePath(path);
  return p && IsRegularFile(*p) ? *p : std::string();
}

std::string ReportMissing(const std::string& path) {
  SetPlaceholder(1, path);
  MessageHelpContext = 0;
  Alert(LoadMessage(kMsgNameNotFound), kAlertWarning, true);
  return "";
}

bool WebAddress(const std::string& a) {
  const std::string u = UpperCase(a);
  return StartsWith(u, "HTTPS://") || StartsWith(u, "HTTP://");
}

// A version text split into its number parts: the whole part, the decimal
// fraction after the first point (as digits) and any further parts.
struct VersionParts {
  long whole = 0;
  std::string fraction;
  std::vector<long> rest;
};

VersionParts SplitVersion(const std::string& text) {
  VersionParts v;
  size_t i = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) v.whole = v.whole * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) v.fraction += text[i++];
  }
  while (i < text.size() && text[i] == '.') {
    ++i;
    long n = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) n = n * 10 + (text[i++] - '0');
    v.rest.push_back(n);
  }
  while (!v.fraction.empty() && v.fraction.back() == '0') v.fraction.pop_back();
  return v;
}

}  // namespace

std::string HelpFolder() { return JoinPath(ProgramFolder(), kHelpFolderName); }

std::string HelpPageFor(int context) {
  std::string page = kHelpIndexPage;
  std::string map;
  if (context > 0 && ReadWholeFile(Found(JoinPath(HelpFolder(), kHelpContextsFile)), map, 1 << 20)) {
    std::istringstream in(map);
    std::string line;
    while (std::getline(in, line)) {
      if (StartsWith(TrimBlanksTabs(line), "//")) continue;
      std::istringstream fields(line);
      int number = 0;
      std::string name;
      if (fields >> number >> name && number == context) {
        // Pages stay inside the help folder.
        if (name.find("..") == std::string::npos && name.front() != '/') page = name;
        break;
      }
    }
  }
  return Found(JoinPath(HelpFolder(), page));
}

std::string HelpPageToShow(int context) {
  const std::string page = HelpPageFor(context);
  if (!page.empty()) return page;
  return ReportMissing(JoinPath(HelpFolder(), kHelpIndexPage));
}

std::string ManualPath() { return Found(JoinPath(ProgramFolder(), kManualFileName)); }

std::string ManualToShow() {
  const std::string m = ManualPath();
  return m.empty() ? ReportMissing(JoinPath(ProgramFolder(), kManualFileName)) : m;
}

std::string NewFeaturesPath() { return Found(JoinPath(HelpFolder(), kNewFeaturesPage)); }

std::vector<std::string>& LibraryHelpFiles() {
  static std::vector<std::string> files;
  return files;
}

LibraryHelpForm LibraryHelpToShow(int index, std::string& path) {
  path.clear();
  const auto& files = LibraryHelpFiles();
  if (index < 0 || index >= static_cast<int>(files.size())) return LibraryHelpForm::Missing;
  std::string name;
  for (char c : files[static_cast<size_t>(index)])
    if (c != '&') name += c;
  if (UpperCase(FileExtension(name)) == ".HLP") {
    Alert(FileNamePart(name) + " is a help file of the older Windows help system, which this program cannot show.",
          kAlertWarning, true);
    return LibraryHelpForm::OldWindowsHelp;
  }
  path = Found(name);
  if (path.empty()) {
    ReportMissing(name);
    return LibraryHelpForm::Missing;
  }
  return LibraryHelpForm::Viewer;
}

WebAddressList ParseWebAddresses(const std::string& text) {
  WebAddressList w;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = UpperCase(TrimBlanksTabs(line.substr(0, eq)));
    std::string value = TrimBlanksTabs(line.substr(eq + 1));
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.pop_back();
    if (!WebAddress(value)) continue;
    if (key == "HELPINDEX") w.HelpIndex = value;
    else if (key == "WEBSITE") w.Website = value;
    else if (key == "UPDATEVERSION") w.UpdateVersion = value;
    else if (key == "UPDATEPAGE") w.UpdatePage = value;
  }
  return w;
}

WebAddressList WebAddresses() {
  for (const std::string& folder : {UserFolder(), ProgramFolder()}) {
    if (folder.empty()) continue;
    std::string text;
    if (ReadWholeFile(JoinPath(folder, kWebAddressesFile), text, 1 << 16)) return ParseWebAddresses(text);
  }
  return {};
}

std::string UpdateVersionFilePath() {
  const std::string folder = UserFolder();
  return folder.empty() ? std::string() : JoinPath(folder, kVersionFileName);
}

int CompareVersionTexts(const std::string& a, const std::string& b) {
  const VersionParts x = SplitVersion(a), y = SplitVersion(b);
  if (x.whole != y.whole) return x.whole < y.whole ? -1 : 1;
  // Decimal fractions: "457" against "5" compares 0.457 with 0.5.
  const size_t n = std::max(x.fraction.size(), y.fraction.size());
  const std::string fx = x.fraction + std::string(n - x.fraction.size(), '0');
  const std::string fy = y.fraction + std::string(n - y.fraction.size(), '0');
  if (fx != fy) return fx < fy ? -1 : 1;
  const size_t m = std::max(x.rest.size(), y.rest.size());
  for (size_t i = 0; i < m; ++i) {
    const long p = i < x.rest.size() ? x.rest[i] : 0, q = i < y.rest.size() ? y.rest[i] : 0;
    if (p != q) return p < q ? -1 : 1;
  }
  return 0;
}

UpdateOffer JudgeVersionText(const std::string& firstLine, const std::string& ownVersion, std::string& shown) {
  std::string t = TrimBlanksTabs(firstLine.substr(0, 255));
  while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t.pop_back();
  if (!t.empty() && (t[0] == 'V' || t[0] == 'v')) t.erase(0, 1);
  shown = t.substr(0, kMaxPlaceholder);
  if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) return UpdateOffer::Nothing;
  const int c = CompareVersionTexts(t, ownVersion);
  if (c == 0) return UpdateOffer::Current;
  return c > 0 ? UpdateOffer::Newer : UpdateOffer::Nothing;
}

}  // namespace zor
