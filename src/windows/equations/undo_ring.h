// The Equations editor's own undo: a ring of snapshots of the whole content
// (text, highlights, colouring, selection, first visible line). Edits take a
// snapshot before they change the text; Undo and Redo step through the ring.
// The first Undo of a series stores the state it leaves, so that Redo can
// come back to it. Calculations and the document reset empty the ring.
#pragma once
#include <cstdint>
#include <vector>

#include "windows/equations/text_model.h"

namespace zor {

class UndoRing {
 public:
  explicit UndoRing(int capacity = 16);
  void Restart();
  void Push(EquationsSnapshot s);
  bool CanUndo() const;
  // True while a Redo would restore something; a complete series is closed
  // here (the next Undo goes on from the newest snapshot without a new one).
  bool CanRedo();
  // One step: the snapshot to restore, or none. Undo stores `current` first
  // when it opens a series.
  const EquationsSnapshot* Undo(const EquationsSnapshot& current);
  const EquationsSnapshot* Redo();
  int Capacity() const { return n_; }

 private:
  int n_;
  std::vector<EquationsSnapshot> slots_;
  int w_ = 0;       // slot the next snapshot overwrites
  int d_ = 0;       // slots stepped back in this series (0 outside one)
  int r_ = 0;       // Redo steps in this series
  int c_ = 0;       // slot last restored
  int filled_ = 0;  // slots holding a snapshot
};

// When typing takes a snapshot. Keys are virtual-key codes.
enum : int {
  kKeyBack = 0x08, kKeyTab = 0x09, kKeyClear = 0x0C, kKeyReturn = 0x0D, kKeyCapital = 0x14,
  kKeySpace = 0x20, kKeyInsert = 0x2D, kKeyDelete = 0x2E
};
class TypingSnapshotRule {
 public:
  // Answers whether the key, pressed with the caret at `caret`, takes a
  // snapshot before it acts.
  bool KeyDown(int key, int caret, bool ctrl);
  void KeyUp(int key);
  int lastKey = 0x7FFF;
  uint16_t lastSelStart = 0x8000;
};

}  // namespace zor
