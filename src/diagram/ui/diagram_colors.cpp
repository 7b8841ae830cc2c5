#include "diagram/ui/diagram_colors.h"

namespace zor {
namespace {

// The palette role that stands for system colour n.
QPalette::ColorRole SystemRole(uint32_t n) {
  switch (n) {
    case 5: return QPalette::Base;                 // window background
    case 7: case 8: case 9: return QPalette::WindowText;  // menu, window and caption text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 16: return QPalette::Dark;                // button shadow
    case 17: return QPalette::PlaceholderText;     // grey text
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;               // button highlight
    case 21: return QPalette::Shadow;
    case 22: return QPalette::Midlight;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Button;              // button face and the other surfaces
  }
}

}  // namespace

QColor DiagramQColor(uint32_t stored, const QPalette& pal) {
  // The top bit marks a system colour; other high bytes keep the colour below.
  if ((stored & 0x80000000u) != 0) return pal.color(QPalette::Active, SystemRole(stored & 0xFFu));
  return QColor(static_cast<int>(stored & 0xFF), static_cast<int>((stored >> 8) & 0xFF),
                static_cast<int>((stored >> 16) & 0xFF));
}

}  // namespace zor
