// The Equations window without its screen: the text model, the undo ring and
// the typing rule, the clipboard and comment commands, highlights, the
// status bar, bookmarks, links and the variable hint. The Qt window forwards
// the user's actions here and shows the results; tests drive it directly.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "windows/equations/editing.h"
#include "windows/equations/links.h"
#include "windows/equations/text_model.h"
#include "windows/equations/undo_ring.h"

namespace zor {

class EquationsWindowModel {
 public:
  EquationsWindowModel();
  ~EquationsWindowModel();
  EquationsText& Text() { return text_; }
  const EquationsText& Text() const { return text_; }
  // Makes this model the editor the compiler and documents work on. Its
  // program edits (ReplaceRanges) then take an undo step and count as the
  // user's edits; while protected they change nothing.
  void InstallAsEditor();

  // ---- Undo ----
  void TakeSnapshot(int firstVisibleLine);
  bool CanUndo() const { return ring_.CanUndo(); }
  bool CanRedo() { return ring_.CanRedo(); }
  // Restore a snapshot; answers its first visible line, none when nothing
  // was restored. The caret's line gets its parenthesis marks again.
  std::optional<int> Undo(int firstVisibleLine);
  std::optional<int> Redo();
  // After a calculation that produced a solution, and after New and reading
  // a document.
  void RestartUndo();
  // A finished calculation command: the ring is emptied when it produced a
  // solution.
  void AfterCalculation();

  // ---- Keys ----
  // Key-down of a virtual-key code with the caret where it is: takes the
  // typing snapshot when the rule asks for one.
  void KeyDown(int key, bool ctrl, int firstVisibleLine);
  // Key-up: the parenthesis keys, Backspace and Delete mark the caret's line.
  void KeyUp(int key, bool parenthesis);

  // ---- Text changes made by the user ----
  // Called after every change of the text's characters by the user (not by
  // the program, nor a change of colours alone). Every such change closes the
  // result windows, one that keeps the length ("35" typed over as "36") too.
  void UserChangedText();
  // A change of the text or its highlights made by a command of the window.
  void ProgramChangedText();
  // Result windows close once per change (the flag clears on activation).
  void HideSolution();
  void Activated() { didHide_ = false; }

  // ---- Clipboard and editing commands (each takes one snapshot) ----
  // Commands that change the text do nothing while the equations are
  // protected (read-only); Copy still works.
  void Delete(int firstVisibleLine);
  void Cut(int firstVisibleLine);
  void Copy(int firstVisibleLine);
  // `fromPopup`: one snapshot before the selection goes and one before the
  // paste. Nothing without clipboard text.
  void Paste(int firstVisibleLine, bool fromPopup);

  // ---- Comments and highlights (no snapshot) ----
  bool CommentBraces();
  bool CommentQuotes();
  // Removes a highlight under the selection, or asks `pick` for a colour
  // (starting from yellow; the colour it answers is used even when the user
  // cancelled) and puts it on. The selection collapses.
  void Highlight(const std::function<uint32_t(uint32_t initial)>& pick);
  // The highlight colour on the selection (collapsed after); white takes
  // the highlight off.
  void ApplyHighlightColour();
  // Whether highlighted text lies under the selection (or at the caret).
  bool SelectionHighlighted() const;
  // The highlight tool button: on a highlighted selection it removes the
  // highlight (unless the colour is white, which highlights nothing);
  // otherwise `confirm` asks for a colour, starting from the current one,
  // and answers false when the user cancelled; the confirmed colour becomes
  // the highlight colour and goes on the selection.
  void HighlightButton(const std::function<bool(uint32_t& rgb)>& confirm);
  uint32_t highlightRgb = 0xFFFF00;  // yellow

  // ---- Popup ----
  struct PopupState {
    std::string braceCaption, quoteCaption, highlightCaption;
    bool hasSelection = false;
    bool pasteEnabled = false;
    bool unitsEnabled = false;
    bool protectedChecked = false;
    std::vector<std::pair<std::string, int>> bookmarks;  // caption, line from 1
  };
  PopupState Popup(bool clipboardHasText) const;
  // Start of a bookmark's line (from 1), none when there is no such line.
  std::optional<int> BookmarkPosition(int line) const;
  void UnitsList();
  void VariableInfo();

  // ---- Links ----
  LinkRequest LinkClicked(const std::string& linkText);

  // ---- Variable hint ----
  // "name=value units" after a solution, the units before it; empty when the
  // selection names no variable of the block that holds the caret.
  std::string VariableHint() const;

  // ---- Status bar ----
  StatusState Status(int line, int column, bool overwrite, int capsLock) const;
  // A click on panel 0..8 (StatusPanelAt); answers what the screen must do.
  enum class StatusAction { None, Refresh, WrapChanged, ToggleOverwrite };
  StatusAction ClickStatusPanel(int panel);
  bool statusOn = true;

 private:
  EquationsText text_;
  UndoRing ring_{16};
  TypingSnapshotRule typing_;
  bool didHide_ = false;
  bool installed_ = false;
};

// Empties the undo ring of the window whose text is the engine's editor (the
// shell's window table calls it after a solve and a document read).
void RestartInstalledEquationsUndo();

}  // namespace zor
