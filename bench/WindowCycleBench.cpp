// Opens and closes windows of a real session many times and reports the memory left behind:
// the output window (Generate!, then OK and Yes), and as yardsticks Go!/Back Home and the
// About window. Memory is read after the first hundred cycles and then every hundred.
//
//   bench_windows [cycles] [case]   (cycles default to 1000; case is a word of a case's name,
//                                    "output", "Back" or "About"; QT_QPA_PLATFORM defaults to
//                                    offscreen)
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include <malloc.h>

#include "DesktopPlatform.h"
#include "Fakes.h"
#include "MessageBoxes.h"
#include "Session.h"
#include "Variables.h"
#include "WindowDriver.h"

using namespace tolvane;
using tolvane::testing::FakeRun;
using tolvane::testing::Settle;
using tolvane::testing::WindowDriver;

namespace {

// Says Yes to "Do you want to make another?", so that OK closes the output window.
class YesMessages final : public MessageBoxes {
public:
    MessageAnswer Show(QWidget*, const Message& message) override {
        return message.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
};

struct Memory {
    long rssKiB;
    long heapKiB; // allocated and not yet freed, by malloc's own count
};

Memory Measure() {
    Memory m{-1, 0};
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "VmRSS:", 6) == 0) {
                m.rssKiB = std::atol(line + 6);
            }
        }
        std::fclose(status);
    }
    const struct mallinfo2 info = mallinfo2();
    m.heapKiB = static_cast<long>((info.uordblks + info.hblkhd) / 1024);
    return m;
}

// On a real display a window is painted only once the server has shown it, a few round trips
// later; a window closed before then would never paint, and what painting leaves behind would
// go unmeasured.
bool WaitShown(QWidget* window) {
    QElapsedTimer waited;
    waited.start();
    while (!window->windowHandle() || !window->windowHandle()->isExposed()) {
        if (waited.elapsed() > 5000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    Settle();
    return true;
}

struct Case {
    const char* name;
    std::function<void(Session&)> setUp; // from the start window
    std::function<bool(Session&)> cycle; // returns false when a window did not open or close
};

int Run(const Case& c, int cycles) {
    Variables vars;
    YesMessages messages;
    FakeRun run;
    DesktopPlatform platform;
    int failures = 0;
    {
        Session session(vars, messages, run, platform);
        session.OpenMain();
        Settle();
        c.setUp(session);
        if (!WaitShown(session.mainWindow() ? session.mainWindow() : session.weapsWindow())) {
            std::fprintf(stderr, "%s: the first window was never shown\n", c.name);
            return 1;
        }
        std::printf("%s, %d cycles\n", c.name, cycles);
        std::printf("%8s %12s %12s %14s %14s\n", "cycles", "VmRSS KiB", "heap KiB", "VmRSS growth",
                    "heap growth");
        Memory first{};
        Memory last{};
        for (int i = 1; i <= cycles; ++i) {
            failures += c.cycle(session) ? 0 : 1;
            if (i % 100 == 0 || i == cycles) {
                last = Measure();
                if (i == 100 || (i < 100 && i == cycles)) {
                    first = last;
                }
                std::printf("%8d %12ld %12ld %+14ld %+14ld\n", i, last.rssKiB, last.heapKiB,
                            last.rssKiB - first.rssKiB, last.heapKiB - first.heapKiB);
            }
        }
        const long growth = last.heapKiB - first.heapKiB;
        std::printf("heap after the first hundred: %+ld KiB, %.2f KiB a cycle; %s within 100 KiB\n",
                    growth, cycles > 100 ? static_cast<double>(growth) / (cycles - 100) : 0.0,
                    growth <= 100 && growth >= -100 ? "flat" : "NOT flat");
        if (run.ended != 0 || failures != 0) {
            std::fprintf(stderr, "%s: %d cycles failed, run ended %d times\n", c.name, failures,
                         run.ended);
            return 1;
        }
    }
    Settle();
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const char* only = argc > 2 ? argv[2] : nullptr;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // The offscreen platform cannot raise windows and says so every time.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && !text.contains(QLatin1String("does not support raise()"))) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
        }
    });

    const Case cases[] = {
        {"output window: Generate!, then OK and Yes",
         [](Session& s) {
             WindowDriver ui(s);
             ui.Click(s.mainWindow(), "cmdWeaps");
             ui.FillMossSword();
         },
         [](Session& s) {
             WindowDriver ui(s);
             ui.Click(s.weapsWindow(), "cmdGenerate");
             QWidget* output = s.outputWindow();
             if (!output || !output->isVisible() || !WaitShown(output)) {
                 return false;
             }
             ui.Click(output, "OKButton");
             return !s.outputWindow();
         }},
        {"start and weapon windows: Go!, then Back Home", [](Session&) {},
         [](Session& s) {
             WindowDriver ui(s);
             ui.Click(s.mainWindow(), "cmdWeaps");
             if (!s.weapsWindow() || s.mainWindow() || !WaitShown(s.weapsWindow())) {
                 return false;
             }
             ui.Click(s.weapsWindow(), "cmdBack");
             return s.mainWindow() && !s.weapsWindow() && WaitShown(s.mainWindow());
         }},
        {"About window: Help > About, then OK", [](Session&) {},
         [](Session& s) {
             WindowDriver ui(s);
             ui.TriggerMenu("mnuHelp", "mnuAbout");
             if (!s.aboutWindow() || !WaitShown(s.aboutWindow())) {
                 return false;
             }
             ui.Click(s.aboutWindow(), "cmdOK");
             return !s.aboutWindow();
         }},
    };
    std::printf("platform %s\n\n", qPrintable(QGuiApplication::platformName()));
    int failed = 0;
    for (const Case& c : cases) {
        if (!only || std::strstr(c.name, only)) {
            failed += Run(c, cycles);
        }
    }
    return failed == 0 ? 0 : 1;
}
