#pragma once

#include <QIcon>

class QWidget;

namespace tolvane {

// A window caption: its own words followed by the author credit.
QString WithAuthorCredit(QStringView caption);

// The tool's icon, at every size it ships in.
const QIcon& ToolIcon();

// Fonts given in fractional points cannot be written in a form file.
void SetArialPointSize(QWidget* widget, qreal points, bool bold);

} // namespace tolvane
