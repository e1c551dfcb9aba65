#pragma once

class QAccessibleInterface;
class QMessageBox;

namespace tolvane::accessible {

// A message box asking a question is a dialog, one that only tells something an alert.
QAccessibleInterface* NewMessageBoxInterface(QMessageBox* box);

} // namespace tolvane::accessible
