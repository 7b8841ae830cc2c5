// Opening the Diagram's item dialogs: the double click in edit mode (given
// the item the hit test found under the pointer), the openers of each
// dialog, and the Add Diagram Text command.
//
// How to use it:
//   // the window's double click, after the hit test:
//   OpenDiagramItemDialog(form, {DiagramHitKind::Object, index}, ctrlShift, pos);
//   RegisterDiagramItemCommands(Commands());          // the program, at start-up
//   Commands().Run(kCmdAddDiagramText);
#pragma once
#include <QPoint>
#include <functional>

#include "diagram/dialogs/item_dispatch.h"

class QWidget;

namespace zor {

class CommandRegistry;
class TDiagramForm;

inline constexpr char kCmdAddDiagramText[] = "AddDiagramText";

// Opens the dialog ChooseItemDialog names for the item found at `at` (a
// point of the window) and redraws the Diagram; answers what it opened.
ItemDialog OpenDiagramItemDialog(TDiagramForm* form, const DiagramHit& hit, bool ctrlShift, QPoint at = {});

// The openers. Each runs its dialog modally on the one Diagram and answers
// whether the Diagram changed.
// A text item of window `windowNo`; item -1: the selected items or a new one.
bool RunTextItemDialog(QWidget* parent, int windowNo, int item);
bool RunHotAreaDialog(QWidget* parent, int index);
// The hot area dialog of the area whose child window is `windowNo` (its
// "Properties").
bool RunChildWindowDialog(QWidget* parent, int windowNo);
bool RunGroupDialog(QWidget* parent, int group);
// The line, box or polyline dialog of object `index` of window `windowNo`.
bool RunDiagramObjectDialog(QWidget* parent, int windowNo, int index);
// The plot button dialog on a picture that shows a plot.
bool RunPlotPictureDialog(QWidget* parent, int index);
// The properties of an existing button, as its right click in edit mode
// opens them (EditDiagramButton): answers whether a dialog opened.
bool RunDiagramButtonDialog(QWidget* parent, int buttonIndex);
// The figure palette: on Paste the chosen picture goes to the clipboard.
bool RunPaletteDialog(QWidget* parent);

// The main window's Add Diagram Text: compiles (keeping the solution state),
// opens the text item dialog for a new item of the active Diagram window
// and, after OK, brings that window to the front.
void AddDiagramText1Click();
// The same for the Diagram window `form` (its tool bar's text tool).
void AddDiagramTextTo(TDiagramForm* form);
void RegisterDiagramItemCommands(CommandRegistry& registry);

// The window-size dialog of a Diagram window ("Resize window"), which the
// window's zoom code provides; until it is set the request does nothing.
void SetDiagramResizeHandler(std::function<void(TDiagramForm*)> handler);

}  // namespace zor
