/*
 * Checks the program's first window as the fixture presents it: its fixed size, menus, banner,
 * texts and button, and that its texts can be read under different font settings. The tests reach
 * the window through Main() and look up its controls by object name, so renaming a control breaks
 * them. A separate data-driven test checks the font comparison itself, with families that must
 * pass and families that must fail.
 */
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRawFont>
#include <QTest>

#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

class frmMainTest : public WindowTest {
    Q_OBJECT

private slots:
    void startWindowLayout() {
        QWidget* main = Main();
        QCOMPARE(main->windowTitle(), "Tolvane Script Generator - " + Credit);
        QVERIFY(!main->windowIcon().isNull());
        QWidget* client = Child<QWidget>(main, "centralwidget");
        QCOMPARE(client->size(), QSize(541, 283));
        // Equal limits mean the user cannot resize the window.
        QCOMPARE(main->minimumSize(), main->maximumSize());

        auto* menuBar = Child<QMenuBar>(main, "menubar");
        QStringList menus;
        // Submenu items get a two-space indent, so one list comparison covers names, order and
        // nesting, and an extra entry fails it too.
        for (QAction* a : menuBar->actions()) {
            menus << a->text().remove('&');
            for (QAction* item : a->menu()->actions()) {
                menus << "  " + item->text().remove('&');
            }
        }
        QCOMPARE(menus, QStringList({"File", "  Exit", "Help", "  About"}));

        auto* banner = Child<QLabel>(main, "Image1");
        QCOMPARE(banner->geometry(), QRect(0, 0, 544, 128));
        // On a high-DPI screen (QT_SCALE_FACTOR=2) the sharper picture, at the same size.
        QCOMPARE(banner->pixmap().deviceIndependentSize().toSize(), QSize(544, 128));
        QCOMPARE(banner->pixmap().devicePixelRatio(), main->devicePixelRatioF());
        QCOMPARE(Child<QGroupBox>(main, "Frame1")->title(), "Welcome! Choose a option below...");
        QCOMPARE(Child<QLabel>(main, "Label2")->text(),
                 "Currently there is only a Weapon Generator. More will come in later releases.");
        auto* label1 = Child<QLabel>(main, "Label1");
        QCOMPARE(label1->text(), "Weapon Generator");
        QCOMPARE(label1->font().family(), "Arial");
        QCOMPARE(label1->font().pointSizeF(), 11.25);
        QVERIFY(label1->font().bold());
        auto* go = Child<QPushButton>(main, "cmdWeaps");
        QCOMPARE(go->text(), "Go!");
        QCOMPARE(go->geometry(), QRect(328, 81, 41, 33));
        // right() is the label's last pixel column: with the button at 328, a label ending at 327
        // passes and one ending at 328 fails.
        QVERIFY(go->x() > label1->geometry().right());
    }

    // The fit check knows a font with Arial's measures from one without: DejaVu Sans is wider,
    // Nimbus Sans has Arial's widths but is taller.
    void arialMeasuresAreChecked_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("arialMeasures");
        QTest::newRow("Arial") << "Arial" << true;
        QTest::newRow("Liberation Sans") << "Liberation Sans" << true;
        QTest::newRow("DejaVu Sans") << "DejaVu Sans" << false;
        QTest::newRow("Nimbus Sans") << "Nimbus Sans" << false;
    }
    void arialMeasuresAreChecked() {
        QFETCH(QString, family);
        QFETCH(bool, arialMeasures);
        // Qt silently substitutes a missing family, so the name of the font really loaded is
        // compared. Arial is exempt: where it is missing, its substitute must still have its
        // measures.
        if (QRawFont::fromFont(QFont(family)).familyName() != family && family != "Arial") {
            QSKIP("the font is not installed here");
        }
        const QString mismatch = ArialMismatch(family);
        // An empty mismatch means equal measures, so the DejaVu Sans row passes only when a
        // difference is reported.
        QVERIFY2(mismatch.isEmpty() == arialMeasures, qPrintable(mismatch));
    }

    // Nothing the user must read is cut off or covered, at any font DPI and scaling.
    void everyTextFitsItsControl_data() { FontSettingRows(); }
    void everyTextFitsItsControl() {
        if (!ChecksHere()) {
            return;
        }
        // Joined into one string, a failure shows all the unreadable texts at once.
        QCOMPARE(UnreadableTexts(Main()).join(u", "), QString());
    }
};

TOLVANE_WINDOW_TEST_MAIN(frmMainTest)

#include "frmMainTest.moc"
