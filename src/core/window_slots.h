// The numbers of the main window's child windows. A slot number names one
// window everywhere: the window table (app/child_windows.h), the Equations
// window's links, the $SHOWWINDOW and $HIDEWINDOW directives, and the window
// placements a document stores in slot order. Documents and macros hold
// these numbers, so they never change; a new window takes a new number.
//
// Not for the windows themselves: which of them exist and how they are shown
// is the window table's business.
//
// How to use it:
//   ChildWindows().ShowChild(kSlotSolution);
//   for (int s = 1; s <= kLoopedWindowSlots; ++s) ...   // the classic windows
//   Windows().ShowWindow(WindowSlotName(kSlotParametric));  // "Parametric Table"
#pragma once

namespace zor {

enum WindowSlot : int {
  kSlotEquations = 1,
  kSlotSolution = 2,
  kSlotResiduals = 3,
  kSlotParametric = 4,
  kSlotFormatted = 5,
  kSlotLookup = 6,
  kSlotDiagram = 7,
  kSlotArrays = 8,
  kSlotPlot = 9,  // the first Plot window
  kSlotIntegral = 10,
  kSlotDebug = 11,
  kSlotReport = 12,
  kSlotCalculator = 13,  // no child window: the Calculator, as $SHOWWINDOW names it
  kSlotCompFlow = 14,
};

// The highest slot number.
inline constexpr int kWindowTableSize = 14;
// Slots 1 to 12: the windows that every loop over all windows covers (hidden
// before a calculation, closed on exit) and whose placements a document
// stores.
inline constexpr int kLoopedWindowSlots = 12;

// The windows that show a solution's values: a change of the equations
// closes those shown, and while no solution of the current equations stands
// the Windows menu offers none of those that show only a solution (Solution,
// Arrays, Integral Tables).
inline constexpr int kResultWindowSlots[] = {kSlotSolution, kSlotResiduals, kSlotArrays,
                                             kSlotIntegral, kSlotFormatted, kSlotCompFlow};

// Window name of a slot as given to Windows() ("Equations", "Solution", ...);
// "" for the Debug window's slot and out of range.
const char* WindowSlotName(int slot);

}  // namespace zor
