#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <algorithm>

#include "FixedTexts.h"
#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

class frmAboutTest : public WindowTest {
    Q_OBJECT

private slots:
    void aboutWindowLayout() {
        TriggerMenu("mnuHelp", "mnuAbout");
        QWidget* about = About();
        QVERIFY(IsOpen(about));
        QCOMPARE(about->windowTitle(), "About Tolvane Script Generator");
        QVERIFY(!about->windowIcon().isNull());
        // Where the fonts in use wrap the note or the warning into more lines than their room
        // holds, each takes the lines it needs, and what lies below moves down with the window's
        // bottom; elsewhere everything is where the form puts it.
        const int noteMore =
            std::max(0, Child<QLabel>(about, "lblDescription")->heightForWidth(259) - 70);
        const int warningMore =
            std::max(0, Child<QLabel>(about, "lblDisclaimer")->heightForWidth(258) - 71);
        const auto below = [noteMore](QRect rect) { return rect.translated(0, noteMore); };
        QCOMPARE(about->size(), QSize(382, 248 + noteMore + warningMore));
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QCOMPARE(about->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(
            !(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                      Qt::WindowContextHelpButtonHint)));
        QVERIFY(about->windowHandle()->transientParent()); // no task bar button
        QVERIFY(!about->isModal());

        auto* icon = Child<QLabel>(about, "picIcon");
        QCOMPARE(icon->geometry(), QRect(16, 16, 42, 42));
        QVERIFY(!icon->pixmap().isNull());
        // On a high-DPI screen (QT_SCALE_FACTOR=2) a pixel of the picture for each of the
        // screen's, at the same size.
        QCOMPARE(icon->pixmap().deviceIndependentSize().toSize(), QSize(42, 42));
        QCOMPARE(icon->pixmap().devicePixelRatio(), about->devicePixelRatioF());
        const QList<std::tuple<QString, QString, QRect>> labels = {
            {"lblTitle", "Tolvane Script Generator " + VersionText.toString(),
             QRect(70, 16, 259, 32)},
            {"lblVersion", Credit + "\nhttps://tolvane.example.org/", QRect(72, 52, 227, 31)},
            {"lblDescription",
             "Note from me: Basicly I made this program to aid newbies and vet's alike in "
             "making scripts for tolvane. Yes it may be sort of simple but something like this "
             "certaintly does save alot of time! I will add more and more to this program "
             "overtime.",
             QRect(70, 88, 259, 70 + noteMore)},
            {"lblDisclaimer",
             "Warning: this program is protected by copyright law. Copying or passing it on "
             "without permission, in whole or in part, is not allowed and may be punished to "
             "the full extent of the law.",
             below(QRect(17, 167, 258, 71 + warningMore))}};
        for (const auto& [name, text, rect] : labels) {
            auto* label = Child<QLabel>(about, name);
            QCOMPARE(label->text(), text);
            QCOMPARE(label->geometry(), rect);
        }
        // The etched separator: grey over white.
        auto* grey = Child<QFrame>(about, "Line1");
        auto* white = Child<QFrame>(about, "Line2");
        QCOMPARE(grey->geometry(), below(QRect(6, 163, 372, 1)));
        QCOMPARE(white->geometry(), below(QRect(7, 164, 371, 2)));
        QCOMPARE(grey->palette().color(QPalette::Window), QColor(128, 128, 128));
        QCOMPARE(white->palette().color(QPalette::Window), QColor(255, 255, 255));

        auto* ok = Child<QPushButton>(about, "cmdOK");
        auto* sysInfo = Child<QPushButton>(about, "cmdSysInfo");
        QCOMPARE(ok->text(), "OK");
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->geometry(), below(QRect(283, 175, 84, 23)));
        QCOMPARE(sysInfo->text(), "&System Info...");
        QCOMPARE(sysInfo->geometry(), below(QRect(284, 205, 83, 23)));
    }

    void aboutClosesWithOkEnterAndEscape_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "OK";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("Escape") << "Escape";
    }

    void aboutClosesWithOkEnterAndEscape() {
        QFETCH(QString, how);
        TriggerMenu("mnuHelp", "mnuAbout");
        QWidget* about = About();
        if (how == "OK") {
            Click(about, "cmdOK");
        } else {
            QTest::keyClick(about, how == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
            Settle();
        }
        QVERIFY(!About());
        QVERIFY(IsOpen(Main()));
        QCOMPARE(run_->run.ended, 0);
        QVERIFY(run_->messages.shown.isEmpty());
    }

    void aboutSystemInfo() {
        TriggerMenu("mnuHelp", "mnuAbout");
        Click(About(), "cmdSysInfo");
        QCOMPARE(
            run_->messages.Messages(),
            QList<Message>({{"System Information Is Unavailable At This Time",
                             "Tolvane Script Generator", MessageIcon::None, MessageButtons::Ok}}));
        QVERIFY(run_->platform.started.empty());
        QVERIFY(IsOpen(About()));

        const std::string program = "C:\\Program Files\\Info\\msinfo32.exe";
        run_->platform.keys["SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"]["PATH"] =
            FakePlatform::Text(program);
        Click(About(), "cmdSysInfo");
        QCOMPARE(run_->platform.started, std::vector<std::string>{program});
        QCOMPARE(run_->messages.shown.size(), 1);
        QVERIFY(IsOpen(About()));
    }

    // The title bar has a close box and nothing else: Windows builds it from the window's
    // hints, and an X window manager offers what they allow.
    void titleBarOffersCloseOnly() {
        TriggerMenu("mnuHelp", "mnuAbout");
        QVERIFY(IsOpen(About()));
        QCOMPARE(About()->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
        VerifyTitleBarOffersCloseOnly(About());
    }

    // The form's heights are made for Arial's measures: its texts are drawn in Arial, or in
    // Liberation Sans, which has the same, where Arial is missing; not in a fallback font.
    void textsAreDrawnInArial() {
        TriggerMenu("mnuHelp", "mnuAbout");
        for (QLabel* label : About()->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) {
                continue;
            }
            const QString family = QFontInfo(label->font()).family();
            QVERIFY2(family == "Arial" || family == "Liberation Sans",
                     qPrintable(label->objectName() + " is drawn in " + family));
        }
    }

    // Nothing the user must read is cut off or covered, at any font DPI and scaling.
    void everyTextFitsItsControl_data() { FontSettingRows(); }
    void everyTextFitsItsControl() {
        if (!ChecksHere()) {
            return;
        }
        TriggerMenu("mnuHelp", "mnuAbout");
        QCOMPARE(UnreadableTexts(About()).join(u", "), QString());
    }
};

TOLVANE_WINDOW_TEST_MAIN(frmAboutTest)

#include "frmAboutTest.moc"
