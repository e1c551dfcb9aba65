#include <QClipboard>
#include <QTest>

#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

class SingleLineEditTest : public WindowTest {
    Q_OBJECT

private slots:
    // Of a text with a line break of any kind, only the first line goes in, however it comes.
    void pasteKeepsTheFirstLine_data() {
        QTest::addColumn<Paste>("how");
        QTest::addColumn<QString>("text");
        const QList<std::pair<const char*, QString>> breaks = {
            {"line feed", "\n"},
            {"carriage return", "\r"},
            {"CR LF", "\r\n"},
            {"line separator", QString(QChar::LineSeparator)},
            {"paragraph separator", QString(QChar::ParagraphSeparator)}};
        const QList<std::pair<const char*, Paste>> ways = {
            {"keys", Paste::Keys}, {"menu", Paste::Menu}, {"drop", Paste::Drop}};
        for (const auto& [way, how] : ways) {
            for (const auto& [name, text] : breaks) {
                QTest::addRow("%s, %s", name, way) << how << "Moss" + text + "Sword" + text + "x";
            }
        }
    }

    void pasteKeepsTheFirstLine() {
        QFETCH(Paste, how);
        QFETCH(QString, text);
        GoToWeapons();
        QLineEdit* box = Box("txtName");
        box->setFocus();
        PasteAtEnd(box, how, text);
        QCOMPARE(box->text(), "Moss");
        QTest::keySequence(box, QKeySequence::Undo);
        QCOMPARE(box->text(), "");
    }

    void boxesKeepOneLine() {
        GoToWeapons();
        QLineEdit* box = Box("txtName");
        Type("txtName", "Moss");
        box->insert("e\nSecond line\r\nthird");
        QCOMPARE(box->text(), "Mosse");

        // A paste in the middle keeps what stood after the cursor.
        box->setText("AB");
        box->setCursorPosition(1);
        QGuiApplication::clipboard()->setText(QString::fromUtf16(u"x y\u2029z"));
        QTest::keySequence(box, QKeySequence::Paste);
        QCOMPARE(box->text(), "Ax yB");

        // Anything else, of any length, goes in as it is.
        const QString odd = QString::fromUtf16(u"e\u0301 \u202E\u05D0 \U0001F5E1 \t%[]=");
        box->clear();
        box->insert(odd);
        QCOMPARE(box->text(), odd);
        // A megabyte pasted is kept whole, and goes into the script whole.
        const QString megabyte(1 << 20, QChar('w'));
        box->clear();
        QGuiApplication::clipboard()->setText(megabyte);
        QTest::keySequence(box, QKeySequence::Paste);
        QCOMPARE(box->text().size(), megabyte.size());
        Select("optSword");
        Select("optOnehand");
        Select("Option1");
        for (const char* name :
             {"txtItemdef", "txtDammin", "txtDammax", "txtStrength", "txtWeight", "txtHP"}) {
            Type(name, "1");
        }
        PickGraphic(1);
        Click(Weaps(), "cmdGenerate");
        QVERIFY(run_->vars.strOutput.contains("\r\nName=" + megabyte + "\r\n"));
        QVERIFY(IsOpen(Output()));
        QVERIFY(OutputText()->toPlainText().contains("\nName=" + megabyte + "\n"));
    }

    // A paste that keeps only its first line is one undo step like any other, and leaves the
    // steps before it.
    void pasteIsOneUndoStep_data() {
        QTest::addColumn<Paste>("how");
        QTest::newRow("keyboard") << Paste::Keys;
        QTest::newRow("context menu") << Paste::Menu;
        QTest::newRow("middle button") << Paste::Middle;
        QTest::newRow("drop") << Paste::Drop;
    }

    void pasteIsOneUndoStep() {
        QFETCH(Paste, how);
        if (how == Paste::Middle && !QGuiApplication::clipboard()->supportsSelection()) {
            QSKIP("no selection to paste on this platform");
        }
        GoToWeapons();
        const QString pasted = QString::fromUtf16(u"a\nb\u2029c");
        QLineEdit* box = Box("txtName");
        box->setFocus();
        const auto undo = [box] { QTest::keySequence(box, QKeySequence::Undo); };
        const auto redo = [box] { QTest::keySequence(box, QKeySequence::Redo); };

        QTest::keyClicks(box, "hello");
        PasteAtEnd(box, how, pasted);
        QCOMPARE(box->text(), "helloa");
        QCOMPARE(box->cursorPosition(), 6);
        QTest::keyClicks(box, "!");
        undo();
        QCOMPARE(box->text(), "helloa");
        BoxMenu(box, "Undo");
        QCOMPARE(box->text(), "hello");
        undo();
        QCOMPARE(box->text(), "");
        QVERIFY(!box->isUndoAvailable());
        redo();
        QCOMPARE(box->text(), "hello");
        redo();
        QCOMPARE(box->text(), "helloa");
        // Typing goes on at the end of the text brought back, with nothing between.
        QTest::keyClicks(box, "?");
        QCOMPARE(box->text(), "helloa?");

        // Into a box emptied by deleting a selection: the deletion stays a step of its own.
        box->clear();
        QTest::keyClicks(box, "hello");
        QTest::keySequence(box, QKeySequence::SelectAll);
        QTest::keyClick(box, Qt::Key_Delete);
        PasteAtEnd(box, how, pasted);
        QCOMPARE(box->text(), "a");
        undo();
        QCOMPARE(box->text(), "");
        undo();
        QCOMPARE(box->text(), "hello");

        // A pasted text that starts with a break puts nothing in and changes nothing.
        box->clear();
        QTest::keyClicks(box, "hello");
        PasteAtEnd(box, how, "\nlater");
        QCOMPARE(box->text(), "hello");
        QTest::keyClicks(box, "!");
        undo();
        QCOMPARE(box->text(), "hello");

        if (how == Paste::Keys || how == Paste::Menu) {
            // Over a selection, which the one step brings back.
            box->clear();
            QTest::keyClicks(box, "hello");
            box->setSelection(1, 3);
            QGuiApplication::clipboard()->setText(pasted);
            if (how == Paste::Keys) {
                QTest::keySequence(box, QKeySequence::Paste);
            } else {
                BoxMenu(box, "Paste");
            }
            QCOMPARE(box->text(), "hao");
            undo();
            QCOMPARE(box->text(), "hello");
            QCOMPARE(box->selectedText(), "ell");
        }
    }
};

TOLVANE_WINDOW_TEST_MAIN(SingleLineEditTest)

#include "SingleLineEditTest.moc"
