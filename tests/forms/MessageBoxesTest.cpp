#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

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
};

TOLVANE_WINDOW_TEST_MAIN(MessageBoxesTest)

#include "MessageBoxesTest.moc"
