#include "WindowTest.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <cstring>

#include "Keyboard.h"

namespace tolvane::testing {

void WindowTest::init() {
    run_ = std::make_unique<Run>();
    Attach(&run_->session);
    session().OpenMain();
    Settle();
}

void WindowTest::cleanup() {
    QCOMPARE(run_->messages.unanswered, 0);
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
    return QTest::qExec(tests.get(), argc, argv);
}

} // namespace tolvane::testing
