/*
 * Finds the ID line for a graphic list row: row 1 gives "ID=013b9", heading row 0 gives none.
 */
#include "Catalogue.h"

namespace tolvane {

std::optional<QStringView> LookupGraphicId(int row) {
    if (row < 0 || row >= static_cast<int>(GraphicTable.size())) {
        return std::nullopt;
    }
    const QStringView id = GraphicTable[static_cast<std::size_t>(row)].idLine;
    if (id.isEmpty()) {
        return std::nullopt;
    }
    return id;
}

} // namespace tolvane
