// Writes the text on the Windows clipboard, as UTF-8 and byte for byte (CR LF stays CR LF), to
// the file named by its one argument. Exits 1 when the clipboard holds no text.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: clipboard_text OUTPUT-FILE\n");
        return 2;
    }
    bool open = false;
    for (int attempt = 0; attempt < 50 && !open; ++attempt) {
        open = OpenClipboard(nullptr) != 0;
        if (!open) {
            Sleep(100); // another program may hold it for a moment
        }
    }
    if (!open) {
        std::fprintf(stderr, "the clipboard could not be opened\n");
        return 1;
    }
    std::string text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
            const int size =
                WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
            if (size > 1) {
                text.resize(static_cast<std::size_t>(size));
                WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
                text.pop_back(); // the terminating zero
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (text.empty()) {
        std::fprintf(stderr, "the clipboard holds no text\n");
        return 1;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return 0;
}
