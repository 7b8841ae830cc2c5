// Colours as documents store them (TColor): 0x00BBGGRR for a colour of its
// own, or a system colour (high byte 0x80, low byte the system colour's
// number: 5 window, 8 window text, 15 button face, ...), shown in the
// palette's colour of the same role. A stored 0 is black.
#pragma once
#include <QColor>
#include <QPalette>
#include <cstdint>

namespace zor {

QColor DiagramQColor(uint32_t stored, const QPalette& pal);

}  // namespace zor
