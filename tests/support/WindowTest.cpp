#include "WindowTest.h"

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Keyboard.h"
#include "Platforms.h"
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

// The row a program started by ChecksHere checks, and the DPI its fonts must get.
const char* const RowVariable = "TOLVANE_FONT_SETTING";
const char* const DpiVariable = "TOLVANE_EXPECTED_FONT_DPI";

} // namespace

void WindowTest::FontSettingRows() {
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("fontDpi"); // 0: whatever the platform gives
    QTest::newRow("as started") << QString() << 0;
    struct Policy {
        const char* name;
        const char* settings;
        int dpi[3]; // the fonts' DPI in the window's own pixels, at 120, 144 and 192
    };
    // Round and Floor leave the part of the screen's scale below or above a whole number to
    // the fonts; PassThrough scales the window by the whole of it.
    const Policy policies[] = {
        {"unscaled", "QT_ENABLE_HIGHDPI_SCALING=0", {120, 144, 192}},
        {"Round", "QT_SCALE_FACTOR_ROUNDING_POLICY=Round", {120, 72, 96}},
        {"Floor", "QT_SCALE_FACTOR_ROUNDING_POLICY=Floor", {120, 144, 96}},
        {"RoundPreferFloor", "QT_SCALE_FACTOR_ROUNDING_POLICY=RoundPreferFloor", {120, 144, 96}},
        {"PassThrough", "QT_SCALE_FACTOR_ROUNDING_POLICY=PassThrough", {96, 96, 96}},
    };
    const int screenDpis[] = {120, 144, 192};
    for (const Policy& policy : policies) {
        for (int i = 0; i < 3; ++i) {
            const QString name = QString("%1 %2").arg(screenDpis[i]).arg(policy.name);
            QTest::newRow(qPrintable(name))
                << QString("QT_FONT_DPI=%1 %2").arg(screenDpis[i]).arg(policy.settings)
                << policy.dpi[i];
        }
    }
}

bool WindowTest::ChecksHere() {
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    const bool started = qEnvironmentVariableIsSet(RowVariable);
    if (row == QLatin1String("as started") ||
        (started && qEnvironmentVariable(RowVariable) == row)) {
        bool known = false;
        const int dpi = qEnvironmentVariableIntValue(DpiVariable, &known);
        if (known && QGuiApplication::primaryScreen()->logicalDotsPerInchY() != dpi) {
            QTest::qFail(
                qPrintable(QString("the fonts are drawn at %1 DPI, not %2")
                               .arg(QGuiApplication::primaryScreen()->logicalDotsPerInchY())
                               .arg(dpi)),
                __FILE__, __LINE__);
            return false;
        }
        return true;
    }
    if (started) {
        QTest::qSkip("another row's program", __FILE__, __LINE__);
        return false;
    }
#ifdef Q_OS_WIN
    QTest::qSkip("Qt for Windows takes its DPI from the system, for every program of the session",
                 __FILE__, __LINE__);
    return false;
#else
    QFETCH(QString, settings);
    QFETCH(int, fontDpi);
    // What says how large fonts are drawn and how far Qt scales the windows.
    const char* const scalingVariables[] = {
        "QT_FONT_DPI",     "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
        "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",   "QT_USE_PHYSICAL_DPI"};
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : scalingVariables) {
        environment.remove(QString::fromLatin1(name));
    }
    for (const QString& setting : settings.split(u' ', Qt::SkipEmptyParts)) {
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    }
    environment.insert(QString::fromLatin1(RowVariable), row);
    environment.insert(QString::fromLatin1(DpiVariable), QString::number(fontDpi));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QCoreApplication::applicationFilePath(),
                  {QString("%1:%2").arg(QTest::currentTestFunction(), row)});
    const bool ended = program.waitForFinished(60000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(program.readAll());
    if (!ended || program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0) {
        QTest::qFail(qPrintable("under " + settings + ":\n" + output), __FILE__, __LINE__);
    }
    return false;
#endif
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
    if (OnWayland()) {
        // Qt 6.4's Wayland plugin may wait forever for its event thread as the application
        // ends; the results are out by now.
        std::fflush(nullptr);
        std::_Exit(failed);
    }
    return failed;
}

} // namespace tolvane::testing
