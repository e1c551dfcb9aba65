#pragma once

#include <QIcon>

class QAbstractScrollArea;
class QWidget;

namespace tolvane {

// A window caption: its own words followed by the author credit.
QString WithAuthorCredit(QStringView caption);

// The tool's icon, at every size it ships in.
const QIcon& ToolIcon();

// Fonts given in fractional points cannot be written in a form file.
void SetArialPointSize(QWidget* widget, qreal points, bool bold);

// Gives the box's scroll bars the colours they inherit, in one palette that every window of
// the run shares. Call it after the box's own colours are set.
void ShareScrollBarPalette(QAbstractScrollArea* box);

} // namespace tolvane
