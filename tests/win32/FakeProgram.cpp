// Records that it was started: appends its own path as a line to C:\tolvane-started.txt.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

int main() {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    if (FILE* log = std::fopen("C:\\tolvane-started.txt", "a")) {
        std::fprintf(log, "%s\n", self);
        std::fclose(log);
    }
    return 0;
}
