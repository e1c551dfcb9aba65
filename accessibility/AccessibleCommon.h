#pragma once

#include <QAccessible>
#include <QList>
#include <QPair>
#include <QString>

// What the interfaces of each kind share.
namespace tolvane::accessible {

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// A caption as it is read: without the mark of its access key, and "&&" as "&".
QString WithoutAccessKey(const QString& caption);

} // namespace tolvane::accessible
