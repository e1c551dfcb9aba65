#include "WindowTest.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Keyboard.h"
#include "WaylandTrace.h"

namespace tolvane::testing {

void WindowTest::init() {
    run_ = std::make_unique<Run>();
    Attach(&run_->session);
    session().OpenMain();
    Settle();
}

void WindowTest::cleanup() {
    QCOMPARE(run_->messages.unanswered, 0);
    WaitForFrames();
    Attach(nullptr);
    run_.reset();
    Settle();
    QGuiApplication::clipboard()->clear();
}

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform cannot raise windows and says so every time.
void QuietRaise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.contains(QLatin1String("does not support raise()"))) {
        defaultHandler(type, context, text);
    }
}

} // namespace

int RunWindowTests(int argc, char* argv[], QObject* (*make)()) {
    // A crash must not take the results so far with it.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    StartWaylandTrace();
    defaultHandler = qInstallMessageHandler(QuietRaise);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--scale-factor") == 0) {
            qputenv("QT_SCALE_FACTOR", argv[i + 1]);
            std::copy(argv + i + 2, argv + argc + 1, argv + i);
            argc -= 2;
            break;
        }
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallKeyboard();
    const std::unique_ptr<QObject> tests(make());
    const int failed = QTest::qExec(tests.get(), argc, argv);
    EndWaylandTrace();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Qt 6.4's Wayland plugin may wait forever for its event thread as the application
        // ends; the results are out by now.
        std::fflush(nullptr);
        std::_Exit(failed);
    }
    return failed;
}

} // namespace tolvane::testing
