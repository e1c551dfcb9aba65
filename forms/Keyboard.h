#pragma once

namespace tolvane {

// Enter, on the main keyboard or the keypad, presses the push button that has the focus, in
// every window, as on Windows: a push button is its window's default button while it has the
// focus. In a dialog the default button is its own otherwise. Call once, once the application
// object exists and before any window opens.
void InstallKeyboard();

} // namespace tolvane
