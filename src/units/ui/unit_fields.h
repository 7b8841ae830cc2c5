// Pieces shared by the dialogs that edit units and number formats: the pop-up
// menu of a units field ("Units List", Undo, Cut, Copy, Paste, Select All,
// acting on the Units field) with a double click that opens the units list,
// the colour swatch lists of the display styles, and the dark red of the
// alternate-units controls.
#pragma once
#include <QColor>
#include <QObject>
#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace zor {

// Colour of the alternate-units label and field.
inline QColor AltUnitsColor() { return QColor(0x72, 0x38, 0x38); }
// 0xRRGGBB as a QColor.
inline QColor RgbColor(uint32_t rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// Gives units and alt (may be null) the units pop-up menu and the double
// click that opens the units list beside dialog (dy pixels lower); a picked
// text replaces the Units field. picked runs after a text was put in.
void AttachUnitsMenu(QWidget* dialog, QLineEdit* units, QLineEdit* alt, std::function<void()> picked = {});

// A list of colour swatches "0".."n-1", each framed in white, from colour(i).
QComboBox* MakeSwatchBox(QWidget* parent, int count, const std::function<QColor(int)>& colour,
                         const std::function<QString(int)>& name = {});

}  // namespace zor
