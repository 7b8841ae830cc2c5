// The Diagram inputs file: a save button writes the current inputs of the
// Diagram to a .VAR file (one variable-information line per Main variable,
// then the states of the radio groups and check boxes), and a load button
// reads such a file back, so that the user of a finished Diagram can keep and
// restore sets of inputs.
//
// File form (lines ended by CR LF, code page 1252):
//   //C:\WORK\TEST.ZOR          only for a titled document, upper case
//   NAME<TAB>guess<TAB>lower<TAB>upper<TAB>F3<TAB>show<TAB>units
//   ...                         sorted ignoring ASCII case, byte order
//   //RG1=0                     radio group 1: checked button, -1 none
//   //CB1=1                     check box 1: 1 checked, 0 not
// The variable lines are those the Variable Information window reads
// (ReadVarInfoFile); the "//RG" and "//CB" lines are matched to the
// controls by their order, not by their numbers.
#pragma once
#include <string>
#include <vector>

#include "diagram/diagram_model.h"

namespace zor {

// The name of the document the inputs belong to: the stored name of the
// embedded document in distributable mode, else the open document's.
std::string DiagramInputsDocumentName();
// The file a first save proposes: TEST.ZOR gives TEST.VAR; a name without
// ".ZOR" is proposed as it is.
std::string ProposedInputsFileName(const std::string& documentName);
// The lines of the file for the Diagram m and the document's name.
std::vector<std::string> DiagramInputsFileLines(const DiagramModel& m, const std::string& documentName);
// Sets the radio groups and check boxes from the "//RG" and "//CB" lines.
void ApplyDiagramControlLines(DiagramModel& m, const std::vector<std::string>& lines);

// The save button `index`: copies values into guesses, asks for the file
// (proposing the last one used) and writes it. False when cancelled or the
// file could not be written (a message is shown).
bool SaveDiagramInputs(DiagramModel& m, int index);
// The load button `index`: asks for the file and reads the guesses, limits,
// formats and units, then the controls' states; every save button then
// proposes this file. False when cancelled or the file is missing.
bool LoadDiagramInputs(DiagramModel& m, int index);
// Reads inputs file `path` (no dialog) into the variables and controls.
bool ReadDiagramInputsFile(DiagramModel& m, const std::string& path);

}  // namespace zor
