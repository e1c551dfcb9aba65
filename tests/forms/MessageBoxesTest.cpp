#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include "DesktopTools.h"
#include "MessageBoxes.h"
#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

namespace {

// The box on screen, modal or not, so that a box that blocks nothing is still answered.
QMessageBox* ShownBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// Mapped, and neither minimised nor hidden by the window manager.
bool ShownOnX11(QWidget* window) {
    const QString id = QString::number(window->winId());
    return !RunProgram("xprop", {"-id", id, "_NET_WM_STATE"}).contains("HIDDEN") &&
           RunProgram("xwininfo", {"-id", id}).contains("IsViewable");
}

// Minimises the box as the user does from its title bar or a task bar; returns what stood in
// the way, or nothing.
QString MinimiseAsTheUserDoes(QMessageBox* box) {
    if (OnX11()) {
        // A task bar asks as xdotool does (WM_CHANGE_STATE); openbox and KWin take the title
        // bar's button the same way.
        RunProgram("xdotool", {"windowminimize", QString::number(box->winId())});
        return {};
    }
    if (UnderKWin()) {
        return RunKWinScript("workspace.activeClient.minimized = true;")
                   ? QString()
                   : QStringLiteral("KWin ran no script");
    }
    // Qt's own title bar asks for it so.
    box->windowHandle()->setWindowStates(Qt::WindowMinimized);
    return {};
}

// Clicks the window as the user does, which the window manager activates.
void ActivateAsTheUser(QWidget* window) {
    if (OnWayland() && UnderKWin()) {
        KWinActivates("c.caption == " + JsString(window->windowTitle()));
    } else if (OnX11()) {
        RunProgram("xdotool", {"windowactivate", QString::number(window->winId())});
    }
}

// What is wrong with a box as it comes up, if anything: it blocks its window and has the
// keyboard.
QString ComesUpBlocking(QMessageBox* box) {
    if (QApplication::activeModalWidget() != box) {
        return "the box blocks nothing";
    }
    if (!QTest::qWaitFor([box] { return box->isActiveWindow(); }, 5000)) {
        return "the box never had the keyboard";
    }
    return {};
}

} // namespace

class MessageBoxesTest : public WindowTest {
    Q_OBJECT

private slots:
    // The real boxes: what they show, and the answer they give back. Each box is read and
    // answered from inside its own event loop, so the test never waits on it.
    void realMessageBoxes_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        using B = QMessageBox;
        QTest::newRow("information, OK")
            << int(B::Information) << int(B::Ok) << int(B::Ok) << int(MessageAnswer::Ok);
        QTest::newRow("no icon, OK")
            << int(B::NoIcon) << int(B::Ok) << int(B::Ok) << int(MessageAnswer::Ok);
        QTest::newRow("question, Yes")
            << int(B::Question) << int(B::Yes | B::No) << int(B::Yes) << int(MessageAnswer::Yes);
        QTest::newRow("question, No")
            << int(B::Question) << int(B::Yes | B::No) << int(B::No) << int(MessageAnswer::No);
        QTest::newRow("question, Escape")
            << int(B::Question) << int(B::Yes | B::No) << -1 << int(MessageAnswer::No);
    }

    void realMessageBoxes() {
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, answer);
        const Message message{"The prompt", "The title",
                              icon == QMessageBox::Information ? MessageIcon::Information
                              : icon == QMessageBox::Question  ? MessageIcon::Question
                                                               : MessageIcon::None,
                              buttons == QMessageBox::Ok ? MessageButtons::Ok
                                                         : MessageButtons::YesNo};
        QString seen;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                seen = "no box";
                return;
            }
            seen = box->windowTitle() + "|" + box->text() + "|" + QString::number(box->icon()) +
                   "|" + QString::number(box->standardButtons());
            if (press < 0) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->button(QMessageBox::StandardButton(press))->click();
            }
        });
        QtMessageBoxes boxes;
        const MessageAnswer got = boxes.Show(Main(), message);
        QCOMPARE(seen,
                 "The title|The prompt|" + QString::number(icon) + "|" + QString::number(buttons));
        QCOMPARE(int(got), answer);
    }

    // A box that blocks its window is never left minimised where nothing brings it back: the
    // window manager offers no minimise where the box can say so (KWin on X11), and one it
    // carries out all the same is undone, at once or as the user clicks the window behind.
    void messageBoxStaysInReach_data() {
        QTest::addColumn<int>("buttons");
        QTest::newRow("OK box") << int(MessageButtons::Ok);
        QTest::newRow("make another") << int(MessageButtons::YesNo);
    }

    void messageBoxStaysInReach() {
        if (!OnX11() && !OnWayland()) {
            QSKIP("no window manager here");
        }
        QFETCH(int, buttons);
        const bool yesNo = buttons == int(MessageButtons::YesNo);
        const Message message{"You must choose a Weapon Type!", "Error", MessageIcon::Information,
                              MessageButtons(buttons)};
        QWidget* behind = Main();
        QVERIFY(QTest::qWaitForWindowActive(behind));
        QString failure = "no box";
        QTimer::singleShot(0, [&] {
            QMessageBox* box = ShownBox();
            if (!box) {
                return;
            }
            failure = [&]() -> QString {
                if (QString why = ComesUpBlocking(box); !why.isEmpty()) {
                    return why;
                }
                if (OnX11()) {
                    const QStringList actions = WindowManagerActions(box);
                    if (UnderKWin() && actions.contains("MINIMIZE")) {
                        return "KWin offers minimise: " + actions.join(u' ');
                    }
                }
                if (QString why = MinimiseAsTheUserDoes(box); !why.isEmpty()) {
                    return why;
                }
                // The window manager carries it out, or refuses, in its own time.
                (void)QTest::qWaitFor(
                    [box] {
                        return OnX11() ? !ShownOnX11(box) || box->isMinimized()
                                       : !box->isActiveWindow();
                    },
                    2000);
                if (OnWayland() && !box->isActiveWindow()) {
                    // The user looks for it where it was.
                    ActivateAsTheUser(Main());
                }
                const bool back = QTest::qWaitFor(
                    [box] {
                        return box->isActiveWindow() && !box->isMinimized() &&
                               (!OnX11() || ShownOnX11(box));
                    },
                    5000);
                return back ? QString() : QStringLiteral("the box stayed minimised");
            }();
            box->button(yesNo ? QMessageBox::Yes : QMessageBox::Ok)->click();
        });
        QtMessageBoxes boxes;
        const MessageAnswer got = boxes.Show(behind, message);
        QCOMPARE(failure, QString());
        QCOMPARE(got, yesNo ? MessageAnswer::Yes : MessageAnswer::Ok);
        // The windows behind it answer again.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(IsOpen(Main()));
    }

    // While the user is in another program a box may go (KWin hides the utility windows of a
    // program that is not active); it is there again, with the keyboard, as soon as the user
    // comes back to the window it blocks.
    void messageBoxComesBackWithItsWindow() {
        if (!OnX11()) {
            QSKIP("X11 window managers");
        }
        QWidget* behind = Main();
        QVERIFY(QTest::qWaitForWindowActive(behind));
        QString failure = "no box";
        QTimer::singleShot(0, [&] {
            QMessageBox* box = ShownBox();
            if (!box) {
                return;
            }
            failure = [&]() -> QString {
                if (QString why = ComesUpBlocking(box); !why.isEmpty()) {
                    return why;
                }
                OtherProgram other;
                // As for the owned windows: KWin counts a click only on a window it has had
                // for a moment.
                QTest::qWait(500);
                if (!other.Activate()) {
                    return "the other program never had the keyboard";
                }
                (void)QTest::qWaitFor([box] { return !ShownOnX11(box); }, 2000);
                ActivateAsTheUser(behind);
                const bool back = QTest::qWaitFor(
                    [box] { return box->isActiveWindow() && ShownOnX11(box); }, 5000);
                return back ? QString() : QStringLiteral("the box did not come back");
            }();
            box->button(QMessageBox::Ok)->click();
        });
        QtMessageBoxes boxes;
        boxes.Show(behind, Message{"You must choose a Weapon Type!", "Error",
                                   MessageIcon::Information, MessageButtons::Ok});
        QCOMPARE(failure, QString());
    }

    // Enter answers the default (Yes, or OK), Escape and the close box anything but Yes,
    // whatever order the desktop's theme lays the buttons out in. The fixture runs this under
    // each theme, and names the order that theme gives in TOLVANE_BUTTON_ORDER.
    void messageBoxKeys_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("answer");
        const int yesNo = int(MessageButtons::YesNo), ok = int(MessageButtons::Ok);
        QTest::newRow("make another, Enter") << yesNo << "Enter" << int(MessageAnswer::Yes);
        QTest::newRow("make another, keypad Enter")
            << yesNo << "KeypadEnter" << int(MessageAnswer::Yes);
        QTest::newRow("make another, Space") << yesNo << "Space" << int(MessageAnswer::Yes);
        QTest::newRow("make another, Escape") << yesNo << "Escape" << int(MessageAnswer::No);
        QTest::newRow("make another, close box") << yesNo << "close" << int(MessageAnswer::No);
        QTest::newRow("OK box, Enter") << ok << "Enter" << int(MessageAnswer::Ok);
        QTest::newRow("OK box, Escape") << ok << "Escape" << int(MessageAnswer::Ok);
        QTest::newRow("OK box, close box") << ok << "close" << int(MessageAnswer::Ok);
    }

    void messageBoxKeys() {
        QFETCH(int, buttons);
        QFETCH(QString, key);
        QFETCH(int, answer);
        const bool yesNo = buttons == int(MessageButtons::YesNo);
        const Message message{"Do you want to make another?", "Exit?",
                              yesNo ? MessageIcon::Question : MessageIcon::Information,
                              MessageButtons(buttons)};
        QString focused, order;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            // On a real display the window manager activates the box a moment later.
            if (!QTest::qWaitFor([box] { return box->isActiveWindow(); }, 5000)) {
                qWarning("the box was never active");
            }
            QList<QAbstractButton*> shown = box->buttons();
            std::sort(shown.begin(), shown.end(), [](QAbstractButton* a, QAbstractButton* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            for (QAbstractButton* button : shown) {
                order += (order.isEmpty() ? "" : " ") + button->text().remove(u'&');
            }
            if (auto* button = qobject_cast<QAbstractButton*>(box->focusWidget())) {
                focused = button->text().remove(u'&');
            }
            if (key == "close") {
                box->close();
            } else {
                const Qt::Key k = key == "Escape"        ? Qt::Key_Escape
                                  : key == "Space"       ? Qt::Key_Space
                                  : key == "KeypadEnter" ? Qt::Key_Enter
                                                         : Qt::Key_Return;
                QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                QTest::keyClick(target, k,
                                key == "KeypadEnter" ? Qt::KeypadModifier : Qt::NoModifier);
            }
        });
        QtMessageBoxes boxes;
        const MessageAnswer got = boxes.Show(Main(), message);
        QCOMPARE(focused, yesNo ? "Yes" : "OK");
        QCOMPARE(int(got), answer);
        qInfo("buttons %s", qPrintable(order));
        if (yesNo && qEnvironmentVariableIsSet("TOLVANE_BUTTON_ORDER")) {
            QCOMPARE(order, qEnvironmentVariable("TOLVANE_BUTTON_ORDER"));
        }
    }
};

TOLVANE_WINDOW_TEST_MAIN(MessageBoxesTest)

#include "MessageBoxesTest.moc"
