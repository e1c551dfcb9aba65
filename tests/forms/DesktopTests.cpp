// The session's windows on a real desktop: X11 with a window manager, weston and mutter on
// Wayland, and Windows. The owned windows' owners as the platform sees them, bringing them back,
// the end of the run, maximising and the clipboard. Run by the desktops' fixture (or under Wine).
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <map>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "FakePlatform.h"
#include "Fakes.h"
#include "Golden.h"
#include "Keyboard.h"

using namespace tolvane;
using namespace tolvane::testing;

namespace {

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
#ifndef _WIN32
bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}
#endif

bool IsOpen(const QWidget* window) {
    return window && window->isVisible();
}

// Wayland's own record of the requests this program made (WAYLAND_DEBUG), where main sends it.
QString waylandTrace;

// The owner the compositor was told of when the window with this title was last shown: the
// parent's title, "none", or "never shown".
QString WaylandParentOf(const QString& title) {
    QFile file(waylandTrace);
    if (!file.open(QIODevice::ReadOnly)) {
        return "no trace";
    }
    static const QRegularExpression request(
        QStringLiteral(R"(-> xdg_(?:surface@\d+\.get_toplevel\(new id xdg_toplevel@(\d+)\)|)"
                       R"(toplevel@(\d+)\.(set_parent|set_title)\((.*)\)$))"));
    std::map<QString, QString> titles, parents;
    QString found = "never shown";
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QRegularExpressionMatch m = request.match(line);
        if (!m.hasMatch()) {
            continue;
        }
        if (!m.captured(1).isEmpty()) {
            titles.erase(m.captured(1));
            parents[m.captured(1)] = "none";
            continue;
        }
        const QString id = m.captured(2), argument = m.captured(4);
        if (m.captured(3) == "set_parent") {
            const QString parent = argument.section('@', 1);
            parents[id] = argument == "nil" ? "none" : titles[parent];
        } else {
            titles[id] = argument.mid(1, argument.size() - 2);
            if (titles[id] == title) {
                found = parents[id];
            }
        }
    }
    return found;
}

#ifndef _WIN32
QString Xprop(const QStringList& arguments) {
    QProcess xprop;
    xprop.start("xprop", arguments);
    if (!xprop.waitForFinished(10000)) {
        return "xprop did not finish";
    }
    return QString::fromLatin1(xprop.readAllStandardOutput());
}
#endif

} // namespace

class DesktopTests : public QObject {
    Q_OBJECT

private:
    FakePlatform platform_;
    std::unique_ptr<Run> run_;

    Session& session() { return run_->session; }
    QWidget* Main() { return session().mainWindow(); }
    QWidget* Weaps() { return session().weapsWindow(); }
    QWidget* Output() { return session().outputWindow(); }
    QWidget* About() { return session().aboutWindow(); }

    QWidget* Window(const QString& name) {
        return name == "main"    ? Main()
               : name == "weaps" ? Weaps()
               : name == "about" ? About()
                                 : Output();
    }
    QString NameOf(const QWidget* window) {
        for (const char* name : {"main", "weaps", "output", "about"}) {
            if (window && Window(name) == window) {
                return name;
            }
        }
        return "none";
    }

    void Click(QWidget* window, const char* button) {
        QVERIFY2(window, button);
        auto* b = window->findChild<QAbstractButton*>(button);
        QVERIFY2(b, button);
        b->click();
        Settle();
    }
    void Generate() {
        QWidget* w = Weaps();
        QVERIFY(IsOpen(w));
        for (const char* option : {"optSword", "optOnehand", "Option1"}) {
            w->findChild<QRadioButton*>(option)->click();
        }
        const std::pair<const char*, const char*> values[] = {{"txtItemdef", "I_New_Sword"},
                                                              {"txtName", "Moss Sword"},
                                                              {"txtColor", "025"},
                                                              {"txtDammin", "5"},
                                                              {"txtDammax", "10"},
                                                              {"txtStrength", "40"},
                                                              {"txtWeight", "6"},
                                                              {"txtHP", "120"}};
        for (const auto& [box, text] : values) {
            w->findChild<QLineEdit*>(box)->setText(text);
        }
        w->findChild<QComboBox*>("cmbWeapID")->setCurrentIndex(2);
        Click(w, "cmdGenerate");
    }
    void OpenAbout() {
        QMenu* help = Main()->findChild<QMenu*>("mnuHelp");
        for (QAction* action : help->actions()) {
            if (action->objectName() == "mnuAbout") {
                action->trigger();
            }
        }
        Settle();
    }
    // go, back, generate, about, minimiseOutput, minimiseAbout, closeMain, closeWeaps.
    void Step(const QString& step) {
        if (step == "go") {
            Click(Main(), "cmdWeaps");
        } else if (step == "back") {
            Click(Weaps(), "cmdBack");
        } else if (step == "generate") {
            Generate();
        } else if (step == "about") {
            OpenAbout();
        } else if (step.startsWith("minimise")) {
            QWidget* window = Window(step.mid(8).toLower());
            QVERIFY2(IsOpen(window), qPrintable(step));
            // As the title bar's button does: the window asks to be minimised.
            window->windowHandle()->setWindowState(Qt::WindowMinimized);
            WaitForTheDesktop();
        } else if (step.startsWith("close")) {
            QWidget* window = Window(step.mid(5).toLower());
            QVERIFY2(window, qPrintable(step));
            window->close();
            Settle();
        } else {
            QFAIL(qPrintable("no step " + step));
        }
    }
    void Steps(const QStringList& steps) {
        for (const QString& step : steps) {
            Step(step);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        WaitForTheDesktop();
    }
    // Lets the window manager or compositor carry out what it was asked; there is no event
    // for "nothing more is coming", so this gives it a moment after its last event.
    void WaitForTheDesktop() {
        for (int i = 0; i < 5; ++i) {
            Settle();
            QTest::qWait(20);
        }
    }
    // Waits until the window has the keyboard.
    bool Active(QWidget* window) {
        return QTest::qWaitFor(
            [window] { return IsOpen(window) && QApplication::activeWindow() == window; }, 5000);
    }

    // Whether the window is on screen, as far as the platform tells: where a client cannot
    // tell (Wayland), by its having the keyboard, which only a window on screen gets.
    bool OnScreen(QWidget* window) {
#ifdef _WIN32
        return QTest::qWaitFor(
            [window] {
                const HWND h = HWND(window->winId());
                return IsWindowVisible(h) && !IsIconic(h);
            },
            5000);
#else
        if (OnX11()) {
            return QTest::qWaitFor(
                [window] {
                    const QString id = QString::number(window->winId());
                    return Xprop({"-id", id, "_NET_WM_STATE"}).indexOf("HIDDEN") < 0 && [&] {
                        QProcess info;
                        info.start("xwininfo", {"-id", id});
                        info.waitForFinished(10000);
                        return info.readAllStandardOutput().contains("IsViewable");
                    }();
                },
                5000);
        }
        return Active(window);
#endif
    }

    // The owner the platform itself records for the window.
    QString PlatformOwner(QWidget* window) {
        if (OnWayland()) {
            const QString parent = WaylandParentOf(window->windowTitle());
            for (const char* name : {"main", "weaps", "output", "about"}) {
                if (Window(name) && Window(name)->windowTitle() == parent) {
                    return name;
                }
            }
            return parent;
        }
#ifdef _WIN32
        const HWND owner = GetWindow(HWND(window->winId()), GW_OWNER);
        for (const char* name : {"main", "weaps"}) {
            if (IsOpen(Window(name)) && HWND(Window(name)->winId()) == owner) {
                return name;
            }
        }
        return "none";
#else
        if (OnX11()) {
            const QString text =
                Xprop({"-id", QString::number(window->winId()), "WM_TRANSIENT_FOR"});
            const qulonglong id = text.section('#', 1).trimmed().toULongLong(nullptr, 16);
            for (const char* name : {"main", "weaps"}) {
                if (IsOpen(Window(name)) && Window(name)->winId() == id) {
                    return name;
                }
            }
            return "none";
        }
        return "not known here";
#endif
    }

    // The windows from the top down, as far as the platform tells.
    QStringList Stacking() {
        QStringList order;
#ifdef _WIN32
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
            for (const char* name : {"main", "weaps", "output", "about"}) {
                if (IsOpen(Window(name)) && HWND(Window(name)->winId()) == h) {
                    order << name;
                }
            }
        }
#else
        const QString text = Xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
        for (const QString& id : text.section('#', 1).split(',')) {
            for (const char* name : {"main", "weaps", "output", "about"}) {
                if (IsOpen(Window(name)) &&
                    Window(name)->winId() == id.trimmed().toULongLong(nullptr, 16)) {
                    order.prepend(name);
                }
            }
        }
#endif
        return order;
    }

private slots:
    void init() {
        platform_ = FakePlatform{};
        run_ = std::make_unique<Run>(platform_);
        session().OpenMain();
        QVERIFY(QTest::qWaitForWindowExposed(Main()));
    }

    void cleanup() {
        QCOMPARE(run_->messages.unanswered, 0);
        run_.reset();
        Settle();
        QGuiApplication::clipboard()->clear();
    }

    // The output window belongs to the weapon window and About to the start window, or to the
    // other of the two while only that one is open: to the compositor, the window manager and
    // Windows too, since they keep a window above its owner only as they know it.
    void ownersAsThePlatformKnowsThem_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("about");
        QTest::newRow("output beside the weapon window")
            << QStringList{"go", "generate"} << "weaps" << "";
        QTest::newRow("about beside the start window") << QStringList{"about"} << "" << "main";
        QTest::newRow("about moves to the weapon window")
            << QStringList{"about", "go"} << "" << "weaps";
        QTest::newRow("and back to the start window")
            << QStringList{"about", "go", "back"} << "" << "main";
        QTest::newRow("output moves to the start window")
            << QStringList{"go", "generate", "back"} << "main" << "";
        QTest::newRow("and back to the next weapon window")
            << QStringList{"go", "generate", "back", "go"} << "weaps" << "";
        QTest::newRow("output outlives its weapon window")
            << QStringList{"go", "generate", "closeWeaps"} << "none" << "";
        QTest::newRow("about outlives the start window")
            << QStringList{"about", "closeMain"} << "" << "none";
        QTest::newRow("both beside the weapon window")
            << QStringList{"about", "go", "generate"} << "weaps" << "weaps";
    }

    void ownersAsThePlatformKnowsThem() {
        QFETCH(QStringList, steps);
        QFETCH(QString, output);
        QFETCH(QString, about);
        Steps(steps);
        if (QTest::currentTestFailed()) {
            return;
        }
        for (const auto& [name, owner] : {std::pair{QString("output"), output}, {"about", about}}) {
            QWidget* window = Window(name);
            if (owner.isEmpty()) {
                QVERIFY2(!IsOpen(window), qPrintable(name));
                continue;
            }
            QVERIFY2(IsOpen(window), qPrintable(name));
            QCOMPARE(NameOf(session().OwnerOf(window)), owner);
            QCOMPARE(PlatformOwner(window), owner);
        }
        QCOMPARE(run_->run.ended, 0);
    }

    // Clicking the owner leaves the owned window above it, where the platform stacks windows
    // for the program (Wayland's compositor keeps its own order, from the parent it knows).
    void ownedWindowStaysAboveItsOwner_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("owned");
        QTest::addColumn<QString>("owner");
        QTest::newRow("output") << QStringList{"go", "generate"} << "output" << "weaps";
        QTest::newRow("about") << QStringList{"about"} << "about" << "main";
        QTest::newRow("output after back home")
            << QStringList{"go", "generate", "back"} << "output" << "main";
    }

    void ownedWindowStaysAboveItsOwner() {
        if (OnWayland()) {
            QSKIP("Wayland gives a client no view of the stacking order");
        }
        QFETCH(QStringList, steps);
        QFETCH(QString, owned);
        QFETCH(QString, owner);
        Steps(steps);
        QWidget* below = Window(owner);
        below->raise();
        below->activateWindow();
        QVERIFY(Active(below));
        WaitForTheDesktop();
        const QStringList order = Stacking();
        QVERIFY2(order.contains(owned) && order.contains(owner), qPrintable(order.join(' ')));
        QVERIFY2(order.indexOf(owned) < order.indexOf(owner), qPrintable(order.join(' ')));
    }

    // "Generate!" and Help > About bring their window back to the front with the keyboard,
    // also from minimised, where a Wayland client is never told it is.
    void bringToFrontAfterMinimise_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("window");
        QTest::newRow("generate") << QStringList{"go", "generate", "minimiseOutput", "generate"}
                                  << "output";
        QTest::newRow("generate, not minimised")
            << QStringList{"go", "generate", "generate"} << "output";
        QTest::newRow("help about") << QStringList{"about", "minimiseAbout", "about"} << "about";
    }

    void bringToFrontAfterMinimise() {
        QFETCH(QStringList, steps);
        QFETCH(QString, window);
        Steps(steps.mid(0, steps.size() - 1));
        QWidget* w = Window(window);
        if (!steps.join(' ').contains("minimise")) {
            if (OnWayland()) {
                QSKIP("a Wayland client cannot take the keyboard from a window of its own");
            }
            QWidget* owner = window == "output" ? Weaps() : Main();
            owner->activateWindow();
            QVERIFY(Active(owner));
        }
        Step(steps.last());
        QCOMPARE(Window(window), w);
        QVERIFY(Active(w));
        QVERIFY(!w->isMinimized());
        QVERIFY(w->isAncestorOf(QApplication::focusWidget()));
        if (window == "output") {
            QCOMPARE(w->findChild<QPlainTextEdit*>("txtOutput")->toPlainText(),
                     QString(golden::MossSword).replace("\r\n", "\n"));
        }
    }

    // However the windows went, the run never goes on with nothing on screen, and ends with the
    // last window: a minimised owned window comes back once its owner has gone.
    void runNeverOutlivesItsWindows_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("left");
        QTest::newRow("output minimised, back home, start window closed")
            << QStringList{"go", "generate", "minimiseOutput", "back", "closeMain"} << "output";
        QTest::newRow("output minimised, weapon window closed")
            << QStringList{"go", "generate", "minimiseOutput", "closeWeaps"} << "output";
        QTest::newRow("output alone, minimised")
            << QStringList{"go", "generate", "closeWeaps", "minimiseOutput"} << "output";
        QTest::newRow("about minimised, start window closed")
            << QStringList{"about", "minimiseAbout", "closeMain"} << "about";
        QTest::newRow("about minimised, go, weapon window closed")
            << QStringList{"about", "minimiseAbout", "go", "closeWeaps"} << "about";
    }

    void runNeverOutlivesItsWindows() {
        QFETCH(QStringList, steps);
        QFETCH(QString, left);
        Steps(steps);
        QWidget* window = Window(left);
        QVERIFY(IsOpen(window));
        QVERIFY(!window->isMinimized());
        QVERIFY(OnScreen(window));
        QCOMPARE(run_->run.ended, 0);
        window->close();
        Settle();
        QCOMPARE(run_->run.ended, 1);
    }

    // The maximise button that some title bars offer on a fixed-size window: asked as the
    // button asks, the window stays, and keeps its layout at its corner.
    void maximiseKeepsTheWindow_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("child");
        QTest::newRow("start window") << QStringList{} << "main" << "cmdWeaps";
        QTest::newRow("weapon window") << QStringList{"go"} << "weaps" << "cmdGenerate";
        QTest::newRow("output window") << QStringList{"go", "generate"} << "output" << "OKButton";
        QTest::newRow("about window") << QStringList{"about"} << "about" << "cmdOK";
    }

    void maximiseKeepsTheWindow() {
        QFETCH(QStringList, steps);
        QFETCH(QString, window);
        QFETCH(QString, child);
#ifdef _WIN32
        if (window == "output" || window == "about") {
            QSKIP("Windows gives these windows no maximise button and no other way to it");
        }
#endif
        Steps(steps);
        QWidget* w = Window(window);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* button = w->findChild<QPushButton*>(child);
        const QRect before = button->geometry();
        const QSize size = w->size();
        w->windowHandle()->setWindowStates(Qt::WindowMaximized);
        if (OnWayland()) {
            // There it may be maximised, with its layout at its top left corner.
            QVERIFY(QTest::qWaitFor([w, size] { return w->width() > size.width(); }, 5000));
        }
        WaitForTheDesktop();
        QVERIFY(IsOpen(w));
        QCOMPARE(button->geometry(), before);
        if (!OnWayland()) {
            QCOMPARE(w->size(), size);
        }
        w->windowHandle()->setWindowStates(Qt::WindowNoState);
        if (OnWayland()) {
            QVERIFY(QTest::qWaitFor([w, size] { return w->size() == size; }, 5000));
        }
        WaitForTheDesktop();
        QCOMPARE(w->size(), size);
        QCOMPARE(run_->run.ended, 0);
    }

    // What another program pastes is the script exactly, CR LF and all.
    void copyReachesOtherPrograms() {
        if (!OnWayland()) {
            QSKIP("the clipboard of X11 and Windows is checked by the window tests and Wine");
        }
        Steps({"go", "generate"});
        QWidget* output = Output();
        QVERIFY(Active(output));
        auto* text = output->findChild<QPlainTextEdit*>("txtOutput");
        text->setFocus();
        QTest::keySequence(text, QKeySequence::SelectAll);
        QTest::keySequence(text, QKeySequence::Copy);
        QProcess paste;
        paste.start("wl-paste", {"--no-newline", "--type", "text/plain;charset=utf-8"});
        QVERIFY(paste.waitForStarted(5000));
        // Qt hands the text over from this event loop.
        QVERIFY(QTest::qWaitFor([&] { return paste.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(paste.exitCode(), 0);
        QCOMPARE(paste.readAllStandardOutput(), golden::MossSword.toUtf8());
    }
};

int main(int argc, char* argv[]) {
    if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("wayland"))) {
#ifndef _WIN32
        // Wayland's library writes its record of the requests to stderr: that goes to a file,
        // and everything else to the stderr of before.
        waylandTrace = qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath()) +
                       "/wayland-trace-" + QString::number(getpid());
        std::FILE* trace = std::fopen(qPrintable(waylandTrace), "w");
        static int original = dup(2);
        dup2(fileno(trace), 2);
        qputenv("WAYLAND_DEBUG", "client");
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            const QByteArray line = text.toLocal8Bit() + '\n';
            (void)!write(original, line.constData(), line.size());
        });
#endif
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    InstallKeyboard();
    DesktopTests tests;
    const int failed = QTest::qExec(&tests, argc, argv);
    if (!waylandTrace.isEmpty()) {
        QFile::remove(waylandTrace);
    }
    return failed;
}

#include "DesktopTests.moc"
