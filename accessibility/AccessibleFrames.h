#pragma once

class QAccessibleInterface;
class QFrame;
class QGroupBox;

namespace tolvane::accessible {

// A frame is named by its own caption, also inside another frame.
QAccessibleInterface* NewFrameInterface(QGroupBox* box);
// A plain frame that only draws a line is a separator.
QAccessibleInterface* NewPlainFrameInterface(QFrame* frame);

} // namespace tolvane::accessible
