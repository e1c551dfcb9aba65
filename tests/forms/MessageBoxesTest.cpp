#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "MessageBoxes.h"
#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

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
