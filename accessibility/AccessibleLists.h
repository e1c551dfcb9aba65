#pragma once

class QAbstractItemView;
class QAccessibleInterface;
class QComboBox;

namespace tolvane::accessible {

// A drop-down list you can only choose from, named by its own name, the row shown its value.
QAccessibleInterface* NewChoiceListInterface(QComboBox* list);

// The rows that such a drop-down list opens, as a menu of its rows; null for any other item view.
QAccessibleInterface* NewChoiceRowsInterface(QAbstractItemView* rows);

} // namespace tolvane::accessible
