// The dialogs of check boxes, radio groups, movie buttons, the animation bar
// and the saving of animation frames: thin views over the models of
// diagram/control_dialogs.h. Each runs modally and answers Ok, Cancel or
// Delete; the model holds the result.
//
// How to use it:
//   CheckBoxDialogModel m;  m.LoadFrom(box);
//   if (RunCheckBoxDialog(m, parent) == DialogAnswer::Ok) m.StoreTo(box);
#pragma once
#include "diagram/control_dialogs.h"

class QWidget;

namespace zor {

enum class DialogAnswer { Ok, Cancel, Delete };

DialogAnswer RunCheckBoxDialog(CheckBoxDialogModel& m, QWidget* parent);
DialogAnswer RunRadioDialog(RadioDialogModel& m, QWidget* parent);
DialogAnswer RunMovieDialog(MovieDialogModel& m, QWidget* parent);
DialogAnswer RunAnimationDialog(AnimationDialogModel& m, QWidget* parent);
DialogAnswer RunSaveMovieDialog(SaveMovieDialogModel& m, QWidget* parent);

// For tests and screenshots: each dialog made but not run (deleted by the
// caller). `accept` of the dialog reads the fields back into the model.
class TDlgForm;
TDlgForm* MakeCheckBoxDialog(CheckBoxDialogModel& m, QWidget* parent);
TDlgForm* MakeRadioDialog(RadioDialogModel& m, QWidget* parent);
TDlgForm* MakeMovieDialog(MovieDialogModel& m, QWidget* parent);
TDlgForm* MakeAnimationDialog(AnimationDialogModel& m, QWidget* parent);
TDlgForm* MakeSaveMovieDialog(SaveMovieDialogModel& m, QWidget* parent);

}  // namespace zor
