#pragma once

#include <QObject>
#include <QTest>

#include <memory>

#include "Fakes.h"
#include "WindowDriver.h"

namespace tolvane::testing {

// The base of every window test: each test function gets a fresh run with fakes for the system
// and the user's answers, its start window open, and the driver attached to it.
class WindowTest : public QObject, protected WindowDriver {
    Q_OBJECT

protected:
    std::unique_ptr<Run> run_;

    // The font DPIs and scalings that the windows must hold at, as the rows of a test's table:
    // the settings the program was started with, and those where fonts follow a DPI of 120,
    // 144 or 192 without Qt scaling the whole window to it.
    static void FontSettingRows();
    // Whether this row is to be checked in this program. Qt takes the settings as it starts,
    // so any other row runs again in a program of its own, under the row's settings; then this
    // returns false, having failed with that program's output if it failed.
    static bool ChecksHere();

private slots:
    void init();
    void cleanup();
};

// Sets up the application as the tool does and runs the tests. Takes --scale-factor N: a
// screen N times as dense, given as an argument since Wine keeps the QT_ variables of the
// Linux side from reaching Windows programs. The platform defaults to offscreen.
int RunWindowTests(int argc, char* argv[], QObject* (*make)());

} // namespace tolvane::testing

#define TOLVANE_WINDOW_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char* argv[]) {                                                             \
        return tolvane::testing::RunWindowTests(argc, argv,                                        \
                                                []() -> QObject* { return new TestClass; });       \
    }
