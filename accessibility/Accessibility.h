#pragma once

namespace tolvane {

// Corrects what screen readers are told about the windows where Qt gets it wrong: a window whose
// class comes straight from QWidget is announced as a window, a frame by its own caption even
// inside another frame, and a line drawn with a plain frame as a separator; an option is not
// labelled by its own frame as well, a drop-down list is named by its name with the row shown as
// its value, a message box asking a question is a dialog rather than an alert, and on Windows,
// where Qt serves no labelled-by element, a text box gives its label's words as its help text.
// Call once, once the application object exists and before any window opens.
void InstallAccessibility();

} // namespace tolvane
