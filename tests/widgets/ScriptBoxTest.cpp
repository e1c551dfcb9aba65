#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTextBlock>

#include "Golden.h"
#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

class ScriptBoxTest : public WindowTest {
    Q_OBJECT

private slots:
    // What the user copies or drags out of part of the script is that part of the script,
    // CR LF and all. Lines and columns count in the script's own lines.
    void copyPartOfTheScript_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("fromLine");
        QTest::addColumn<int>("fromColumn");
        QTest::addColumn<int>("toLine");
        QTest::addColumn<int>("toColumn");
        const int last = int(golden::MossSword.count("\r\n"));
        QTest::newRow("one line with its break") << "keys" << 1 << 0 << 2 << 0;
        QTest::newRow("within a line") << "keys" << 7 << 3 << 7 << 7;
        QTest::newRow("across lines") << "keys" << 6 << 9 << 9 << 5;
        QTest::newRow("a break alone") << "keys" << 14 << 9 << 15 << 0;
        QTest::newRow("an empty line") << "keys" << 14 << 9 << 16 << 0;
        QTest::newRow("the last line, which has no break") << "keys" << last << 0 << last << 5;
        QTest::newRow("from a break to the end") << "keys" << last - 1 << 0 << last << 5;
        QTest::newRow("context menu") << "menu" << 3 << 4 << 12 << 3;
        QTest::newRow("drag") << "drag" << 16 << 0 << 20 << 2;
    }

    void copyPartOfTheScript() {
        QFETCH(QString, how);
        QFETCH(int, fromLine);
        QFETCH(int, fromColumn);
        QFETCH(int, toLine);
        QFETCH(int, toColumn);
        const QStringList lines = golden::MossSword.split("\r\n");
        const auto offset = [&lines](int line, int column) {
            qsizetype at = column;
            for (int i = 0; i < line; ++i) {
                at += lines[i].size() + 2;
            }
            return at;
        };
        const QString expected = golden::MossSword.mid(
            offset(fromLine, fromColumn), offset(toLine, toColumn) - offset(fromLine, fromColumn));
        QVERIFY(!expected.isEmpty());

        GoToWeapons();
        MakeMossSword();
        QPlainTextEdit* text = OutputText();
        text->setFocus();
        QTextCursor cursor(text->document());
        const auto at = [text](int line, int column) {
            return text->document()->findBlockByNumber(line).position() + column;
        };
        cursor.setPosition(at(fromLine, fromColumn));
        cursor.setPosition(at(toLine, toColumn), QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
        text->ensureCursorVisible();

        QString copied;
        if (how == "keys") {
            QTest::keySequence(text, QKeySequence::Copy);
            copied = QGuiApplication::clipboard()->text();
        } else if (how == "menu") {
            std::unique_ptr<QMenu> menu(text->createStandardContextMenu());
            for (QAction* a : menu->actions()) {
                if (a->text().remove('&').section('\t', 0, 0) == "Copy") {
                    a->trigger();
                }
            }
            copied = QGuiApplication::clipboard()->text();
        } else {
            // Press on the selection and move away. The offscreen platform ends the drag at
            // once and leaves its object for the test to read; others wait for the mouse.
            if (QGuiApplication::platformName() != "offscreen") {
                QSKIP("a drag on a real window system waits for the mouse");
            }
            QTextCursor inside(text->document());
            inside.setPosition(at(fromLine, fromColumn) + 1);
            const QPoint press = text->cursorRect(inside).center();
            const QPoint away = press + QPoint(0, 60);
            QTest::mousePress(text->viewport(), Qt::LeftButton, Qt::NoModifier, press);
            // QTest would move the mouse through the window, which knows nothing of the press.
            QMouseEvent move(QEvent::MouseMove, away, text->viewport()->mapToGlobal(away),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(text->viewport(), &move);
            const QDrag* drag = text->viewport()->findChild<QDrag*>();
            QVERIFY2(drag, "no drag started");
            copied = drag->mimeData()->text();
            QTest::mouseRelease(text->viewport(), Qt::LeftButton, Qt::NoModifier, away);
        }
        QCOMPARE(copied, expected);
    }

    // Characters the box shows in its own way are copied as the script has them.
    void copyKeepsEveryCharacter() {
        GoToWeapons();
        Select("optSword");
        Select("optOnehand");
        Select("Option1");
        TypeMossSword();
        const QString odd = QString::fromUtf16(u"Moss\u00A0Sword\t\uFDD0\uFDD1\uFFFC\U0001F5E1 ");
        Box("txtName")->clear();
        Box("txtName")->insert(odd);
        PickGraphic(2);
        Click(Weaps(), "cmdGenerate");
        QVERIFY(run_->vars.strOutput.contains("\r\nName=" + odd + "\r\n"));
        QPlainTextEdit* text = OutputText();
        text->setFocus();
        QTest::keySequence(text, QKeySequence::SelectAll);
        QTest::keySequence(text, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), run_->vars.strOutput);
        // The last line alone, past the breaks the box made of the odd characters.
        QTest::keySequence(text, QKeySequence::MoveToEndOfDocument);
        QTest::keySequence(text, QKeySequence::SelectStartOfLine);
        QTest::keySequence(text, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), "[EOF]");
    }
};

TOLVANE_WINDOW_TEST_MAIN(ScriptBoxTest)

#include "ScriptBoxTest.moc"
