// The Diagram's data: every text item, drawn object, button, check box, radio
// group and hot area of the main Diagram window and of the child windows that
// its hot areas open. All lists live here, once; a child window works on the
// entries whose window number is its own. The window controls (drop-down
// lists, sliders, buttons, check boxes, radio groups) are data in this model;
// the windows are views over it.
//
// Items refer to one another by position, never by pointer: a group's member
// list holds indexes into the lists of its member kinds, and a member's
// inGroup is the position of its group in ObjectList. Pictures, rich text and
// the Report window's text are kept as the bytes they are stored in.
//
// Texts are UTF-8 in memory (code page 1252 in documents).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "equations/diagram_inputs.h"
#include "plots/model/plot_records.h"

namespace zor {

// Kinds of text item (one byte in the record).
enum class DiagTextType : uint8_t {
  justtext = 0,
  inputvar,
  outputvar,
  CalcButton,
  PlotButton,
  SaveButton,
  HelpButton,
  LinkButton,
  LoadButton,
  PrintButton,
  MovieButton,
  ToolbarButton
};

enum class OrientationType : uint8_t { Horizontal = 0, Vertical, Inclined };
enum class ArrowHeadType : uint8_t { none = 0, Filled, Open, Simple, Stick };
// The kind of the first selected item.
enum class PSelectType : uint8_t { pNone = 0, PText, PObject, PButton, PCB, PRG };

inline constexpr uint32_t kDiagramWhite = 0x00FFFFFF;
inline constexpr int16_t kUnmeasuredEdge = 9999;  // Right/Bottom not measured yet
// The least size of a drop-down input's control, on the screen and drawn.
inline constexpr int kDropDownMinWidth = 60;
inline constexpr int kDropDownHeight = 22;
inline constexpr int kDefaultSliderWidth = 150;     // a slider whose stored width is unusable
inline constexpr int kMaxRadioButtons = 8;
inline constexpr int32_t kGroupKindSeparator = 88;  // ends one member kind in a group list
inline constexpr int kReportTextWindow = -999;      // WindowNo of the Report's text object

// The drop-down list of a string or choice input.
struct DiagramDropDown {
  std::vector<std::string> Items;
  bool operator==(const DiagramDropDown&) const = default;
};

// The slider of a numeric input.
struct DiagramSlider {
  int Width = kDefaultSliderWidth;
  bool IntegerOnly = false;
  bool operator==(const DiagramSlider&) const = default;
};

// One text item: plain text, an input or an output of a Main variable.
struct DiagramTextRec {
  uint8_t TextType = 0;  // DiagTextType
  int16_t VarNo = 0;
  int16_t DropDownIndex = 0;
  std::optional<DiagramDropDown> DropDown;
  double Value = 0;
  // The stored 10 bytes of Value, written back while they still read as Value.
  std::array<uint8_t, 10> ValueBits{};
  SmallRect theRect, CopyRect;
  int16_t VarNo_Left = 0, VarNo_Top = 0, ColorVarNo = 0, SizeNo = 0, FontNo = 0, StyleNo = 0;
  int16_t Justification = 0;
  bool Opaque = false, Box = false, SliderShowValue = false, WithUnits = false, ShowVar = false;
  uint8_t Orientation = 0;  // OrientationType
  int16_t VarNameWidth = 0, UnitsWidth = 0, Angle = 0, WindowNo = 0, AlignID = 0, NDropDownStrings = 0;
  bool Hidden = false, Selected = false;
  // Non-zero: the drop-down's entries come from the file named by theText.
  int16_t FileNo = 0;
  int16_t HideVarNo = 0;
  int16_t Len = 0;
  std::string theText;
  std::string VarName;
  int32_t PurgeVarNo = 0;
  uint32_t TextColor = 0, FillColor = kDiagramWhite;
  int32_t DropDownWidth = 0;
  std::optional<DiagramSlider> Slider;
  int inGroup = -1;  // position of the owning group in ObjectList, -1 none
  bool Locked = false, HoldHidden = false, HoldLocked = false;
  // Modification time of the drop-down's entries file when it was read last
  // (not stored in documents).
  int64_t EntriesFileTime = 0;
  bool operator==(const DiagramTextRec&) const = default;
};

// A picture as documents store it: a Windows metafile with its mapping.
struct DiagramPicture {
  int16_t mm = 8, xExt = 0, yExt = 0;
  std::vector<uint8_t> Bits;
  bool operator==(const DiagramPicture&) const = default;
};

struct DiagramPoint {
  int16_t X = 0, Y = 0;
  bool operator==(const DiagramPoint&) const = default;
};

// One drawn object with what belongs to it: a picture's members (objects,
// then a TextSeparator object, then member text items), a group's member
// list, a rich-text block's bytes.
struct DiagramObject {
  PlotObject Rec;
  std::vector<DiagramObject> Members;
  std::vector<DiagramTextRec> MemberTexts;
  // A group's members: indexes into ObjectList, TextList, ButtonList,
  // CheckButtonList and RadioGroupList in turn, kGroupKindSeparator between
  // the kinds.
  std::vector<int32_t> GroupList;
  std::vector<uint8_t> RichText;  // PRTF: the text as stored (RTF)
  int InGroup = -1;               // position of the owning group in ObjectList
  bool operator==(const DiagramObject&) const = default;
};

// One Diagram button (eight kinds).
struct DiagramButtonRec {
  TButtonType ButtonType = TButtonType::CalcBButton;
  int32_t WindowNo = 0;
  int32_t Tag = 0;
  std::string Caption;
  int32_t LinkButtonNo = 0;
  std::string LinkButtonFileName;
  int32_t LinkBitmapNo = 0;
  bool WithSound = false, AutoRepeat = false, LockAspect = false, ShowButtons = false;
  int16_t NativeW = 0, NativeH = 0;
  std::array<int16_t, 4> VarNo{};
  bool SkipCalcButtonConfirms = false;
  int32_t CalcButtonTableID = 0;
  int32_t HideVarNo = 0;
  bool Hidden = false;
  uint8_t GlyphInd = 0;
  std::string GlyphFileName;  // a picture file shown on the button
  bool HasGlyph = false;      // the button shows a glyph picture
  bool Visible = true;
  // Where the button stands in Diagram coordinates: the one place that is
  // moved, saved and read (the control shows there less the scroll).
  int32_t HoldLeft = 0, HoldTop = 0, Width = 0, Height = 0;
  int inGroup = -1;
  bool Locked = false, HoldLocked = false, HoldHidden = false;
  bool Selected = false;  // selected in edit mode (never stored)
  bool operator==(const DiagramButtonRec&) const = default;
};

// Style and placement shared by check boxes and radio groups.
struct DiagramControlRec {
  int16_t WindowNo = 0;
  std::string Caption;
  std::array<int16_t, 4> VarNo{};
  int16_t HideVarNo = 0;
  bool Hidden = false;
  int16_t HoldLeft = 0, HoldTop = 0, Width = 0, Height = 0;
  uint32_t FontColor = 0, Color = 0;
  int16_t FontSize = 0;
  uint8_t FontStyle = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strike-out
  bool ExecuteonChange = false;
  int inGroup = -1;
  bool Locked = false, HoldLocked = false, HoldHidden = false;
  bool Selected = false;  // selected in edit mode (never stored)
  bool operator==(const DiagramControlRec&) const = default;
};

struct DiagramCheckBoxRec : DiagramControlRec {
  bool Checked = false;
  std::vector<std::string> DowhenNotChecked, DoWhenChecked;  // statement lines
  bool operator==(const DiagramCheckBoxRec&) const = default;
};

struct DiagramRadioGroupRec : DiagramControlRec {
  int16_t Columns = 1;
  int16_t FillColorVarNo = 0;
  std::vector<std::string> Items;                   // button captions
  std::vector<std::vector<std::string>> DowhenChecked;  // statement lines per button
  int ItemIndex = -1;
  int LastButtonChecked = -1;
  bool operator==(const DiagramRadioGroupRec&) const = default;
};

// The settings a window keeps in its settings record.
struct DiagramSettings {
  int16_t AnimationBarLeft = 10, AnimationBarTop = 10;
  DiagramPoint DiagramGridSpacing{0, 0};  // 0: never set (the grid dialog offers 24)
  SmallRect ToolBar{425, 15, 425, 15};  // Left, Top, Left + width, Top + height
  int16_t DiagramGridColorNo = 0;
  bool DrawGrid = false;
  bool ToolBarVisible = false;
  // The main window's animation bar.
  int16_t AnimationAction = 0, AnimationTable = 0, AnimationInterval = 0;
  bool AnimationBarHidden = true, AnimationLoop = false;
  bool operator==(const DiagramSettings&) const = default;
};

// A child Diagram window (THotAreaForm): the window a hot area opens.
struct HotAreaWindow {
  int DiagramWindowNo = -1;
  std::string Caption;
  int16_t Left = 0, Top = 0, Width = 500, Height = 250;
  int32_t InWindowNo = 0;
  bool ToolBarVisible = false;
  int16_t ToolBarLeft = 425, ToolBarTop = 15;
  bool GotoDBtnVisible = true;
  SmallRect GotoDRect, UpaLevelRect;  // navigation buttons' bounds
  std::string GotoCaption = "Main", UpCaption = "Up";
  DiagramPoint DiagramOffset;
  std::optional<DiagramPicture> Background;
  std::string PictureFileName;  // the name stored with the background
  DiagramSettings Settings;
  bool Visible = false;
  bool operator==(const HotAreaWindow&) const = default;
};

// One hot area: a region of a window that opens a child window.
struct HotAreaRec {
  std::string Name;
  SmallRect theRect;
  int Form = -1;  // position of its window in HotAreaWindows (shared by names equal in upper case)
  bool Enabled = true;
  bool doPrint = false;
  int32_t inWindowNo = 0;
  bool MenuItemSet = false, AccessBtn = false;
  std::array<int16_t, 4> VarNo{};  // left, top, width, height; 0: the stored value
  bool operator==(const HotAreaRec&) const = default;
};

// What one-level undo keeps.
struct DiagramBackup {
  std::vector<DiagramTextRec> TextList;
  std::vector<DiagramObject> ObjectList;
  std::optional<DiagramPicture> Background;
  DiagramPoint DiagramOffset;
  int LastWindowNo = 0;
  // The client size of window LastWindowNo when the copy was made (0: not known).
  int LastClientWidth = 0, LastClientHeight = 0;
  bool operator==(const DiagramBackup&) const = default;
};

struct DiagramModel {
  std::vector<DiagramTextRec> TextList;
  std::vector<DiagramObject> ObjectList;
  std::vector<DiagramButtonRec> ButtonList;
  std::vector<DiagramCheckBoxRec> CheckButtonList;
  std::vector<DiagramRadioGroupRec> RadioGroupList;
  std::vector<HotAreaRec> HotAreaList;
  std::vector<HotAreaWindow> HotAreaWindows;
  // The main window's background picture (old documents) and its place.
  std::optional<DiagramPicture> Background;
  DiagramPoint DiagramOffset;
  DiagramSettings Settings;
  // The Report window's rich text, kept for the Report window.
  std::vector<uint8_t> ReportText;
  // One-level undo (MakeBackup, RestoreBackup, DisposeBackup).
  std::optional<DiagramBackup> Backup;
  // The main window is shown (the compiler then takes its inputs).
  bool MainVisible = false;
  bool operator==(const DiagramModel&) const = default;

  // Number of drop-down entries over all text items.
  int CountDropDownStrings() const;
  bool HasInput() const;
  bool HasInputorOutput() const;
};

// The program's one Diagram.
DiagramModel& TheDiagram();

// ---- Visibility in run mode -------------------------------------------------

// Whether a text item is hidden: an item of a group follows the group (hidden
// when the group's hide variable holds a value above 0.99, else by its Hide);
// an item outside a group by its own hide variable (any value but 0), else by
// Hidden.
bool TextItemHidden(const DiagramModel& m, const DiagramTextRec& t);

// ---- Bindings by name ---------------------------------------------------------

// The Main variables a named item binds: name.left, name.top, name.hide and
// on request name.color, name.text$, name.width, name.height; for X[3] the
// suffix goes before the bracket (X.left[3]). 0 where not asked for.
struct DiagramNameBinding {
  int Left = 0, Top = 0, Hide = 0, Color = 0, Text = 0, Width = 0, Height = 0;
};
struct DiagramBindRequest {
  bool Color = false, Text = false, Size = false;
};
// The suffixed name for `suffix` (".left"); empty when the name is refused.
std::string DiagramSuffixedName(const std::string& name, const std::string& suffix);
// Refuses (answers false, binding all 0, nothing added) a name that holds a
// period, that ends in "]" without a "[", or that the variable-name check
// refuses; each suffixed name is cut to 30 characters.
bool BindDiagramName(const std::string& name, const DiagramBindRequest& req, DiagramNameBinding& out);

// ---- Clearing and disposing ---------------------------------------------------

// Empties the contents of child window `windowNo` (its text items, objects,
// buttons, check boxes, radio groups and background); the hot area stays.
// Positions of the other items are kept consistent (group links renumbered).
void ClearChildWindow(DiagramModel& m, int windowNo);
// The Clear Window command of window `windowNo` (0 the main window): asks
// message 400 first and changes nothing unless the answer is Yes. The main
// window empties every child window, frees its background, all text items,
// objects and hot areas, and keeps its buttons, check boxes and radio groups.
// Answers whether anything was cleared.
bool ClearDiagramWindow(DiagramModel& m, int windowNo);
// Back to an empty Diagram (a new document).
void ResetDiagram(DiagramModel& m);

// ---- One-level undo ---------------------------------------------------------------

void MakeBackup(DiagramModel& m, int windowNo);
void DisposeBackup(DiagramModel& m);
// Exchanges the live text and object lists (and background) with the copy, so
// that a second call puts them back. Answers false when there is no copy.
bool RestoreBackup(DiagramModel& m);

// ---- Groups ----------------------------------------------------------------------

// Relinks the members of every group of ObjectList: a member's group link,
// hidden and locked state follow the group; members naming no item are
// dropped. Answers the number of members dropped.
int ResolveDiagramGroups(DiagramModel& m);

// ---- Variable references ---------------------------------------------------------

// Every Main-variable number the Diagram holds, and renumbering by map[old].
void CollectDiagramReferences(const DiagramModel& m, std::vector<int>& varNos);
void RenumberDiagramReferences(DiagramModel& m, const std::vector<int>& map);

// ---- Plot buttons ------------------------------------------------------------------

// Plot tab `number` was deleted: its plot buttons go; buttons of later tabs
// move down by one.
void DeleteDiagramPlotButtons(DiagramModel& m, int number);
// Tabs were reordered: oldNumbers[i] is the former number of tab i + 1.
void RenumberDiagramPlotButtons(DiagramModel& m, const std::vector<int>& oldNumbers);

// ---- Compiler inputs ---------------------------------------------------------------

// Fills the compiler's view of the Diagram's inputs from the model.
void FillDiagramInputs(const DiagramModel& m, DiagramInputModel& view);

}  // namespace zor
