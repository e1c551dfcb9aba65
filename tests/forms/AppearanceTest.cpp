#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <memory>

#include "Appearance.h"
#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

namespace {

const QString LongText = QStringLiteral(
    "A note that needs more lines than its label was given at first, whatever the font.");

} // namespace

class AppearanceTest : public WindowTest {
    Q_OBJECT

private slots:
    // A wrapped label that its text overflows grows downwards; what lies below it moves down by
    // as much, what lies beside it stays, and its fixed-size window grows to hold it all.
    void labelGrowsToItsText() {
        QWidget window;
        window.setFixedSize(300, 120);
        auto* note = new QLabel(LongText, &window);
        note->setWordWrap(true);
        note->setGeometry(10, 10, 100, 20);
        auto* beside = new QPushButton("OK", &window);
        beside->setGeometry(150, 20, 80, 20);
        auto* below = new QPushButton("More", &window);
        below->setGeometry(10, 40, 80, 20);

        const int needed = note->heightForWidth(100);
        QVERIFY(needed > 20);
        GrowToText(note);
        const int growth = needed - 20;
        QCOMPARE(note->geometry(), QRect(10, 10, 100, needed));
        QCOMPARE(below->geometry(), QRect(10, 40 + growth, 80, 20));
        QCOMPARE(beside->geometry(), QRect(150, 20, 80, 20));
        QCOMPARE(window.minimumSize(), QSize(300, 120 + growth));
        QCOMPARE(window.maximumSize(), QSize(300, 120 + growth));

        // One that fits already is left as it is.
        GrowToText(note);
        QCOMPARE(note->height(), needed);
        QCOMPARE(window.height(), 120 + growth);
    }

    // The form's controls and size limits follow the DPI of the window's fonts, by their edges,
    // so that controls that meet at 96 DPI meet at any DPI.
    void controlsFollowTheFontDpi_data() { FontSettingRows(); }
    void controlsFollowTheFontDpi() {
        if (!ChecksHere()) {
            return;
        }
        QWidget window;
        window.setFixedSize(300, 120);
        auto* frame = new QGroupBox("Frame", &window);
        frame->setGeometry(8, 8, 145, 73);
        auto* button = new QPushButton("Go!", frame);
        button->setGeometry(16, 24, 81, 33);
        auto* box = new QPlainTextEdit(&window);
        box->setGeometry(160, 8, 121, 100);
        LayOutInTwips(&window);

        const double factor = window.logicalDpiY() / 96.0;
        const auto scaled = [factor](int left, int top, int width, int height) {
            const auto edge = [factor](int pixels) { return int(std::lround(pixels * factor)); };
            return QRect(edge(left), edge(top), edge(left + width) - edge(left),
                         edge(top + height) - edge(top));
        };
        QCOMPARE(window.minimumSize(), scaled(0, 0, 300, 120).size());
        QCOMPARE(window.maximumSize(), scaled(0, 0, 300, 120).size());
        QCOMPARE(frame->geometry(), scaled(8, 8, 145, 73));
        QCOMPARE(button->geometry(), scaled(16, 24, 81, 33));
        QCOMPARE(box->geometry(), scaled(160, 8, 121, 100));
    }
};

TOLVANE_WINDOW_TEST_MAIN(AppearanceTest)

#include "AppearanceTest.moc"
