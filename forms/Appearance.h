#pragma once

#include <QIcon>

class QAbstractScrollArea;
class QWidget;

namespace tolvane {

// A window caption: the tool's name, the window's own words, then the author credit.
QString ToolCaption(QStringView words);

// The tool's icon, in the sizes a window icon needs.
const QIcon& ToolIcon();

// The tool's picture at a size in device-independent pixels, as sharp as the screen shows it.
QPixmap ToolPicture(QSize size, qreal devicePixelRatio);

// Fonts given in fractional points cannot be written in a form file.
void SetArialPointSize(QWidget* widget, qreal points, bool bold);

// Gives the box's scroll bars the colours they inherit, in one palette that every window of
// the run shares. Call it after the box's own colours are set.
void ShareScrollBarPalette(QAbstractScrollArea* box);

} // namespace tolvane
