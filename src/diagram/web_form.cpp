/*
 * Turns the Diagram model into the lines of the web-form description and the side files they name,
 * and first judges whether a document can be offered that way. WebFormDescriptionLines walks
 * texts, drawn objects, check boxes, radio groups and buttons in that order and only collects the
 * side files; WriteWebFormDescription then writes those files and, last, the description. Text
 * bound for a line passes through Cp, so it cannot start a field or line of its own. Writing does
 * not repeat the limits check, so the caller runs that first. DiagramWebForms ties this to the
 * process-wide model and to the screen held in g_screen.
 */
#include "diagram/web_form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "core/binio.h"
#include "core/errors.h"
#include "core/host.h"
#include "core/message_ids.h"
#include "core/numformat.h"
#include "core/paths.h"
#include "core/startup.h"
#include "core/textutil.h"
#include "documents/rich_text.h"

namespace zor {
namespace {

// Counted in code page 1252 bytes, tabs included; the CR LF that WriteWebFormDescription appends
// comes on top.
constexpr size_t kMaxLine = 255;
constexpr char kTab = '\t';
// The colour a rich-text run without its own colour is shown in: the
// system's window-text colour, which colour values write as a negative number.
constexpr int32_t kWindowTextColour = static_cast<int32_t>(0xFF000008u);

// Variable numbers count from 1. Zero, a negative number or one past NVars gives nullptr, and the
// callers then fall back on the name stored in the item itself, without units.
const VariableRec* MainVar(const BlockRec& main, int no) {
  return no >= 1 && no <= main.NVars() ? &main.Var(no) : nullptr;
}

bool Is(const DiagramTextRec& t, DiagTextType k) { return t.TextType == static_cast<uint8_t>(k); }

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be -61, fall below 0x20
// and be blanked, which would break every accented letter.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
bool HasControl(std::string_view s) { return std::any_of(s.begin(), s.end(), IsControl); }

// A text of the document as the description can carry it: a tab would start
// another field and a line break another line (an item nobody made), so
// every control character is written as a blank.
std::string Blanked(std::string_view text) {
  std::string s(text);
  std::replace_if(s.begin(), s.end(), IsControl, ' ');
  return s;
}
// Blanking comes first and replaces one character by one blank, so "a\r\nb" becomes "a", two
// blanks, "b". The tabs between fields are added after this step and therefore survive.
std::string Cp(std::string_view utf8) { return Utf8ToCp1252(Blanked(utf8)); }

// A line as it is assembled: fields converted to code page 1252 as they are
// added, and whatever passes 255 characters lost when the line is cut.
class Line {
 public:
  explicit Line(std::string_view head) { Text(head); }
  // Adds a field without a tab behind it, which is how a line whose last field is not closed by a
  // tab ends. Head words and values alike go through Cp here.
  Line& Text(std::string_view utf8) {
    s_ += Cp(utf8);
    return *this;
  }
  Line& Tab() {
    s_ += kTab;
    return *this;
  }
  // A field followed by a tab.
  Line& F(std::string_view utf8) { return Text(utf8).Tab(); }
  // Integer arguments land here and come back to the text overload as decimal digits.
  Line& F(long long v) { return F(std::to_string(v)); }
  Line& Flag(bool b) { return F(b ? "1" : "0"); }
  // Colours are held unsigned but written signed: 0x80000005 comes out as -2147483643, while 0xFF
  // stays 255.
  Line& Colour(uint32_t c) { return F(static_cast<int32_t>(c)); }
  // The text is already converted when it is measured, so a character that takes three bytes in
  // UTF-8 counts once. The cut may fall inside a field or drop whole fields at the end.
  std::string Cut() const { return s_.size() > kMaxLine ? s_.substr(0, kMaxLine) : s_; }
  std::string Whole() const { return s_; }

 private:
  std::string s_;
};

// "LABEL", "INPUT", "DROPDOWN" or "OUTPUT" with the common tail; drop-down
// items follow. Button kinds give nothing.
void AddTextItem(const WebFormSource& src, const DiagramTextRec& t, std::vector<std::string>& lines) {
  // The three kinds that give a line are tested first; the rest of the method relies on exactly
  // one of label, input or output being true.
  const bool input = Is(t, DiagTextType::inputvar), output = Is(t, DiagTextType::outputvar);
  if (!Is(t, DiagTextType::justtext) && !input && !output) return;
  const SmallRect& r = t.theRect;
  // Left and width are variables because a displayed variable name, units or a drop-down change
  // them below; top and height go out as the rectangle has them.
  int left = r.Left, width = r.Right - r.Left;
  const int top = r.Top, height = r.Bottom - r.Top;
  const VariableRec* v = MainVar(*src.main, t.VarNo);
  // The variable's current name wins over the one stored in the item. ItemsWithControlCharacters
  // makes the same choice, so a warning names the item as the description does.
  const std::string name = v != nullptr ? v->Name : t.VarName;
  const std::string units = v != nullptr ? v->Units : std::string();
  const DecForm format = v != nullptr ? v->DisplayF : DecForm{};
  const bool dropDown = input && t.DropDown.has_value();
  // The position written is that of the value, which stands to the right of the variable name: a
  // left edge of 10 with a name 30 wide gives 40.
  if (!Is(t, DiagTextType::justtext) && t.ShowVar) left += t.VarNameWidth;
  Line line(Is(t, DiagTextType::justtext) ? "LABEL" : dropDown ? "DROPDOWN" : input ? "INPUT" : "OUTPUT");
  line.Tab();
  if (Is(t, DiagTextType::justtext)) {
    line.F(t.theText);
  } else {
    line.F(name).F(units).Flag(t.ShowVar).Flag(t.WithUnits);
    if (dropDown) {
      // The item count tells a reader how many of the following lines belong to this drop-down, so
      // it has to match the lines pushed at the end of the method.
      line.F(static_cast<long long>(t.DropDown->Items.size())).F(t.DropDownIndex);
      // A drop-down has a width of its own, so neither the rectangle nor the widths of name and
      // units play a part.
      width = t.DropDownWidth;
    } else if (input) {
      // An input without a variable in the main block is written with the open limits and the
      // default format.
      line.F(t.theText)
          .F(FormatNumber(v != nullptr ? v->Lower : kOpenLower, format))
          .F(FormatNumber(v != nullptr ? v->Upper : kOpenUpper, format))
          .F(FormatCodeText(format));
      // What is left is the edit field alone: a rectangle 200 wide with units of 20 and a name of
      // 30 gives 150.
      if (t.WithUnits) width -= t.UnitsWidth;
      if (t.ShowVar) width -= t.VarNameWidth;
    } else {
      line.F(t.theText).F(FormatCodeText(format));
    }
  }
  line.F(left).F(top).F(width).F(height).F(t.SizeNo).F(t.FontNo).F(t.StyleNo).Colour(t.TextColor);
  line.Text(std::to_string(static_cast<int32_t>(t.FillColor)));
  lines.push_back(line.Cut());
  // The entries follow their head line directly and uncut, one line each.
  if (dropDown)
    for (const std::string& item : t.DropDown->Items) lines.push_back(Cp(item));
}

bool LineNeedsPicture(const PlotObject& o) {
  const SmallRect& r = o.theRect;
  // A rule is horizontal or vertical, so a line whose ends differ in both directions is drawn as a
  // picture: (10,90) to (110,30) needs one, (10,40) to (110,40) does not. An arrow head or a line
  // number above 2 needs one whatever the direction.
  return (r.Left != r.Right && r.Top != r.Bottom) || o.ArrowHead != 0 || o.LineNo > 2;
}

// The plain text of a rich-text item as the text file holds it, and the
// character format at its start (where the control's selection lies).
void RichItemText(const DiagramObject& o, std::string& text, RichCharFormat& format) {
  // Both results are reset before reading, so rich text that cannot be read leaves an empty text
  // and the default format. The reason is dropped, and AddObject still writes the MEMO line and
  // its file.
  RichText block;
  std::string reason;
  text.clear();
  format = RichCharFormat{};
  if (!ReadRichText(std::string_view(reinterpret_cast<const char*>(o.RichText.data()), o.RichText.size()), block,
                    reason))
    return;
  bool found = false;
  // The first run that is not a picture decides the format. The flag is needed because the inner
  // break leaves only the runs of one paragraph; without it a later paragraph would overwrite the
  // format.
  for (const RichParagraph& p : block.paragraphs) {
    for (const RichRun& run : p.runs)
      if (!run.picture) {
        format = run.format;
        found = true;
        break;
      }
    if (found) break;
  }
  const std::string plain = RichTextPlain(block.paragraphs);
  std::string crlf;
  for (size_t i = 0; i < plain.size(); ++i) {
    // A carriage return is added only where the line feed lacks one, so text that already has CR
    // LF is not doubled.
    if (plain[i] == '\n' && (i == 0 || plain[i - 1] != '\r')) crlf += '\r';
    crlf += plain[i];
  }
  // Closes the last line. An empty text stays empty, so its file has no bytes rather than one
  // blank line.
  if (!crlf.empty()) crlf += "\r\n";
  text = Utf8ToCp1252(crlf);  // a file of its own: its lines are the text's
}

void AddObject(const WebFormSource& src, const std::string& imgs, int n, std::vector<std::string>& lines,
               std::vector<WebFormFile>& files) {
  // n counts from 1 and appears in the file names, while the list and WebFormFile::object count
  // from 0. A kind that writes nothing still uses up its number, so the names can have gaps.
  const DiagramObject& obj = src.diagram->ObjectList[static_cast<size_t>(n - 1)];
  const PlotObject& o = obj.Rec;
  const SmallRect& r = o.theRect;
  const std::string picture = "IMG" + std::to_string(n) + ".gif";
  // Only notes that a picture is wanted; the drawing happens later in WriteWebFormDescription,
  // which hands the object index to the picture writer.
  auto addPicture = [&] {
    WebFormFile f;
    f.path = JoinPath(imgs, picture);
    f.picture = true;
    f.object = n - 1;
    files.push_back(std::move(f));
  };
  switch (static_cast<PlotObjectKind>(o.ObjectType)) {
    case PlotObjectKind::Line:
      if (LineNeedsPicture(o)) {
        addPicture();
        // A line drawn upwards has its Top below its Bottom, so the smaller of the two is the
        // picture's upper edge: 90 and 30 give 30.
        lines.push_back(Line("LINE").Tab().F(picture).F(r.Left).Text(std::to_string(std::min(r.Top, r.Bottom))).Whole());
      } else {
        // The absolute differences give a rule a size that does not depend on the direction in
        // which it was drawn.
        lines.push_back(Line("Rule")
                            .Tab()
                            .F(r.Left)
                            .F(r.Top)
                            .F(std::abs(r.Right - r.Left))
                            .F(std::abs(r.Bottom - r.Top))
                            .F(o.LineNo)
                            .Colour(o.LineColor)
                            .Cut());
      }
      break;
    case PlotObjectKind::Box:
      // Colour already closes its field, so the extra tab leaves one empty field at the end of the
      // line.
      lines.push_back(Line("BOX")
                          .Tab()
                          .F(r.Left)
                          .F(r.Top)
                          .F(r.Right - r.Left)
                          .F(r.Bottom - r.Top)
                          .Colour(o.FillColor)
                          .Colour(o.LineColor)
                          .Tab()
                          .Cut());
      break;
    case PlotObjectKind::Circle:
    case PlotObjectKind::Meta:
    case PlotObjectKind::PolyLine:
    case PlotObjectKind::PolyBox:
      // These four kinds share one keyword and carry only file name and position. The keyword is
      // JPG although the file is named .gif.
      addPicture();
      lines.push_back(Line("JPG").Tab().F(picture).F(r.Left).Text(std::to_string(r.Top)).Whole());
      break;
    case PlotObjectKind::RichText: {
      WebFormFile f;
      f.path = JoinPath(imgs, "MEMO" + std::to_string(n) + ".txt");
      RichCharFormat format;
      RichItemText(obj, f.text, format);
      // Half-points become pixels at 96 to the inch, since 72 points of two halves make 144: 24
      // gives 16 and 20 gives 13.33, rounded to 13. The line carries one more than that, 17 and
      // 14.
      const int pixels = static_cast<int>(std::lround(format.halfPoints * 96.0 / 144.0));
      // Red and blue change places: the run holds red in the high byte, the description in the low
      // one, so 0xFF0000 is written as 255.
      const int32_t colour = format.colour ? static_cast<int32_t>(((*format.colour & 0xFF) << 16) |
                                                                  (*format.colour & 0xFF00) |
                                                                  ((*format.colour >> 16) & 0xFF))
                                           : kWindowTextColour;
      lines.push_back(Line("MEMO")
                          .Tab()
                          .F(f.path)
                          .F(r.Left)
                          .F(r.Top)
                          .F(r.Right - r.Left)
                          .F(r.Bottom - r.Top)
                          .F(format.face.empty() ? src.controlFont : format.face)
                          .F(pixels + 1)
                          .Flag(format.bold)
                          .Flag(format.italic)
                          .F(colour)
                          .Cut());
      // The record is moved only after the line is built, because the line reads its path.
      files.push_back(std::move(f));
      break;
    }
    default:
      break;
  }
}

// Keeps the two lowest style bits, so 7 is written as 3.
int StyleOf(const DiagramControlRec& c) { return c.FontStyle & 3; }

// The items whose texts hold control characters (written as blanks), named
// for the warning: the texts the description writes of each item.
std::vector<std::string> ItemsWithControlCharacters(const WebFormSource& src) {
  std::vector<std::string> items;
  auto any = [](const std::vector<std::string>& texts) { return std::any_of(texts.begin(), texts.end(), HasControl); };
  auto name = [](const std::string& kind, const std::string& text) { return kind + " \"" + Blanked(text) + "\""; };
  for (const DiagramTextRec& t : src.diagram->TextList) {
    if (t.Hidden) continue;
    const VariableRec* v = MainVar(*src.main, t.VarNo);
    const std::string var = v != nullptr ? v->Name : t.VarName;
    std::vector<std::string> texts = {t.theText, var, v != nullptr ? v->Units : std::string()};
    if (t.DropDown) texts.insert(texts.end(), t.DropDown->Items.begin(), t.DropDown->Items.end());
    const bool label = Is(t, DiagTextType::justtext);
    if (any(texts)) items.push_back(name(label ? "the text item" : "the item of", label ? t.theText : var));
  }
  for (const DiagramCheckBoxRec& c : src.diagram->CheckButtonList) {
    std::vector<std::string> texts = c.DoWhenChecked;
    texts.insert(texts.end(), c.DowhenNotChecked.begin(), c.DowhenNotChecked.end());
    texts.push_back(c.Caption);
    if (any(texts)) items.push_back(name("the check box", c.Caption));
  }
  // Radio groups have no caption to be named by, so the warning gives their position, counted from
  // 1 over all groups.
  int group = 0;
  for (const DiagramRadioGroupRec& g : src.diagram->RadioGroupList) {
    ++group;
    std::vector<std::string> texts = g.Items;
    for (const std::vector<std::string>& s : g.DowhenChecked) texts.insert(texts.end(), s.begin(), s.end());
    if (any(texts)) items.push_back("radio group " + std::to_string(group));
  }
  for (const DiagramButtonRec& b : src.diagram->ButtonList)
    if (b.WindowNo == 0 && (HasControl(b.Caption) || HasControl(b.LinkButtonFileName)))
      items.push_back(name("the button", b.Caption));
  return items;
}

}  // namespace

// The first test that fails decides the message, so moving a test changes what the user is told.
// The tests only read, and nothing is shown here.
WebFormRefusal FindWebFormRefusal(const std::string& programFile, const DistributableSettings& s,
                                  const DiagramModel& m, const BlockRec& main) {
  if (FileNamePart(programFile).find(' ') != std::string::npos) return {kMsgDistributableNameSpaces, ""};
  int documents = 0;
  // A slot may hold something other than a document, such as a separator, and is then not counted.
  // No document at all passes.
  for (const DistributableSlot& slot : s.Slots) documents += slot.HoldsDocument() ? 1 : 0;
  if (documents > 1) return {kMsgWebDistributableOneFile, ""};
  if (!m.HotAreaList.empty()) return {kMsgWebDistributableUnsupported, "Child Diagram windows"};
  // Buttons of child windows are tested as well, though the description later writes only those of
  // the main window.
  for (const DiagramButtonRec& b : m.ButtonList) {
    switch (b.ButtonType) {
      case TButtonType::LinkBButton: return {kMsgWebDistributableUnsupported, "Link buttons"};
      case TButtonType::PlotBButton: return {kMsgWebDistributableUnsupported, "Plot buttons"};
      case TButtonType::MovieBButton: return {kMsgWebDistributableUnsupported, "Movie buttons"};
      default: break;
    }
  }
  for (const DiagramTextRec& t : m.TextList) {
    if (t.Hidden) continue;
    const VariableRec* v = MainVar(main, t.VarNo);
    if (Is(t, DiagTextType::inputvar)) {
      if (t.Slider) return {kMsgWebDistributableUnsupported, "Slider controls"};
      // Without a variable there are no limits or units to look at.
      if (v == nullptr) continue;
      // A drop-down offers a list and is written without limits, so limits set by other variables
      // do not matter for it.
      if (!t.DropDown && (v->LowerVarNo > 0 || v->UpperVarNo > 0))
        return {kMsgWebDistributableGuessVariables, v->Name};
      // Drop-down inputs are held to the units test too: the web form has no
      // string variable to take their units from either.
      if (v->Units.size() > 1 && v->Units.back() == '$') return {kMsgWebDistributableUnitVariables, v->Name};
    } else if (Is(t, DiagTextType::outputvar)) {
      if (v != nullptr && (v->GuessVarNo > 0 || v->LowerVarNo > 0 || v->UpperVarNo > 0))
        return {kMsgWebDistributableGuessVariables, v->Name};
    }
  }
  return {};
}

bool CheckWebFormLimits(const std::string& programFile, const DistributableSettings& s) {
  // Message 0 means nothing was refused, and then no alert appears. Note the sense of the answer:
  // true tells the caller to stop.
  const WebFormRefusal why = FindWebFormRefusal(programFile, s, TheDiagram(), MainBlock());
  if (why.message == 0) return false;
  SetPlaceholder(1, why.subject);
  Alert(LoadMessage(why.message), kAlertError, true);
  return true;
}

std::string FormatCodeText(DecForm f) {
  std::string letter;
  switch (f.Style) {
    case DecStyle::FloatDecimal: letter = "E"; break;
    case DecStyle::FixedDecimal: letter = "F"; break;
    case DecStyle::Auto: letter = "A"; break;
    case DecStyle::StrVar: letter = "S"; break;
    case DecStyle::EngDecimal: letter = "G"; break;
    case DecStyle::TimeForm: letter = "T"; break;
    default: break;  // NoShow: the digits alone
  }
  // The digits are written even when they are zero, so a string format gives "S0".
  return letter + std::to_string(f.Digits);
}

std::string WebFormDescriptionName(const std::string& programFile) {
  // Only the file name is searched: a folder named "x.exe" keeps its name.
  const std::string name = FileNamePart(programFile);
  // The folder keeps its closing separator, so the pieces can be joined again without adding one.
  const std::string folder = programFile.substr(0, programFile.size() - name.size());
  // The position found in the upper-case copy is used on the name itself, so UpperCase must not
  // change the length. "a.exe.old" is cut at 1 and becomes "a.DLY".
  const size_t at = UpperCase(name).find(".EXE");
  return folder + (at == std::string::npos ? name : name.substr(0, at)) + ".DLY";
}

std::vector<std::string> WebFormDescriptionLines(const WebFormSource& src, const std::string& imgsFolder,
                                                 std::vector<WebFormFile>& files) {
  // Six lines always come first, before any item. The tab of the ID line is added outside Cp,
  // which would have turned it into a blank.
  std::vector<std::string> lines = {"1.1",
                                    "Version=" + Cp(src.version),
                                    "ID=" + Cp(src.id1) + kTab + Cp(src.id2),
                                    "Reserved 1",
                                    "Reserved 2",
                                    Line("SCREEN").Tab().F(src.clientWidth).Text(std::to_string(src.clientHeight)).Whole()};
  const DiagramModel& m = *src.diagram;
  // The warnings are raised from the stored texts, because the finished lines no longer show what
  // was blanked.
  for (const std::string& item : ItemsWithControlCharacters(src))
    Warnings().AddWarning("The web form shows the tabs and line breaks in " + item + " as blanks.");
  for (const DiagramTextRec& t : m.TextList)
    if (!t.Hidden) AddTextItem(src, t, lines);
  for (size_t n = 1; n <= m.ObjectList.size(); ++n) AddObject(src, imgsFolder, static_cast<int>(n), lines, files);
  for (const DiagramCheckBoxRec& c : m.CheckButtonList) {
    // A check box is a block: this head, the statements for checked, "--", the statements for
    // unchecked, "<>". Both marks are written even when there are no statements, so the two halves
    // can be told apart.
    lines.push_back(Line("CHECKBOX")
                        .Tab()
                        .F(c.Caption)
                        .F(c.HoldLeft)
                        .F(c.HoldTop)
                        .F(c.Width)
                        .F(c.Height)
                        .F(c.FontSize)
                        .F(src.controlFont)
                        .F(StyleOf(c))
                        .Colour(c.FontColor)
                        .Text(std::to_string(static_cast<int32_t>(c.Color)))
                        .Cut());
    for (const std::string& s : c.DoWhenChecked) lines.push_back(Cp(s));
    lines.push_back("--");
    for (const std::string& s : c.DowhenNotChecked) lines.push_back(Cp(s));
    lines.push_back("<>");
  }
  for (const DiagramRadioGroupRec& g : m.RadioGroupList) {
    // The head carries the number of captions, which follow one to a line. After them come the
    // statements of each choice, and "<>" ends the block.
    lines.push_back(Line("RADIO")
                        .Tab()
                        .F(g.HoldLeft)
                        .F(g.HoldTop)
                        .F(g.Width)
                        .F(g.Height)
                        .F(static_cast<long long>(g.Items.size()))
                        .F(g.Columns)
                        .F(g.FontSize)
                        .F(src.controlFont)
                        .F(StyleOf(g))
                        .Colour(g.FontColor)
                        .Colour(g.Color)
                        .Cut());
    for (const std::string& caption : g.Items) lines.push_back(Cp(caption));
    for (size_t i = 0; i < g.Items.size(); ++i) {
      // The separator stands between choices, so three items give two of them, and a choice
      // without statements still keeps its place. A statement list shorter than the items is
      // treated as empty for the rest.
      if (i > 0) lines.push_back("--");
      if (i < g.DowhenChecked.size())
        for (const std::string& s : g.DowhenChecked[i]) lines.push_back(Cp(s));
    }
    lines.push_back("<>");
  }
  bool calc = false;
  for (const DiagramButtonRec& b : m.ButtonList) {
    if (b.WindowNo != 0) continue;  // only the main window's buttons
    const char* head = nullptr;
    switch (b.ButtonType) {
      case TButtonType::CalcBButton: head = "CALCBUTTON"; break;
      case TButtonType::SaveBButton: head = "SAVEBUTTON"; break;
      case TButtonType::LoadBButton: head = "LOADBUTTON"; break;
      case TButtonType::HelpBButton: head = "HELPBUTTON"; break;
      default: break;
    }
    // Kinds without a keyword, such as print buttons, are passed over without a message.
    if (head == nullptr) continue;
    Line line(head);
    line.Tab().F(b.Caption).F(b.HoldLeft).F(b.HoldTop).F(b.Width).F(b.Height);
    if (b.ButtonType == TButtonType::HelpBButton) line.F(b.LinkButtonFileName);
    lines.push_back(line.Cut());
    // Set only once the line is written, so a calculate button on a child window does not suppress
    // the default one below.
    calc = calc || b.ButtonType == TButtonType::CalcBButton;
  }
  // A form needs a way to start the calculation, so one is placed against the right edge near the
  // bottom: a client area of 640 by 480 puts it at 540, 430, sized 100 by 25.
  if (!calc)
    lines.push_back(
        Line("CALCBUTTON").Tab().F("Solve").F(src.clientWidth - 100).F(src.clientHeight - 50).F(100).F(25).Whole());
  return lines;
}

namespace {

// The path is set as the placeholder before the message is loaded and shown, so that the text
// names the file.
void ReportSaveFailure(const std::string& path) {
  SetPlaceholder(1, path);
  Alert(LoadMessage(kMsgSaveFailed), kAlertError, true);
}

}  // namespace

bool WriteWebFormDescription(const WebFormSource& src, const std::string& programFile,
                             const WebFormPictureWriter& pictures) {
  const std::string folder = FolderPart(programFile);
  // A program name without a folder means the current one, hence the ".".
  const std::string imgs = JoinPath(folder.empty() ? "." : folder, "IMGS");
  std::error_code ec;
  // The files go into IMGS itself, never where a link at its name points.
  if (std::filesystem::is_symlink(imgs, ec)) {
    ReportSaveFailure(imgs + "/");
    return false;
  }
  // Follows links, which is why the link test has to come before it. The error_code forms report
  // failure through ec instead of throwing.
  if (!std::filesystem::is_directory(imgs, ec)) {
    std::filesystem::create_directory(imgs, ec);
    // Looks again after creating, so that going on depends on a folder really being there and not
    // just on the call's answer.
    if (ec || !std::filesystem::is_directory(imgs, ec)) {
      ReportSaveFailure(imgs + "/");
      return false;
    }
  }
  std::vector<WebFormFile> files;
  // The description and its text files are 8-bit text, as their readers
  // take them: the letters they write as '?' are named before they are.
  Cp1252Losses losses;
  // Nothing has been written yet apart from the folder; this call fills files, and the rich texts
  // are converted here too, while losses is alive.
  const std::vector<std::string> lines = WebFormDescriptionLines(src, imgs, files);
  if (!losses.Letters().empty())
    Warnings().AddWarning(FileNamePart(WebFormDescriptionName(programFile)) +
                          " cannot store these characters, written as ?: " + losses.Letters());
  // A link planted at a file's name is replaced, never written through (the
  // pictures' writer replaces too).
  AtomicWriteOptions exactly;
  exactly.FollowLink = false;
  for (const WebFormFile& f : files) {
    // An empty picture writer counts as a failure, so a diagram that needs a picture cannot be
    // written without a screen, while one without pictures can.
    const bool ok =
        f.picture ? pictures && pictures(*src.diagram, f.object, f.path) : WriteFileAtomic(f.path, f.text, nullptr, exactly);
    if (!ok) {
      ReportSaveFailure(f.path);
      return false;
    }
  }
  std::string text;
  // The last line gets its CR LF as well.
  for (const std::string& l : lines) text += l + "\r\n";
  const std::string name = WebFormDescriptionName(programFile);
  // Comes after the side files, so a failure among them leaves no new description naming files
  // that are not there. Side files written before the failure stay.
  if (!WriteFileAtomic(name, text, nullptr, exactly)) {
    ReportSaveFailure(name);
    return false;
  }
  return true;
}

namespace {

// The screen installed by the Diagram window; none in the console program.
WebFormScreen* g_screen = nullptr;

class DiagramWebForms : public WebFormWriter {
 public:
  bool Offered() const override { return true; }
  bool CheckLimits(const std::string& programFile, const DistributableSettings& s) override {
    return CheckWebFormLimits(programFile, s);
  }
  bool Write(const std::string& programFile, const DistributableSettings& s) override {
    // Size and font start with the defaults of WebFormSource and keep them when no screen is
    // installed.
    WebFormSource src;
    src.diagram = &TheDiagram();
    src.main = &MainBlock();
    src.version = kProgramVersion;
    src.id1 = FileNamePart(programFile);
    // The first slot with a document names it; without one the second ID field stays empty.
    for (const DistributableSlot& slot : s.Slots)
      if (slot.HoldsDocument()) {
        src.id2 = FileNamePart(slot.FileName);
        break;
      }
    WebFormPictureWriter pictures;
    if (g_screen != nullptr) {
      g_screen->ClientSize(src.clientWidth, src.clientHeight);
      src.controlFont = g_screen->ControlFont();
      // Captures nothing and reads g_screen again when called, so a screen removed in the meantime
      // makes the picture fail instead of being used.
      pictures = [](const DiagramModel& m, int object, const std::string& path) {
        return g_screen != nullptr && g_screen->WritePicture(m, object, path);
      };
    }
    return WriteWebFormDescription(src, programFile, pictures);
  }
};

}  // namespace

// The pointer is kept, not owned: the caller must install nullptr before the screen is destroyed.
void InstallWebFormScreen(WebFormScreen* screen) { g_screen = screen; }

WebFormWriter& DiagramWebFormWriter() {
  static DiagramWebForms writer;  // one for the process, as the Diagram model
  return writer;
}

}  // namespace zor
