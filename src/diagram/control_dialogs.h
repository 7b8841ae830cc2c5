// Models of the Diagram dialogs for check boxes, radio groups, movie
// buttons, the animation bar and the saving of animation frames. Each holds
// what its dialog shows as plain fields, checks them on OK and hands the
// result back to the item; the Qt views only show and edit these fields.
//
// How to use it:
//   CheckBoxDialogModel d;
//   d.LoadFrom(box);                 // or d.ActivateNew()
//   ... the view edits d ...
//   if (d.Ok() == DialogField::None) d.StoreTo(box);
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"

namespace zor {

// The field that refused OK (the view focuses it); None: accepted.
enum class DialogField { None, Caption, Left, Top, Width, Height, Name, FileName };

// A location edit: a whole number (digit grouping allowed), 0 or more.
bool ReadLocation(const std::string& text, int& value);
// The name shown for a control from its left variable: "S.LEFT[2]" -> "S[2]".
std::string NameFromLeftVariable(int leftVarNo);

// ---- Check box ("Check Box Characteristics") ----------------------------------------

struct CheckBoxDialogModel {
  bool isNew = true;
  std::string Left = "10", Top = "10", Caption;
  uint32_t FontColor = 0;
  int FontSize = 12;
  bool Bold = true, Italic = false, Hide = false, ExecuteonChange = false;
  std::string Name;
  std::vector<std::string> Unchecked, Checked;  // statement lines
  std::array<int, 4> VarNo{};
  int HideVarNo = 0;
  // Read back by OK.
  int theLeft = 10, theTop = 10;

  void ActivateNew();
  void LoadFrom(const DiagramCheckBoxRec& c);
  DialogField Ok();
  void StoreTo(DiagramCheckBoxRec& c) const;
};

// ---- Radio group ("Radio Button Characteristics") ----------------------------------------

struct RadioDialogModel {
  bool isNew = true;
  std::string Left = "10", Top = "10", Caption;
  int Width = 457, Height = 100;
  uint32_t FontColor = 0, BackColor = kDiagramWhite;
  int FontSize = 10;
  bool Bold = true, Italic = false, Hide = false, ExecuteonChange = false;
  std::string Name;
  int Columns = 1;
  std::vector<std::string> Buttons;                   // captions, 2..8
  std::array<std::vector<std::string>, kMaxRadioButtons> Statements;
  int Selected = 0;       // the preview's selected button (0-based)
  int LoadedSelected = -1;  // the group's checked button when loaded (-1 a new group)
  int LastButtonNo = 0;   // the button whose statements Memo shows (1-based, 0 none)
  std::vector<std::string> Memo;
  std::array<int, 4> VarNo{};
  int HideVarNo = 0, FillColorVarNo = 0;
  int theLeft = 10, theTop = 10;

  void ActivateNew();
  void LoadFrom(const DiagramRadioGroupRec& g);
  // The preview button i (0-based) clicked: the memo goes back to the button
  // it showed and shows button i's statements (or the hint line).
  void SelectButton(int i);
  // The button count (2..8) and columns (1..8) spins.
  void SetButtonCount(int n);
  void SetColumns(int c);
  int PreviewHeight() const;
  DialogField Ok();
  void StoreTo(DiagramRadioGroupRec& g) const;
};
// The hint line of a button without statements.
std::string RadioStatementHint(int buttonNo);

// ---- Movie button ("Audio-Visual File properties") --------------------------------------

struct MovieDialogModel {
  bool isNew = true;
  std::string FileName;
  bool WithSound = true, AutoRepeat = false, LockAspect = true, ShowButtons = false;
  std::string Left = "25", Top = "25", Width = "0", Height = "0";
  std::array<int, 4> VarNo{};   // left, top, width, height variables
  std::array<int, 4> Values{25, 25, 0, 0};  // the numbers read back
  int NativeW = 0, NativeH = 0;
  bool LockAspectEnabled = true;

  void ActivateNew();
  void LoadFrom(const DiagramButtonRec& b);
  // The file edit changed: a film's own frame size fills Width and Height.
  void FileNameChanged();
  // Leaving Width, Height or the lock box with "Lock aspect ratio" checked.
  bool WidthExit();
  bool HeightExit();
  void LockAspectExit();
  DialogField Ok(int screenWidth, int screenHeight);
  void StoreTo(DiagramButtonRec& b) const;
};
// A position edit: a whole number, or a variable name (added when missing,
// with `value` clamped to 0..largest as its value). False when refused.
bool ReadPositionField(const std::string& text, int largest, int& varNo, int& value);
// The film's frame size into the model (352 x 240 when it cannot be read);
// false when the file does not exist or its format cannot be read.
bool ReadFilmFormat(MovieDialogModel& d, const std::string& file);

// ---- Animation bar ("Animation Bar Characteristics") ---------------------------------------

struct AnimationDialogModel {
  int Action = 0;   // 0 Solve, 1 Solve Table
  int TableID = 0;  // index in Entries
  std::string Left = "10", Top = "10";
  std::vector<std::string> Entries;
  bool ListEnabled = true, ListVisible = false;
  int LB = 10, TB = 10;

  // tables: the Parametric tables' tab names; currentTab 0-based (-1 none).
  void Activate(const DiagramSettings& s, const std::vector<std::string>& tables, int currentTab);
  void SetAction(int action);
  bool Ok();
  void StoreTo(DiagramSettings& s) const;
  // Delete: the bar is hidden, the action back to Solve.
  void Delete(DiagramSettings& s) const;
};

// ---- Saving frames ("Save Diagram Window Animation Files") -------------------------------

enum class FrameFileType { Emf = 0, Jpg = 1, Bmp = 2 };
struct SaveMovieDialogModel {
  std::string Directory = "Enter Directory Name";
  int NFrames = 1;
  FrameFileType Type = FrameFileType::Jpg;
  std::string Label;

  void Activate();  // the type kept from the last use
  void TypeChanged(FrameFileType t);
  void Close() const;  // keeps the type for next time
};
// The type kept between uses.
FrameFileType& FrameTypeSetting();
// Frame k's file: the movie file less its last 4 characters + "_" + k in
// five digits + the type's extension.
std::string FrameFileName(const std::string& movieFile, int k, FrameFileType t);

}  // namespace zor
