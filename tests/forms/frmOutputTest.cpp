#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include "Golden.h"
#include "Platforms.h"
#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

namespace {

// Windows and widgets, without the one that stands for the screen, which Qt makes when it is
// first needed and keeps.
qsizetype WindowCount() {
    const QWindowList all = QGuiApplication::allWindows();
    return std::count_if(all.begin(), all.end(),
                         [](const QWindow* w) { return w->type() != Qt::Desktop; });
}

qsizetype WidgetCount() {
    const QWidgetList all = QApplication::allWidgets();
    return std::count_if(all.begin(), all.end(),
                         [](const QWidget* w) { return w->windowType() != Qt::Desktop; });
}

// A tool window, as Windows draws it; on X11 a dialog, which no window manager hides while
// another program is active.
Qt::WindowType ExpectedType() {
    return OnX11() ? Qt::Dialog : Qt::Tool;
}

} // namespace

class frmOutputTest : public WindowTest {
    Q_OBJECT

private slots:
    void generateAndCopyWholePath() {
        GoToWeapons();
        MakeMossSword();
        QVERIFY(run_->messages.shown.isEmpty());
        QVERIFY(IsOpen(Output()));
        QVERIFY(IsOpen(Weaps()));
        QCOMPARE(run_->vars.strOutput, golden::MossSword);

        QWidget* out = Output();
        QCOMPARE(out->windowTitle(), "Tolvane Script Generator - Output - " + Credit);
        QVERIFY(!out->windowIcon().isNull());
        QCOMPARE(out->size(), QSize(448, 256));
        QCOMPARE(out->windowFlags() & Qt::WindowType_Mask, ExpectedType());
        QVERIFY(
            !(out->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(out->windowHandle()->transientParent()); // no task bar button
        QCOMPARE(Child<QPushButton>(out, "OKButton")->geometry(), QRect(176, 224, 81, 25));

        QPlainTextEdit* text = OutputText();
        QCOMPARE(text->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
        QCOMPARE(text->document()->blockCount(), golden::MossSword.count("\r\n") + 1);
        QCOMPARE(text->geometry(), QRect(8, 16, 433, 193));
        QCOMPARE(text->palette().color(QPalette::Base), QColor(0, 0, 128));
        QCOMPARE(text->palette().color(QPalette::Text), QColor(255, 255, 255));
        QCOMPARE(text->font().family(), "Arial");
        QCOMPARE(text->font().pointSizeF(), 11.25);
        QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(text->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
        QVERIFY(text->verticalScrollBar()->maximum() > 0); // longer than the box

        // Locked: typing changes nothing, selecting and copying work from the keyboard...
        text->setFocus();
        QTest::keyClicks(text, "typed");
        QTest::keyClick(text, Qt::Key_Delete);
        QCOMPARE(text->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
        QTest::keySequence(text, QKeySequence::SelectAll);
        QTest::keySequence(text, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), golden::MossSword);
        // Plain text only: a formatted copy would paste with other line ends.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});

        // ...and from the context menu.
        QGuiApplication::clipboard()->clear();
        text->moveCursor(QTextCursor::Start);
        std::unique_ptr<QMenu> menu(text->createStandardContextMenu());
        QStringList offered;
        for (QAction* a : menu->actions()) {
            if (a->isEnabled() && !a->isSeparator()) {
                offered << a->text().remove('&').section('\t', 0, 0);
            }
        }
        QVERIFY(!offered.contains("Paste") && !offered.contains("Cut"));
        for (const QString& wanted : {QStringLiteral("Select All"), QStringLiteral("Copy")}) {
            std::unique_ptr<QMenu> m(text->createStandardContextMenu());
            for (QAction* a : m->actions()) {
                if (a->text().remove('&').section('\t', 0, 0) == wanted) {
                    a->trigger();
                }
            }
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), golden::MossSword);
    }

    void outputYesReturnsToTheWeaponWindowAsItWas() {
        GoToWeapons();
        MakeMossSword();
        run_->messages.answers = {MessageAnswer::Yes};
        Click(Output(), "OKButton");
        QCOMPARE(run_->messages.Messages(),
                 QList<Message>({{"Do you want to make another?", "Exit?", MessageIcon::Question,
                                  MessageButtons::YesNo}}));
        QVERIFY(!IsOpen(Output()));
        QCOMPARE(run_->run.ended, 0);
        QVERIFY(Option("optSword")->isChecked() && Option("optOnehand")->isChecked() &&
                Option("Option1")->isChecked());
        QCOMPARE(Box("txtName")->text(), "Moss Sword");
        QCOMPARE(Box("txtHP")->text(), "120");
        QVERIFY(Box("txtBS")->isReadOnly());
        QCOMPARE(Graphic()->currentIndex(), 2);

        // Change one field and make another: a new output window with the new script.
        Box("txtHP")->clear();
        Type("txtHP", "99");
        Click(Weaps(), "cmdGenerate");
        QVERIFY(IsOpen(Output()));
        QVERIFY(OutputText()->toPlainText().contains("\nHitpoints=99\n"));
    }

    void outputNoEndsTheRun() {
        GoToWeapons();
        MakeMossSword();
        run_->messages.answers = {MessageAnswer::No};
        Click(Output(), "OKButton");
        QCOMPARE(run_->run.ended, 1);
        QCOMPARE(OpenWindows(), QStringList());
    }

    void outputCloseBoxAsksNothing() {
        GoToWeapons();
        MakeMossSword();
        Output()->close();
        Settle();
        QVERIFY(run_->messages.shown.isEmpty());
        QVERIFY(!Output());
        QCOMPARE(run_->run.ended, 0);
        QCOMPARE(Box("txtName")->text(), "Moss Sword");
    }

    // Output windows come and go whole: none leaves a window or widget behind, and the scroll
    // bars of each draw with the palette of the last one. The style keeps what it draws under
    // the palette's key, so a new key in every window would leave the drawings of each closed
    // one in Qt's pixmap cache.
    void outputWindowsLeaveNothingBehind() {
        GoToWeapons();
        MakeMossSword();
        qint64 barPalette = 0;
        qsizetype windows = 0;
        qsizetype widgets = 0;
        for (int cycle = 0; cycle < 3; ++cycle) {
            QVERIFY(IsOpen(Output()));
            QPlainTextEdit* text = OutputText();
            for (QScrollBar* bar : {text->verticalScrollBar(), text->horizontalScrollBar()}) {
                QVERIFY(bar->palette() == text->palette()); // in the box's colours
                if (cycle > 0) {
                    QCOMPARE(bar->palette().cacheKey(), barPalette);
                }
            }
            barPalette = text->verticalScrollBar()->palette().cacheKey();
            run_->messages.answers = {MessageAnswer::Yes};
            Click(Output(), "OKButton");
            QVERIFY(!Output());
            if (cycle == 0) {
                windows = WindowCount();
                widgets = WidgetCount();
            }
            QCOMPARE(WindowCount(), windows);
            QCOMPARE(WidgetCount(), widgets);
            Click(Weaps(), "cmdGenerate");
        }
    }

    // The title bar has a close box and nothing else: Windows builds it from the window's
    // hints, and an X window manager offers what they allow.
    void titleBarOffersCloseOnly() {
        GoToWeapons();
        MakeMossSword();
        QWidget* out = Output();
        QVERIFY(IsOpen(out));
        QCOMPARE(out->windowFlags() & Qt::WindowType_Mask, ExpectedType());
        VerifyTitleBarOffersCloseOnly(out);
    }

    // Nothing the user must read is cut off or covered, at any font DPI and scaling.
    void everyTextFitsItsControl_data() { FontSettingRows(); }
    void everyTextFitsItsControl() {
        if (!ChecksHere()) {
            return;
        }
        GoToWeapons();
        MakeMossSword();
        QCOMPARE(UnreadableTexts(Output()).join(u", "), QString());
    }
};

TOLVANE_WINDOW_TEST_MAIN(frmOutputTest)

#include "frmOutputTest.moc"
