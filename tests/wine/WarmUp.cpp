// Opens and closes one window, so that Wine starts its desktop and services for the tests'
// display once, before the tests start many programs at the same time.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int main() {
    HWND window = CreateWindowExA(0, "STATIC", "warm-up", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10,
                                  nullptr, nullptr, nullptr, nullptr);
    if (!window) {
        return 1;
    }
    DestroyWindow(window);
    return 0;
}
