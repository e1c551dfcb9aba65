#pragma once

#include <QString>

namespace tolvane::testing {

// The bound of a known retry, from the list beside the tests (tests/retries.txt); a name not in
// it fails the program, so that no retry goes unlisted.
int RetryBound(const QString& name);

// Says that a known retry was used, on this program's output and in the desktop's summary.
void NoteRetry(const QString& name, const QString& detail);

} // namespace tolvane::testing
