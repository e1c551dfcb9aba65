#pragma once

class QAccessibleInterface;
class QComboBox;

namespace tolvane::accessible {

// A drop-down list you can only choose from, named by its own name, the row shown its value.
QAccessibleInterface* NewChoiceListInterface(QComboBox* list);

} // namespace tolvane::accessible
