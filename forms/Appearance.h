#pragma once

#include <QIcon>

class QAbstractScrollArea;
class QLabel;
class QWidget;

namespace tolvane {

// A window caption: the tool's name, the window's own words, then the author credit.
QString ToolCaption(QStringView words);

// The tool's icon, in the sizes a window icon needs.
const QIcon& ToolIcon();

// The tool's picture at a size in device-independent pixels, as sharp as the screen shows it.
QPixmap ToolPicture(QSize size, qreal devicePixelRatio);

// The form files hold each window as at 96 DPI, 15 twips to the pixel. Twips are fractions of
// an inch, as points are, so the window is laid out again at the DPI that its fonts are drawn
// at: wherever Qt does not scale the whole window to the screen, the window grows with its
// text. Call it after setupUi, before anything takes its size from a control's.
void LayOutInTwips(QWidget* window);

// A word-wrapped label grows downwards until its whole text fits, whatever the font measures;
// what lies below it moves down by as much, and its window grows to hold it.
void GrowToText(QLabel* label);

// Fonts given in fractional points cannot be written in a form file.
void SetArialPointSize(QWidget* widget, qreal points, bool bold);

// Gives the box's scroll bars the colours they inherit, in one palette that every window of
// the run shares. Call it after the box's own colours are set.
void ShareScrollBarPalette(QAbstractScrollArea* box);

} // namespace tolvane
