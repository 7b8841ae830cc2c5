// The Help menu's rules without a screen: where the program's help pages,
// the manual and the new-features page are, which page a help context opens,
// the help files of loaded libraries, the web addresses the menu may offer,
// and the update check's reading of the published version text.
//
// The help is a set of HTML pages in the Help folder of the program folder;
// Help/contexts.txt maps help context numbers to pages ("81 index.htm", one
// pair a line, "//" comments). A missing page or manual is reported with
// message 256 and the path.
//
// The web addresses come from the first of UserFolder()/zor_web.txt and
// ProgramFolder()/zor_web.txt that exists, one "Key=address" a line (keys
// HelpIndex, Website, UpdateVersion, UpdatePage); a menu item whose address
// is not set is not offered. Only http and https addresses are taken.
//
// How to use it:
//   const std::string page = HelpPageToShow(81);   // "" after a message
//   if (!WebAddresses().UpdateVersion.empty()) ...  // the update item exists
//   AnswerUpdateCheck(UpdateVersionFilePath(), kDocumentProgramVersion);
#pragma once
#include <string>
#include <vector>

namespace zor {

inline constexpr char kHelpFolderName[] = "Help";
inline constexpr char kHelpIndexPage[] = "index.htm";
inline constexpr char kHelpContextsFile[] = "contexts.txt";
inline constexpr char kManualFileName[] = "ZOR_MANUAL.PDF";
inline constexpr char kNewFeaturesPage[] = "NewFeatures.htm";
inline constexpr char kWebAddressesFile[] = "zor_web.txt";
inline constexpr char kVersionFileName[] = "zor_version.txt";
// The help context of the main window (the Help Index).
inline constexpr int kMainWindowHelpContext = 81;

std::string HelpFolder();
// The page of a help context (the index page for 0 and for contexts the
// map does not name), found without regard to letter case; "" when missing.
// The topics of the program's own tables are pages made from those tables
// (see GeneratedHelpPage): 1001.. a built-in function, 2001.. a property
// function, 3001.. a built-in substance.
std::string HelpPageFor(int context);
// The same, reporting a missing page with message 256 (the path in %%1).
std::string HelpPageToShow(int context);
// The name under which the page of a context describes its window or
// dialog (the third column of the contexts list); "" when the context opens
// a page as a whole.
std::string HelpSectionFor(int context);
// Pages made from the program's own tables, named like files of the help
// folder: "functions.htm" (every built-in and property function),
// "function_1012.htm", "property_2006.htm" and "substance_3026.htm" (the
// topic of that help context). Answers whether name is such a page; html
// gets the page.
bool GeneratedHelpPage(const std::string& name, std::string& html);
inline constexpr char kFunctionListPage[] = "functions.htm";
// The help contexts the program asks for that name topics, not tables: the
// contexts listed in Help/contexts.txt.
std::vector<int> MappedHelpContexts();

// The manual (PDF) of the program folder, else the one a build made beside
// its programs; "" when missing.
std::string ManualPath();
// The manual, reporting a missing one with message 256.
std::string ManualToShow();
// The new-features page; "" when there is none (the item is then disabled).
std::string NewFeaturesPath();

// The help files of loaded outside libraries, one per item of the library
// help submenu (the library loader fills it).
enum class LibraryHelpForm { Viewer, OldWindowsHelp, Missing };
// Entry `index` of the list with every "&" removed, and how it is shown:
// .HLP files are of a help system that is not supported; anything else goes
// to the desktop's viewer. An old-style file or a missing one is reported.
LibraryHelpForm LibraryHelpToShow(int index, std::string& path);

struct WebAddressList {
  std::string HelpIndex;      // the online copy of the help
  std::string Website;        // the program's web site
  std::string UpdateVersion;  // the one-line version text of the latest release
  std::string UpdatePage;     // where the latest release is fetched
};
// Read from zor_web.txt (user folder first, then program folder) each time.
WebAddressList WebAddresses();
// Parses the lines of such a file.
WebAddressList ParseWebAddresses(const std::string& text);

// ---- Update check ----

// Where the fetched version text is kept (the start-up box reads it too).
std::string UpdateVersionFilePath();
// Compares two version texts as numbers ("9.457" < "9.5" < "10.0"); texts
// that hold no number compare as 0. Answers -1, 0 or 1.
int CompareVersionTexts(const std::string& a, const std::string& b);
enum class UpdateOffer { Nothing, Current, Newer };
// The first line of a version file against the program's own version: a
// leading "V" or "v" is dropped; an empty text, one without a number or an
// older version offer nothing. `shown` gets the published text (at most 120
// characters).
UpdateOffer JudgeVersionText(const std::string& firstLine, const std::string& ownVersion, std::string& shown);

}  // namespace zor
