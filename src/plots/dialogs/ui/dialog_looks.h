// Small pictures and names the plot object and text dialogs show, taken from
// the shared drawing rules (core/drawing.h). Kept apart from the dialogs,
// whose plot records declare their own rectangle type.
#pragma once
#include <QPixmap>
#include <QString>
#include <array>
#include <cstdint>

namespace zor {

// A line of line style `style` (core/drawing.h numbering) in colour `rgb`
// (0xRRGGBB) across a white picture of the given size.
QPixmap LineStylePixmap(int style, uint32_t rgb, int width, int height);
// The face name of font index 1..7 ("Default" for 0).
QString FontListName(int index);
// The colour dialog's 16 custom colours as stored colours (0x00BBGGRR).
std::array<uint32_t, 16> CustomColourValues();

}  // namespace zor
