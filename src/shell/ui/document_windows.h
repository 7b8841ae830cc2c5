// The child windows' placement kept in a document: before a save each
// window's rectangle, whether it shows and its place in the stacking order
// (1 the front window) go into the document's placement records; after a
// read the windows that showed come up again, the one that was in front
// last, so that the document opens as it was saved.
//
// How to use it (after every window is attached to the frame):
//   InstallDocumentWindowPlacement(frame);
#pragma once

namespace zor {

class MainFrame;

void InstallDocumentWindowPlacement(MainFrame& frame);

}  // namespace zor
