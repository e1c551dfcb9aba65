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
