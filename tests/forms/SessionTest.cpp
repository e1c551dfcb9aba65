#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

#include "DesktopTools.h"
#include "Golden.h"
#include "Platforms.h"
#include "Retries.h"
#include "WaylandTrace.h"
#include "WindowTest.h"
#include "X11Windows.h"

using namespace tolvane;
using namespace tolvane::testing;

using Steps = QList<Step>;

namespace {

#ifndef _WIN32

QString Xprop(const QStringList& arguments) {
    return RunProgram("xprop", arguments);
}

// Mapped, and not hidden by the window manager (minimised, or hidden for a reason of its own).
bool ShownNow(QWidget* window) {
    const QString id = QString::number(window->winId());
    return Xprop({"-id", id, "_NET_WM_STATE"}).indexOf("HIDDEN") < 0 &&
           RunProgram("xwininfo", {"-id", id}).contains("IsViewable");
}

#endif

// Under sway, which says where its socket is.
bool UnderSway() {
    return qEnvironmentVariableIsSet("SWAYSOCK");
}

// A window as sway's tree shows it.
struct SwayView {
    bool found = false;
    bool floating = false;
    bool focused = false;
    QRect frame;       // with sway's border and title, on the output
    QRect content;     // the window itself, on the output
    QRect output;      // the output it is on
    int stacking = -1; // among the floating windows of its workspace, the bottom one first
};

void FindInSwayTree(const QJsonObject& node, const QString& title, QRect output, SwayView& view) {
    const auto rect = [](const QJsonValue& r) {
        return QRect(r["x"].toInt(), r["y"].toInt(), r["width"].toInt(), r["height"].toInt());
    };
    if (node["type"].toString() == "output") {
        output = rect(node["rect"]);
    }
    const QJsonArray floating = node["floating_nodes"].toArray();
    for (const QString key : {"nodes", "floating_nodes"}) {
        const QJsonArray children = node[key].toArray();
        for (qsizetype i = 0; i < children.size(); ++i) {
            const QJsonObject child = children[i].toObject();
            if (child["name"].toString() == title && child["pid"].toInt() != 0) {
                view.found = true;
                view.floating = key == "floating_nodes";
                view.focused = child["focused"].toBool();
                view.frame = rect(child["rect"]);
                view.content = rect(child["window_rect"]).translated(view.frame.topLeft());
                view.output = output;
                view.stacking = view.floating ? int(i) : -1;
                return;
            }
            FindInSwayTree(child, title, output, view);
            if (view.found) {
                return;
            }
        }
    }
}

SwayView InSway(const QWidget* window) {
    QProcess swaymsg;
    swaymsg.start("swaymsg", {"--raw", "--type", "get_tree"});
    SwayView view;
    if (!swaymsg.waitForFinished(10000) || swaymsg.exitCode() != 0) {
        qWarning("swaymsg: %s", qPrintable(swaymsg.errorString() + swaymsg.readAllStandardError()));
        return view;
    }
    FindInSwayTree(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object(),
                   window->windowTitle(), {}, view);
    return view;
}

// Lets the window manager or compositor carry out what it was asked; there is no event for
// "nothing more is coming", so this gives it a moment after its last event.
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

// Who owns an owned window, as a row expects it: it is closed, it has no owner, or one of the
// two windows that can own it.
enum class Owner { Closed, Nobody, ByMain, ByWeaps };

std::optional<Window> OwnerWindow(Owner owner) {
    switch (owner) {
    case Owner::ByMain:
        return Window::Main;
    case Owner::ByWeaps:
        return Window::Weaps;
    case Owner::Closed:
    case Owner::Nobody:
        return std::nullopt;
    }
    return std::nullopt;
}

QString NameOf(std::optional<Window> window) {
    return window ? Name(*window) : QStringLiteral("none");
}

QString NamesOf(const QList<Window>& windows) {
    QStringList names;
    for (const Window window : windows) {
        names << Name(window);
    }
    return names.join(u' ');
}

// Sees a start or weapon window shown while the other is still open, however briefly.
class OpenTogether final : public QObject {
public:
    OpenTogether() { qApp->installEventFilter(this); }
    ~OpenTogether() override { qApp->removeEventFilter(this); }
    bool seen = false;

private:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) {
            return false;
        }
        const auto* shown = static_cast<QWidget*>(watched);
        const bool main = shown->inherits("tolvane::frmMain");
        if (!shown->isWindow() || (!main && !shown->inherits("tolvane::frmWeaps"))) {
            return false;
        }
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            if (window != shown && window->isVisible() &&
                window->inherits(main ? "tolvane::frmWeaps" : "tolvane::frmMain")) {
                seen = true;
            }
        }
        return false;
    }
};

} // namespace

Q_DECLARE_METATYPE(Owner)

class SessionTest : public WindowTest {
    Q_OBJECT

private:
    // Which window of the run the widget is; none for no window.
    std::optional<Window> WhichOf(const QWidget* widget) {
        for (const Window window : AllWindows) {
            if (widget && WindowOf(window) == widget) {
                return window;
            }
        }
        return std::nullopt;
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
            return QTest::qWaitFor([window] { return ShownNow(window); }, 5000);
        }
        if (OnOffscreen()) {
            return true;
        }
        return Active(window);
#endif
    }

    QWidget* WidgetOf(const QWindow* handle) {
        for (const Window window : AllWindows) {
            if (handle && WindowOf(window) && WindowOf(window)->windowHandle() == handle) {
                return WindowOf(window);
            }
        }
        return nullptr;
    }

    // The open window of the run whose native window is this one.
    std::optional<Window> OpenWindowWithId(WId id) {
        for (const Window window : AllWindows) {
            if (IsOpen(WindowOf(window)) && WindowOf(window)->winId() == id) {
                return window;
            }
        }
        return std::nullopt;
    }

    // The owner the platform itself records for the window.
    std::optional<Window> PlatformOwner(QWidget* window) {
        if (OnWayland()) {
            const QString parent = WaylandParentOf(window->windowTitle());
            for (const Window owner : AllWindows) {
                if (WindowOf(owner) && WindowOf(owner)->windowTitle() == parent) {
                    return owner;
                }
            }
            if (!parent.isEmpty()) {
                qWarning("the parent in the protocol is no window of the run: %s",
                         qPrintable(parent));
            }
            return std::nullopt;
        }
#ifdef _WIN32
        return OpenWindowWithId(WId(GetWindow(HWND(window->winId()), GW_OWNER)));
#else
        if (OnX11()) {
            const QString text =
                Xprop({"-id", QString::number(window->winId()), "WM_TRANSIENT_FOR"});
            return OpenWindowWithId(text.section('#', 1).trimmed().toULongLong(nullptr, 16));
        }
        // Elsewhere Qt's own record, which is what it tells the platform.
        return WhichOf(WidgetOf(window->windowHandle()->transientParent()));
#endif
    }

    // The windows from the top down, as far as the platform tells.
    QList<Window> Stacking() {
        QList<Window> order;
#ifdef _WIN32
        for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
            if (const std::optional<Window> window = OpenWindowWithId(WId(h))) {
                order << *window;
            }
        }
#else
        const QString text = Xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
        for (const QString& id : text.section('#', 1).split(',')) {
            if (const auto window = OpenWindowWithId(id.trimmed().toULongLong(nullptr, 16))) {
                order.prepend(*window);
            }
        }
#endif
        return order;
    }

    // Stops at the first step that fails; the caller stops there too.
    [[nodiscard]] bool DoAll(const Steps& steps) {
        for (const Step step : steps) {
            Do(step);
            if (QTest::currentTestFailed()) {
                return false;
            }
        }
        WaitForTheDesktop();
        return true;
    }

private slots:
    void navigation_data() {
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<int>("ended");
        const QStringList none;
        QTest::newRow("run start") << Steps{} << QStringList{"frmMain"} << 0;
        QTest::newRow("go closes the only window first")
            << Steps{Go} << QStringList{"frmWeaps"} << 0;
        QTest::newRow("go, back") << Steps{Go, Back} << QStringList{"frmMain"} << 0;
        QTest::newRow("go, back, go") << Steps{Go, Back, Go} << QStringList{"frmWeaps"} << 0;
        QTest::newRow("file exit") << Steps{Exit} << none << 1;
        QTest::newRow("close the start window") << Steps{CloseMain} << none << 1;
        QTest::newRow("close the weapon window") << Steps{Go, CloseWeaps} << none << 1;
        QTest::newRow("output window alone keeps the run")
            << Steps{Go, Generate, CloseWeaps} << QStringList{"frmOutput"} << 0;
        QTest::newRow("then closing it ends the run")
            << Steps{Go, Generate, CloseWeaps, CloseOutput} << none << 1;
        QTest::newRow("generate opens output beside")
            << Steps{Go, Generate} << QStringList{"frmOutput", "frmWeaps"} << 0;
        QTest::newRow("about opens beside the start window")
            << Steps{About} << QStringList{"frmAbout", "frmMain"} << 0;
        QTest::newRow("a second about is the same window")
            << Steps{About, About} << QStringList{"frmAbout", "frmMain"} << 0;
        QTest::newRow("about stays beside the weapon window")
            << Steps{About, Go} << QStringList{"frmAbout", "frmWeaps"} << 0;
        QTest::newRow("about alone keeps the run")
            << Steps{About, CloseMain} << QStringList{"frmAbout"} << 0;
        QTest::newRow("then closing about ends the run")
            << Steps{About, CloseMain, CloseAbout} << none << 1;
        QTest::newRow("exit closes about too") << Steps{About, Exit} << none << 1;
        QTest::newRow("exit with output open") << Steps{Go, Generate, Back, Exit} << none << 1;
    }

    void navigation() {
        QFETCH(Steps, steps);
        QFETCH(QStringList, open);
        QFETCH(int, ended);
        const OpenTogether together;
        for (const Step step : steps) {
            QWidget* aboutBefore = About();
            Do(step);
            if (QTest::currentTestFailed()) {
                return;
            }
            if (step == Step::About) {
                QVERIFY(!aboutBefore || About() == aboutBefore);
            }
            // The start and weapon windows are never open together, not even on the way.
            QVERIFY(!(IsOpen(Main()) && IsOpen(Weaps())));
            QVERIFY2(!together.seen, qPrintable(Name(step)));
        }
        QCOMPARE(OpenWindows(), open);
        QCOMPARE(run_->run.ended, ended);
    }

    // The output and About windows have no task bar button: minimised, they come back when
    // brought to the front, and when the window that brings them to the front closes.
    void minimisedWindowsComeBack_data() {
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QStringList>("minimised");
        const QStringList none;
        QTest::newRow("output minimised beside the weapon window")
            << Steps{Go, Generate, MinimiseOutput} << QStringList{"frmOutput", "frmWeaps"}
            << QStringList{"frmOutput"};
        QTest::newRow("generate brings it back with its text")
            << Steps{Go, Generate, MinimiseOutput, GenerateAgain}
            << QStringList{"frmOutput", "frmWeaps"} << none;
        QTest::newRow("closing the weapon window brings it back")
            << Steps{Go, Generate, MinimiseOutput, CloseWeaps} << QStringList{"frmOutput"} << none;
        QTest::newRow("back home brings it back") << Steps{Go, Generate, MinimiseOutput, Back}
                                                  << QStringList{"frmMain", "frmOutput"} << none;
        QTest::newRow("output alone is never left minimised")
            << Steps{Go, Generate, CloseWeaps, MinimiseOutput} << QStringList{"frmOutput"} << none;
        QTest::newRow("about minimised beside the start window")
            << Steps{About, MinimiseAbout} << QStringList{"frmAbout", "frmMain"}
            << QStringList{"frmAbout"};
        QTest::newRow("help about brings it back")
            << Steps{About, MinimiseAbout, About} << QStringList{"frmAbout", "frmMain"} << none;
        QTest::newRow("go brings it back")
            << Steps{About, MinimiseAbout, Go} << QStringList{"frmAbout", "frmWeaps"} << none;
        QTest::newRow("closing the start window brings it back")
            << Steps{About, MinimiseAbout, CloseMain} << QStringList{"frmAbout"} << none;
        QTest::newRow("about alone is never left minimised")
            << Steps{About, CloseMain, MinimiseAbout} << QStringList{"frmAbout"} << none;
        const Steps both = {About, Go, Generate, MinimiseAbout, MinimiseOutput};
        QTest::newRow("both minimised, weapon window closed")
            << both + Steps{CloseWeaps} << QStringList{"frmAbout", "frmOutput"} << none;
    }

    void minimisedWindowsComeBack() {
        QFETCH(Steps, steps);
        QFETCH(QStringList, open);
        QFETCH(QStringList, minimised);
        for (const Step step : steps) {
            Do(step);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QCOMPARE(OpenWindows(), open);
        // Only the owned windows: a window manager may minimise and restore the owner along
        // with them, as openbox does (on X11, and for Wine's owned windows). A Wayland client
        // is never told that a window is minimised.
        const auto owned = [this] {
            QStringList list = MinimisedWindows();
            list.removeAll("frmMain");
            list.removeAll("frmWeaps");
            return list;
        };
        const QStringList expected = OnWayland() ? QStringList() : minimised;
        // A window manager carries out a minimise in its own time.
        (void)QTest::qWaitFor([&] { return owned() == expected; }, 3000);
        QCOMPARE(owned(), expected);
        QCOMPARE(run_->run.ended, 0);
        if (IsOpen(Output())) {
            QCOMPARE(OutputText()->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
        }
    }

    // Generate! with the output window open brings it to the front with the keyboard, so that
    // the next key goes to it and not to Generate! again.
    void generateAgainGivesTheOutputWindowTheKeyboard() {
        if (OnWayland()) {
            QSKIP("a Wayland client cannot take the keyboard back for a window of its own");
        }
        GoToWeapons();
        MakeMossSword();
        QWidget* output = Output();
        QVERIFY(IsOpen(output));
        QVERIFY(QTest::qWaitForWindowActive(output));
        UserActivates(Weaps());
        QVERIFY(QTest::qWaitForWindowActive(Weaps()));
        QPushButton* generate = Child<QPushButton>(Weaps(), "cmdGenerate");
        int pressed = 0;
        connect(generate, &QPushButton::clicked, this, [&pressed] { ++pressed; });
        generate->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Weaps()->windowHandle(), Qt::Key_Return);
        Settle();
        QCOMPARE(pressed, 1);
        QCOMPARE(Output(), output);
        QVERIFY(QTest::qWaitForWindowActive(output));
        QCOMPARE(QApplication::activeWindow(), output);
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == output);
        // The second Enter lands in the script, which it leaves as it is.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        Settle();
        QCOMPARE(pressed, 1);
        QCOMPARE(OutputText()->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
        QCOMPARE(OpenWindows(), QStringList({"frmOutput", "frmWeaps"}));
    }

    void outputWindowExistsOnce() {
        GoToWeapons();
        MakeMossSword();
        QWidget* first = Output();
        Box("txtName")->clear();
        Type("txtName", "Second Sword");
        Click(Weaps(), "cmdGenerate");
        QCOMPARE(Output(), first);
        int outputs = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            outputs += w->objectName() == "frmOutput" && w->isVisible();
        }
        QCOMPARE(outputs, 1);
        QVERIFY(run_->vars.strOutput.contains("Name=Second Sword"));
        QCOMPARE(OutputText()->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
    }

    // On the desktops themselves.
    // The output window belongs to the weapon window and About to the start window, or to the
    // other of the two while only that one is open: to the compositor, the window manager and
    // Windows too, since they keep a window above its owner only as they know it.
    void ownersAsThePlatformKnowsThem_data() {
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Owner>("output");
        QTest::addColumn<Owner>("about");
        using enum Owner;
        QTest::newRow("output beside the weapon window")
            << Steps{Go, Generate} << ByWeaps << Closed;
        QTest::newRow("about beside the start window") << Steps{About} << Closed << ByMain;
        QTest::newRow("about moves to the weapon window") << Steps{About, Go} << Closed << ByWeaps;
        QTest::newRow("and back to the start window") << Steps{About, Go, Back} << Closed << ByMain;
        QTest::newRow("output moves to the start window")
            << Steps{Go, Generate, Back} << ByMain << Closed;
        QTest::newRow("and back to the next weapon window")
            << Steps{Go, Generate, Back, Go} << ByWeaps << Closed;
        QTest::newRow("output outlives its weapon window")
            << Steps{Go, Generate, CloseWeaps} << Nobody << Closed;
        QTest::newRow("about outlives the start window")
            << Steps{About, CloseMain} << Closed << Nobody;
        QTest::newRow("both beside the weapon window")
            << Steps{About, Go, Generate} << ByWeaps << ByWeaps;
    }

    void ownersAsThePlatformKnowsThem() {
        QFETCH(Steps, steps);
        QFETCH(Owner, output);
        QFETCH(Owner, about);
        if (!DoAll(steps)) {
            return;
        }
        for (const auto& [owned, owner] :
             {std::pair{Window::Output, output}, {Window::About, about}}) {
            QWidget* window = WindowOf(owned);
            if (owner == Owner::Closed) {
                QVERIFY2(!IsOpen(window), qPrintable(Name(owned)));
                continue;
            }
            QVERIFY2(IsOpen(window), qPrintable(Name(owned)));
            const std::optional<Window> expected = OwnerWindow(owner);
            QCOMPARE(NameOf(WhichOf(session().OwnerOf(window))), NameOf(expected));
            QCOMPARE(NameOf(PlatformOwner(window)), NameOf(expected));
        }
        QCOMPARE(run_->run.ended, 0);
    }

    // The output and About windows stay on screen while the user works in another program (KDE
    // hides the utility windows of a program that is not active), still without a task bar
    // button of their own.
    void ownedWindowsStayWhileAnotherProgramIsActive_data() {
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Window>("window");
        QTest::newRow("output") << Steps{Go, Generate} << Window::Output;
        QTest::newRow("about") << Steps{About} << Window::About;
        QTest::newRow("output alone") << Steps{Go, Generate, CloseWeaps} << Window::Output;
    }

    void ownedWindowsStayWhileAnotherProgramIsActive() {
#ifdef _WIN32
        QSKIP("X11 window types");
#else
        if (!OnX11()) {
            QSKIP("X11 window types");
        }
        QFETCH(Steps, steps);
        QFETCH(Window, window);
        if (!DoAll(steps)) {
            return;
        }
        QWidget* w = WindowOf(window);
        QVERIFY(OnScreen(w));
        const QString id = QString::number(w->winId());
        const QString type = Xprop({"-id", id, "_NET_WM_WINDOW_TYPE"});
        QVERIFY2(type.contains("= _NET_WM_WINDOW_TYPE_DIALOG"), qPrintable(type));
        const QString state = Xprop({"-id", id, "_NET_WM_STATE"});
        QVERIFY2(state.contains("_NET_WM_STATE_SKIP_TASKBAR"), qPrintable(state));
        // The user is in the window first, as the window manager knows.
        QVERIFY(QTest::qWaitFor(
            [w] {
                const QString active = Xprop({"-root", "_NET_ACTIVE_WINDOW"}).section('#', 1);
                return active.trimmed().toULongLong(nullptr, 16) == w->winId();
            },
            5000));
        OtherProgram other;
        // KWin takes a moment after it has mapped a window before a click on it counts for the
        // windows it hides: clicked at once, the other program gets the keyboard, and KWin
        // hides nothing even of a utility window.
        QTest::qWait(500);
        QVERIFY(other.Activate());
        // The window manager hides such windows as soon as the other program is active, or a
        // moment later (KWin: a fifth of a second).
        const bool hidden = QTest::qWaitFor([w] { return !ShownNow(w); }, 2000);
        QVERIFY2(!hidden, qPrintable(Xprop({"-id", id, "_NET_WM_STATE"})));
        QVERIFY(IsOpen(w));
        QCOMPARE(run_->run.ended, 0);
#endif
    }

    // Clicking the owner leaves the owned window above it, where the platform stacks windows
    // for the program (Wayland's compositor keeps its own order, from the parent it knows).
    void ownedWindowStaysAboveItsOwner_data() {
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Window>("owned");
        QTest::addColumn<Window>("owner");
        QTest::newRow("output") << Steps{Go, Generate} << Window::Output << Window::Weaps;
        QTest::newRow("about") << Steps{About} << Window::About << Window::Main;
        QTest::newRow("output after back home")
            << Steps{Go, Generate, Back} << Window::Output << Window::Main;
    }

    void ownedWindowStaysAboveItsOwner() {
        if (OnWayland() || OnOffscreen()) {
            QSKIP("no stacking order to be seen here (Wayland shows a client none)");
        }
        QFETCH(Steps, steps);
        QFETCH(Window, owned);
        QFETCH(Window, owner);
        if (!DoAll(steps)) {
            return;
        }
        QWidget* below = WindowOf(owner);
        below->raise();
        below->activateWindow();
        QVERIFY(Active(below));
        // The window manager restacks in its own time: the owned window ends up above.
        QList<Window> order;
        QTRY_VERIFY2_WITH_TIMEOUT((order = Stacking()).contains(owned) && order.contains(owner) &&
                                      order.indexOf(owned) < order.indexOf(owner),
                                  qPrintable(NamesOf(order)), 5000);
    }

    // "Generate!" and Help > About bring their window back to the front with the keyboard,
    // also from minimised, where a Wayland client is never told it is.
    void bringToFrontAfterMinimise_data() {
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Window>("window");
        QTest::newRow("generate") << Steps{Go, Generate, MinimiseOutput, GenerateAgain}
                                  << Window::Output;
        QTest::newRow("generate, not minimised")
            << Steps{Go, Generate, GenerateAgain} << Window::Output;
        QTest::newRow("help about") << Steps{About, MinimiseAbout, About} << Window::About;
    }

    void bringToFrontAfterMinimise() {
        QFETCH(Steps, steps);
        QFETCH(Window, window);
        if (!DoAll(steps.mid(0, steps.size() - 1))) {
            return;
        }
        QWidget* w = WindowOf(window);
        if (!steps.contains(Step::MinimiseOutput) && !steps.contains(Step::MinimiseAbout)) {
            if (OnWayland()) {
                QSKIP("a Wayland client cannot take the keyboard from a window of its own");
            }
            QWidget* owner = window == Window::Output ? Weaps() : Main();
            owner->activateWindow();
            QVERIFY(Active(owner));
        }
        Do(steps.last());
        QCOMPARE(WindowOf(window), w);
        QVERIFY(Active(w));
        QVERIFY(!w->isMinimized());
        QVERIFY(w->isAncestorOf(QApplication::focusWidget()));
        if (window == Window::Output) {
            QCOMPARE(w->findChild<QPlainTextEdit*>("txtOutput")->toPlainText(),
                     QString(golden::MossSword).replace("\r\n", "\n"));
        }
    }

    // However the windows went, the run never goes on with nothing on screen, and ends with the
    // last window: a minimised owned window comes back once its owner has gone.
    void runNeverOutlivesItsWindows_data() {
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Window>("left");
        QTest::newRow("output minimised, back home, start window closed")
            << Steps{Go, Generate, MinimiseOutput, Back, CloseMain} << Window::Output;
        QTest::newRow("output minimised, weapon window closed")
            << Steps{Go, Generate, MinimiseOutput, CloseWeaps} << Window::Output;
        // As the user closes it: the window manager asks the program, in its own time.
        QTest::newRow("output minimised, weapon window closed from its title bar")
            << Steps{Go, Generate, MinimiseOutput, CloseWeapsByWindowManager} << Window::Output;
        QTest::newRow("output alone, minimised")
            << Steps{Go, Generate, CloseWeaps, MinimiseOutput} << Window::Output;
        QTest::newRow("about minimised, start window closed")
            << Steps{About, MinimiseAbout, CloseMain} << Window::About;
        QTest::newRow("about minimised, go, weapon window closed")
            << Steps{About, MinimiseAbout, Go, CloseWeaps} << Window::About;
    }

    void runNeverOutlivesItsWindows() {
        QFETCH(Steps, steps);
        QFETCH(Window, left);
        if (!DoAll(steps)) {
            return;
        }
        QWidget* window = WindowOf(left);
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
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("child");
        QTest::newRow("start window") << Steps{} << Window::Main << "cmdWeaps";
        QTest::newRow("weapon window") << Steps{Go} << Window::Weaps << "cmdGenerate";
        QTest::newRow("output window") << Steps{Go, Generate} << Window::Output << "OKButton";
        QTest::newRow("about window") << Steps{About} << Window::About << "cmdOK";
    }

    void maximiseKeepsTheWindow() {
        if (OnOffscreen()) {
            QSKIP("no window manager to ask");
        }
        QFETCH(Steps, steps);
        QFETCH(Window, window);
        QFETCH(QString, child);
#ifdef _WIN32
        if (window == Window::Output || window == Window::About) {
            QSKIP("Windows gives these windows no maximise button and no other way to it");
        }
#endif
        if (!DoAll(steps)) {
            return;
        }
        QWidget* w = WindowOf(window);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* button = w->findChild<QPushButton*>(child);
        const QRect before = button->geometry();
        const QSize size = w->size();
        w->windowHandle()->setWindowStates(Qt::WindowMaximized);
        WaitForTheDesktop();
        // The window draws itself again, as under the pointer on the button: a size other than
        // the one the compositor asked for would now end the connection, and the program.
        w->repaint();
        WaitForTheDesktop();
        if (OnWayland()) {
            // There it may be maximised, with its layout at its top left corner.
            QVERIFY(QTest::qWaitFor([w, size] { return w->width() > size.width(); }, 5000));
        }
        QVERIFY(IsOpen(w));
        QCOMPARE(button->geometry(), before);
        if (!OnWayland()) {
            QCOMPARE(w->size(), size);
        }
        w->windowHandle()->setWindowStates(Qt::WindowNoState);
        QTRY_COMPARE_WITH_TIMEOUT(w->size(), size, 5000);
        QCOMPARE(run_->run.ended, 0);
    }

    // A tiling compositor floats a window of a fixed size at that size: tiled, the start and the
    // weapon window would be cut to a tile, their buttons out of reach.
    void floatsAtItsOwnSize_data() {
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Window>("window");
        QTest::newRow("start window") << Steps{} << Window::Main;
        QTest::newRow("weapon window") << Steps{Go} << Window::Weaps;
        QTest::newRow("start window again") << Steps{Go, Back} << Window::Main;
        QTest::newRow("output window") << Steps{Go, Generate} << Window::Output;
        QTest::newRow("about window") << Steps{About} << Window::About;
    }

    void floatsAtItsOwnSize() {
        if (!UnderSway()) {
            QSKIP("for a tiling compositor");
        }
        QFETCH(Steps, steps);
        QFETCH(Window, window);
        if (!DoAll(steps)) {
            return;
        }
        QWidget* w = WindowOf(window);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        SwayView view;
        QVERIFY(QTest::qWaitFor([&] { return (view = InSway(w)).found; }, 5000));
        QVERIFY2(view.floating, "tiled");
        QCOMPARE(view.content.size(), w->size());
        // Wholly on the screen, so that every control can be reached.
        QVERIFY2(view.output.contains(view.frame), qPrintable(QString("%1,%2 %3x%4")
                                                                  .arg(view.frame.x())
                                                                  .arg(view.frame.y())
                                                                  .arg(view.frame.width())
                                                                  .arg(view.frame.height())));
        QCOMPARE(run_->run.ended, 0);
    }

    // The user clicks the window below, which covers the output or About window; "Generate!" or
    // Help > About then brings it back on top with the keyboard, also where the compositor only
    // marks a window that asks for the keyboard as urgent (sway, also through Xwayland).
    void bringToFrontAfterAClickOnItsOwner_data() {
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Window>("clicked");
        QTest::addColumn<Step>("bringing");
        QTest::addColumn<Window>("window");
        QTest::newRow("generate") << Steps{Go, Generate} << Window::Weaps << GenerateAgain
                                  << Window::Output;
        QTest::newRow("help about") << Steps{About} << Window::Main << About << Window::About;
        QTest::newRow("help about, output open")
            << Steps{Go, Generate, Back, About} << Window::Main << About << Window::About;
    }

    void bringToFrontAfterAClickOnItsOwner() {
        if (!UnderSway()) {
            QSKIP("clicks through sway's own display");
        }
        QFETCH(Steps, steps);
        QFETCH(Window, clicked);
        QFETCH(Step, bringing);
        QFETCH(Window, window);
        if (!DoAll(steps)) {
            return;
        }
        QWidget* below = WindowOf(clicked);
        QWidget* w = WindowOf(window);
        SwayView owned;
        SwayView owner;
        QVERIFY(QTest::qWaitFor(
            [&] { return (owned = InSway(w)).found && (owner = InSway(below)).found; }, 5000));
        // A point of the window below that the other one does not cover, off its controls.
        QPoint point;
        for (const QPoint corner : {owner.content.bottomLeft() + QPoint(3, -3),
                                    owner.content.bottomRight() + QPoint(-3, -3)}) {
            if (!owned.frame.contains(corner)) {
                point = corner;
            }
        }
        QVERIFY(!point.isNull());
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", qEnvironmentVariable("TOLVANE_NESTED_DISPLAY"));
        xdotool.setProcessEnvironment(environment);
        // Without --sync, which waits for ever where the pointer is already there.
        xdotool.start("xdotool", {"mousemove", QString::number(point.x()),
                                  QString::number(point.y()), "click", "1"});
        QVERIFY2(xdotool.waitForFinished(10000) && xdotool.exitCode() == 0,
                 qPrintable(xdotool.errorString() + xdotool.readAllStandardError()));
        // Raised by the click, over the other one.
        const bool covered = QTest::qWaitFor(
            [&] {
                owned = InSway(w);
                owner = InSway(below);
                return owner.focused && owner.stacking > owned.stacking;
            },
            5000);
        if (!covered) {
            // Later sway keeps a window above the one it belongs to, and takes the click
            // through its nested display otherwise: nothing is covered to bring back.
            QSKIP("the click did not cover the window here");
        }
        QVERIFY(Active(below));
        WaitForTheDesktop();
        Do(bringing);
        QCOMPARE(WindowOf(window), w);
        // On top of the window below, with the keyboard.
        QVERIFY(QTest::qWaitFor(
            [&] {
                owned = InSway(w);
                owner = InSway(below);
                return owned.focused && owned.stacking > owner.stacking;
            },
            5000));
        QVERIFY(Active(w));
        QVERIFY(w->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(run_->run.ended, 0);
    }

    // Under Xwayland the tool knows it, whichever way the X server says so (newer Xwayland by an
    // extension of its own, older by the names of its screens), and so brings its windows to
    // the front as on Wayland.
    void knowsXwayland() {
        if (!OnX11() || !qEnvironmentVariableIsSet("SWAYSOCK")) {
            QSKIP("for an X server of sway's");
        }
        QVERIFY(OnXwayland());
    }

    // What another program pastes is the script exactly, CR LF and all.
    void copyReachesOtherPrograms() {
        if (!OnWayland()) {
            QSKIP("the clipboard of X11 and Windows is checked by the window tests and Wine");
        }
        if (!DoAll({Step::Go, Step::Generate})) {
            return;
        }
        QWidget* output = Output();
        QVERIFY(Active(output));
        auto* text = output->findChild<QPlainTextEdit*>("txtOutput");
        text->setFocus();
        QTest::keySequence(text, QKeySequence::SelectAll);
        QTest::keySequence(text, QKeySequence::Copy);
        QProcess paste;
        // Its own complaint, not the protocol trace that this program asks for.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("WAYLAND_DEBUG");
        paste.setProcessEnvironment(environment);
        // The copy reaches the compositor as this program's requests next go out; a paste that
        // comes first finds nothing yet, and asks again (a known retry).
        QByteArray complaint;
        int asked = 0;
        const auto pasted = [&] {
            ++asked;
            paste.start("wl-paste", {"--no-newline", "--type", "text/plain;charset=utf-8"});
            if (!paste.waitForStarted(5000)) {
                return true;
            }
            // Qt hands the text over from this event loop; one still running is judged below.
            (void)QTest::qWaitFor([&] { return paste.state() == QProcess::NotRunning; }, 10000);
            complaint = paste.readAllStandardError();
            return paste.state() != QProcess::NotRunning || paste.exitCode() == 0 ||
                   !complaint.contains("No selection");
        };
        const int seconds = RetryBound("wl-paste");
        const bool answered = QTest::qWaitFor(pasted, seconds * 1000);
        if (asked > 1) {
            NoteRetry(
                "wl-paste",
                QString("no selection yet; asked %1 times within %2 s").arg(asked).arg(seconds));
        }
        QVERIFY(answered);
        QCOMPARE(paste.state(), QProcess::NotRunning);
        QVERIFY2(paste.exitCode() == 0, complaint.constData());
        QCOMPARE(paste.readAllStandardOutput(), golden::MossSword.toUtf8());
    }
};

TOLVANE_WINDOW_TEST_MAIN(SessionTest)

#include "SessionTest.moc"
