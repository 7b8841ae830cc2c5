#include "windows/equations/undo_ring.h"

#include <cstdlib>

namespace zor {

UndoRing::UndoRing(int capacity) : n_(capacity < 2 ? 2 : capacity) { Restart(); }

void UndoRing::Restart() {
  slots_.assign(static_cast<size_t>(n_), EquationsSnapshot{});
  w_ = d_ = r_ = c_ = filled_ = 0;
}

void UndoRing::Push(EquationsSnapshot s) {
  slots_[static_cast<size_t>(w_)] = std::move(s);
  w_ = (w_ + 1) % n_;
  if (filled_ < n_) ++filled_;
  d_ = 0;
  r_ = 0;
  c_ = w_;
}

bool UndoRing::CanUndo() const {
  // Outside a series the first Undo stores the current state and goes one
  // back, so one stored snapshot is enough; inside, the depth may not pass
  // the snapshots held.
  if (d_ == 0) return filled_ >= 1;
  return d_ - r_ < filled_;
}

bool UndoRing::CanRedo() {
  if (d_ == 0) return false;
  if (d_ - 1 == r_) {
    d_ = 1;
    r_ = 0;
    return false;
  }
  return true;
}

const EquationsSnapshot* UndoRing::Undo(const EquationsSnapshot& current) {
  if (!CanUndo()) return nullptr;
  if (d_ == 0) {
    Push(current);
    d_ = 1;
  } else if (r_ > 0) {
    // After Redo steps the series goes on from the snapshot shown: the depth
    // is measured from it again.
    d_ -= r_;
    r_ = 0;
  }
  if (d_ >= filled_) return nullptr;
  ++d_;
  c_ = ((w_ - d_) % n_ + n_) % n_;
  return &slots_[static_cast<size_t>(c_)];
}

const EquationsSnapshot* UndoRing::Redo() {
  if (d_ == 0) return nullptr;
  if (d_ - 1 == r_) {
    d_ = 1;
    r_ = 0;
    return nullptr;
  }
  ++r_;
  c_ = (c_ + 1) % n_;
  return &slots_[static_cast<size_t>(c_)];
}

bool TypingSnapshotRule::KeyDown(int key, int caret, bool ctrl) {
  if (key == kKeyCapital || key == kKeyInsert) return false;
  if (ctrl) {
    lastKey = key;
    return false;
  }
  const auto pos16 = static_cast<uint16_t>(caret & 0xFFFF);
  const int distance = std::abs(static_cast<int>(pos16) - static_cast<int>(lastSelStart));
  const bool near = key == lastKey && distance < 8;
  bool take = false;
  if ((key == kKeySpace || key == kKeyBack || key == kKeyClear || key == kKeyDelete) && !near) take = true;
  else if (key == kKeyReturn) take = lastKey != kKeyReturn;
  else take = distance > 8;
  lastKey = key;
  if (take) lastSelStart = pos16;
  return take;
}

void TypingSnapshotRule::KeyUp(int key) {
  if (key == kKeyCapital || key == kKeyInsert) return;
  lastKey = key;
}

}  // namespace zor
