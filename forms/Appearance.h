#pragma once

#include <QIcon>

class QAbstractScrollArea;
class QLabel;
class QWidget;

namespace tolvane {

// A window caption: its own words followed by the author credit.
QString WithAuthorCredit(QStringView caption);

// The tool's icon, in the sizes a window icon needs.
const QIcon& ToolIcon();

// The tool's picture at a size in device-independent pixels, as sharp as the screen shows it.
QPixmap ToolPicture(QSize size, qreal devicePixelRatio);

// Fonts given in fractional points cannot be written in a form file.
void SetArialPointSize(QWidget* widget, qreal points, bool bold);

// A wrapped label whose text needs more lines than its height holds in the font in use grows
// to hold them; what lies below it in its window moves down by as much, and the window grows.
// Fonts differ between platforms and Qt releases, so a fixed height cannot be trusted to fit.
void GrowToWrappedText(QLabel* label);

// Gives the box's scroll bars the colours they inherit, in one palette that every window of
// the run shares. Call it after the box's own colours are set.
void ShareScrollBarPalette(QAbstractScrollArea* box);

} // namespace tolvane
