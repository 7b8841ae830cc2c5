// Links in the comments of the equations: "\\ZOR_" followed by window and
// command keywords shows windows and runs commands; "FILE:" followed by a
// file name opens a document here or hands a file that is no program to the
// desktop; any other link is a web or mail address for the screen to open.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zor {

class EquationsCommands;

// What the screen still has to do after the dispatcher ran a link.
struct LinkRequest {
  enum class Kind {
    None,          // done here (windows shown, commands run) or nothing to do
    OpenDocument,  // path: a document of this program (after the save question)
    OpenFile,      // path: a file for the desktop opener (after a Yes/No question)
    Refused,       // path: a program or a folder, never started
    NotFound,      // target: a FILE: link to no file
    Web            // target: http, https or mailto (the screen's link opener decides)
  };
  Kind kind = Kind::None;
  std::string path;
  std::string target;
  bool ranCommand = false;  // a calculation command ran
};

// Runs a link's text (at most 255 characters are used).
LinkRequest DispatchEquationsLink(const std::string& linkText, EquationsCommands& commands);

// The link that covers byte `pos` of a line: [first, second), or {-1, -1}.
// A link begins with two backslashes, "FILE:", "http://", "https://",
// "mailto:" or "www." and runs to a blank, a line break, a closing brace or
// a double quote.
std::pair<int, int> LinkAt(std::string_view line, int pos);

// Every link of a line, in order (one pass over the line).
std::vector<std::pair<int, int>> LinksIn(std::string_view line);

// Whether a file is a program or script that a link must never start: by its
// extension, or on this system by its execute permission.
bool IsExecutableFile(const std::string& path);

}  // namespace zor
