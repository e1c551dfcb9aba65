#pragma once

class QAccessibleInterface;
class QRadioButton;

namespace tolvane::accessible {

// An option names its group only by sitting in it.
QAccessibleInterface* NewOptionInterface(QRadioButton* option);

} // namespace tolvane::accessible
