// The web-form description of a distributable program: a text file beside
// the program (its name with ".DLY") that lists the Diagram window's items
// line by line, and a folder IMGS beside it with a GIF picture of each drawn
// object a web page cannot draw itself ("IMG" n ".gif") and the plain text of
// each rich-text item ("MEMO" n ".txt"), n counting the object list from 1.
// Whatever serves the web form reads only these files.
//
// The description is code page 1252 with CR LF line ends and tab-separated
// fields. Lines of text items, rules, boxes, rich text, check boxes, radio
// groups and buttons are cut to 255 characters; lines that copy a list entry
// (drop-down items, radio captions, statement lines) are written whole.
//
// How to use it (the distributable builder does this through WebForms()):
//   if (CheckWebFormLimits(program, settings)) return;   // message shown
//   ... build the program ...
//   WriteWebFormDescription(source, program, pictureWriter);
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "core/model.h"
#include "diagram/diagram_model.h"
#include "documents/distributable.h"

namespace zor {

// Why a document cannot be offered as a web form: a message id (921 to 925)
// with the text for %%1; message 0 when it can.
struct WebFormRefusal {
  int message = 0;
  std::string subject;
  bool operator==(const WebFormRefusal&) const = default;
};
// The checks in order: a blank in the program's file name (not its folder),
// more than one document, hot areas, link/plot/movie buttons (any window),
// then the shown input and output items (sliders, limits or guesses set by
// other variables, units taken from a string variable).
WebFormRefusal FindWebFormRefusal(const std::string& programFile, const DistributableSettings& s,
                                  const DiagramModel& m, const BlockRec& main);
// The same over TheDiagram() and MainBlock(): shows the message as an error
// and answers true when the document cannot be offered.
bool CheckWebFormLimits(const std::string& programFile, const DistributableSettings& s);

// The display-format code: a letter by the style (E, F, none for NoShow, A,
// S, G, T) and the digits, so "F3" or "A4".
std::string FormatCodeText(DecForm f);

// The description's file name: the first ".EXE" of the program's file name
// (in any case) and what follows become ".DLY"; a name without it gets
// ".DLY" added. The folder is kept.
std::string WebFormDescriptionName(const std::string& programFile);

// What the description is made of.
struct WebFormSource {
  const DiagramModel* diagram = nullptr;
  const BlockRec* main = nullptr;
  int clientWidth = 600, clientHeight = 350;  // the main Diagram window's client area
  std::string version;                        // the program's version text
  std::string id1, id2;                       // the two fields of the ID line
  std::string controlFont = "Arial";          // face of the check boxes and radio groups
};

// A file of the IMGS folder that a line names: the picture of object
// `object` (0-based), or a rich-text item's plain text.
struct WebFormFile {
  std::string path;
  bool picture = false;
  int object = -1;
  std::string text;  // code page 1252, CR LF lines (rich text only)
};

// The lines of the description (code page 1252, without line ends) for a
// description whose IMGS folder is imgsFolder; the files those lines name
// are added to files.
std::vector<std::string> WebFormDescriptionLines(const WebFormSource& src, const std::string& imgsFolder,
                                                 std::vector<WebFormFile>& files);

// Draws object `object` of the model alone into a GIF with a transparent
// background at path; false when it cannot.
using WebFormPictureWriter = std::function<bool(const DiagramModel&, int object, const std::string& path)>;

// Writes the IMGS folder beside programFile with its pictures and texts, then
// the description. An IMGS folder that cannot be made, or a link at its
// name, gives message 616 and nothing is written; a link at a file's name is
// replaced by the file, never written through; the first file that cannot be written is reported
// (message 616 with its name) and the writing stops. Answers whether all was
// written.
bool WriteWebFormDescription(const WebFormSource& src, const std::string& programFile,
                             const WebFormPictureWriter& pictures);

// What the installed writer asks of the screen: the client size of the main
// Diagram window, the face of its controls and the pictures. Without a
// screen the size is 600 by 350 and no picture can be drawn.
class WebFormScreen {
 public:
  virtual ~WebFormScreen() = default;
  virtual void ClientSize(int& width, int& height) const = 0;
  virtual std::string ControlFont() const = 0;
  virtual bool WritePicture(const DiagramModel& m, int object, const std::string& path) = 0;
};
// nullptr: none.
void InstallWebFormScreen(WebFormScreen* screen);
// The Diagram's WebFormWriter (WebForms() once InstallDiagramModel ran).
WebFormWriter& DiagramWebFormWriter();

}  // namespace zor
