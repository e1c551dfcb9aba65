/*
 * Checks which push button a key presses in each window, sending real key events to the focused
 * widget. Each row of the data table names a window, the widgets to focus in turn, the key, and
 * the default button, prompts and open windows expected. One test function opens the window,
 * repeats focus and key for each widget, and checks the default button before each key. Prompts
 * and open windows are compared once, after the last key, so they cover the whole row.
 */
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

// Qt Test finds the private slots by name and runs a test once per row of the slot with the same
// name plus "_data". Q_OBJECT in a .cpp file needs the .moc include at the end.
class KeyboardTest : public WindowTest {
    Q_OBJECT

private slots:
    // Enter presses the focused push button in every window, as on Windows; elsewhere it
    // presses nothing, except in the About window, whose default button is then OK.
    void enterPressesTheFocusedButton_data() {
        // Rows must stream their values in this column order and with these exact types, and
        // QFETCH looks them up by the same names and types.
        QTest::addColumn<Window>("window");
        QTest::addColumn<QStringList>("focus"); // each in turn gets the focus and the key
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("defaultButton"); // while the focus is there
        QTest::addColumn<QStringList>("messages");  // the prompts shown
        QTest::addColumn<QStringList>("open");      // the windows open afterwards

        // Held as int to match the "key" column; a Qt::Key streamed directly would have the wrong
        // type.
        const int enter = Qt::Key_Return, keypad = Qt::Key_Enter;
        const QStringList none;
        const QStringList weaps{"frmWeaps"}, aboutAndMain{"frmAbout", "frmMain"};
        const QString unavailable = "System Information Is Unavailable At This Time";
        QTest::newRow("Go!") << Window::Main << QStringList{"cmdWeaps"} << enter << "cmdWeaps"
                             << none << weaps;
        QTest::newRow("Go! keypad")
            << Window::Main << QStringList{"cmdWeaps"} << keypad << "cmdWeaps" << none << weaps;
        QTest::newRow("Generate!") << Window::Weaps << QStringList{"cmdGenerate"} << enter
                                   << "cmdGenerate" << none << QStringList{"frmOutput", "frmWeaps"};
        QTest::newRow("Reset Fields keypad") << Window::Weaps << QStringList{"cmdReset"} << keypad
                                             << "cmdReset" << QStringList{"Values Reset!"} << weaps;
        QTest::newRow("Back Home") << Window::Weaps << QStringList{"cmdBack"} << enter << "cmdBack"
                                   << none << QStringList{"frmMain"};
        QTest::newRow("output OK")
            << Window::Output << QStringList{"OKButton"} << enter << "OKButton"
            << QStringList{"Do you want to make another?"} << weaps;
        QTest::newRow("About OK") << Window::About << QStringList{"cmdOK"} << enter << "cmdOK"
                                  << none << QStringList{"frmMain"};
        QTest::newRow("About System Info")
            << Window::About << QStringList{"cmdSysInfo"} << enter << "cmdSysInfo"
            << QStringList{unavailable} << aboutAndMain;
        QTest::newRow("About System Info keypad")
            << Window::About << QStringList{"cmdSysInfo"} << keypad << "cmdSysInfo"
            << QStringList{unavailable} << aboutAndMain;
        QTest::newRow("About with no button focused presses OK")
            << Window::About << QStringList{"lblVersion"} << enter << "cmdOK" << none
            << QStringList{"frmMain"};
        // The focused button is the default here, yet no prompt is expected and the About window
        // closes, so Escape must not press it.
        QTest::newRow("About Escape on System Info stays cancel")
            << Window::About << QStringList{"cmdSysInfo"} << int(Qt::Key_Escape) << "cmdSysInfo"
            << none << QStringList{"frmMain"};
        // Everything filled in: a Generate! pressed by mistake would open the output window.
        QTest::newRow("weapon window boxes, options and list press nothing")
            << Window::Weaps
            << AllBoxes + QStringList{"optSword", "optTwohand", "Option1", "cmbWeapID"} << enter
            << "" << none << weaps;
        QTest::newRow("weapon window boxes, keypad")
            << Window::Weaps << AllBoxes << keypad << "" << none << weaps;
        QTest::newRow("output text presses nothing")
            << Window::Output << QStringList{"txtOutput"} << enter << "" << none
            << QStringList{"frmOutput", "frmWeaps"};
    }

    void enterPressesTheFocusedButton() {
        QFETCH(Window, window);
        QFETCH(QStringList, focus);
        QFETCH(int, key);
        QFETCH(QString, defaultButton);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, open);

        if (window == Window::About) {
            TriggerMenu("mnuHelp", "mnuAbout");
        } else if (window != Window::Main) {
            // The output window is reached only through a filled-in weapon window, so both cases
            // share these steps.
            GoToWeapons();
            FillMossSword();
            if (window == Window::Output) {
                Click(Weaps(), "cmdGenerate");
                // Answers the prompt that OK raises in the output window; the row that presses
                // nothing there leaves it unused.
                run_->messages.answers = {MessageAnswer::Yes};
            }
        }
        QWidget* w = WindowOf(window);
        QVERIFY(IsOpen(w));
        for (const QString& name : focus) {
            QWidget* target = Child<QWidget>(w, name);
            // Repeated each turn, since a widget has the application's focus only while its window
            // is active. A key that closes the window must therefore come last in its row.
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
            target->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), target);
            // Read before the key, which may close the window. Joining the names catches extra
            // defaults too: none gives "", while two give "cmdOK cmdSysInfo", which matches no
            // row.
            QStringList defaults;
            for (const QPushButton* button : w->findChildren<QPushButton*>()) {
                if (button->isDefault()) {
                    defaults << button->objectName();
                }
            }
            QCOMPARE(defaults.join(' '), defaultButton);
            // Through the window system, as a real key: it goes to the focused widget.
            QTest::keyClick(w->windowHandle(), Qt::Key(key),
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            Settle();
        }
        // Prompts from every turn, in order and with repeats, so one unwanted press among many
        // boxes fails the row.
        QStringList shown;
        for (const auto& s : run_->messages.shown) {
            shown << s.message.prompt;
        }
        QCOMPARE(shown, messages);
        QCOMPARE(OpenWindows(), open);
        // Closing a window, as About's OK does, must not end the program.
        QCOMPARE(run_->run.ended, 0);
    }
};

TOLVANE_WINDOW_TEST_MAIN(KeyboardTest)

#include "KeyboardTest.moc"
