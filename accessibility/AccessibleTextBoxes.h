#pragma once

class QAccessibleInterface;
class QLineEdit;

namespace tolvane::accessible {

// A one-line box whose text is one run.
QAccessibleInterface* NewSingleLineInterface(QLineEdit* box);

} // namespace tolvane::accessible
