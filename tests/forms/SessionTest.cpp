#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "Golden.h"
#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

using Steps = QList<Step>;

class SessionTest : public WindowTest {
    Q_OBJECT

private slots:
    void navigation_data() {
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<int>("ended");
        const QStringList none;
        QTest::newRow("run start") << Steps{} << QStringList{"frmMain"} << 0;
        QTest::newRow("go closes the only window first")
            << Steps{Go} << QStringList{"frmWeaps"} << 0;
        QTest::newRow("go, back") << Steps{Go, Back} << QStringList{"frmMain"} << 0;
        QTest::newRow("go, back, go") << Steps{Go, Back, Go} << QStringList{"frmWeaps"} << 0;
        QTest::newRow("file exit") << Steps{Exit} << none << 1;
        QTest::newRow("close the start window") << Steps{CloseMain} << none << 1;
        QTest::newRow("close the weapon window") << Steps{Go, CloseWeaps} << none << 1;
        QTest::newRow("output window alone keeps the run")
            << Steps{Go, Generate, CloseWeaps} << QStringList{"frmOutput"} << 0;
        QTest::newRow("then closing it ends the run")
            << Steps{Go, Generate, CloseWeaps, CloseOutput} << none << 1;
        QTest::newRow("generate opens output beside")
            << Steps{Go, Generate} << QStringList{"frmOutput", "frmWeaps"} << 0;
        QTest::newRow("about opens beside the start window")
            << Steps{About} << QStringList{"frmAbout", "frmMain"} << 0;
        QTest::newRow("a second about is the same window")
            << Steps{About, About} << QStringList{"frmAbout", "frmMain"} << 0;
        QTest::newRow("about stays beside the weapon window")
            << Steps{About, Go} << QStringList{"frmAbout", "frmWeaps"} << 0;
        QTest::newRow("about alone keeps the run")
            << Steps{About, CloseMain} << QStringList{"frmAbout"} << 0;
        QTest::newRow("then closing about ends the run")
            << Steps{About, CloseMain, CloseAbout} << none << 1;
        QTest::newRow("exit closes about too") << Steps{About, Exit} << none << 1;
        QTest::newRow("exit with output open") << Steps{Go, Generate, Back, Exit} << none << 1;
    }

    void navigation() {
        QFETCH(Steps, steps);
        QFETCH(QStringList, open);
        QFETCH(int, ended);
        for (const Step step : steps) {
            QWidget* aboutBefore = About();
            Do(step);
            if (QTest::currentTestFailed()) {
                return;
            }
            if (step == Step::About) {
                QVERIFY(!aboutBefore || About() == aboutBefore);
            }
            // The start and weapon windows are never open together.
            QVERIFY(!(IsOpen(Main()) && IsOpen(Weaps())));
        }
        QCOMPARE(OpenWindows(), open);
        QCOMPARE(run_->run.ended, ended);
    }

    // The output and About windows have no task bar button: minimised, they come back when
    // brought to the front, and when the window that brings them to the front closes.
    void minimisedWindowsComeBack_data() {
        using enum Step;
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QStringList>("minimised");
        const QStringList none;
        QTest::newRow("output minimised beside the weapon window")
            << Steps{Go, Generate, MinimiseOutput} << QStringList{"frmOutput", "frmWeaps"}
            << QStringList{"frmOutput"};
        QTest::newRow("generate brings it back with its text")
            << Steps{Go, Generate, MinimiseOutput, GenerateAgain}
            << QStringList{"frmOutput", "frmWeaps"} << none;
        QTest::newRow("closing the weapon window brings it back")
            << Steps{Go, Generate, MinimiseOutput, CloseWeaps} << QStringList{"frmOutput"} << none;
        QTest::newRow("back home brings it back") << Steps{Go, Generate, MinimiseOutput, Back}
                                                  << QStringList{"frmMain", "frmOutput"} << none;
        QTest::newRow("output alone is never left minimised")
            << Steps{Go, Generate, CloseWeaps, MinimiseOutput} << QStringList{"frmOutput"} << none;
        QTest::newRow("about minimised beside the start window")
            << Steps{About, MinimiseAbout} << QStringList{"frmAbout", "frmMain"}
            << QStringList{"frmAbout"};
        QTest::newRow("help about brings it back")
            << Steps{About, MinimiseAbout, About} << QStringList{"frmAbout", "frmMain"} << none;
        QTest::newRow("go brings it back")
            << Steps{About, MinimiseAbout, Go} << QStringList{"frmAbout", "frmWeaps"} << none;
        QTest::newRow("closing the start window brings it back")
            << Steps{About, MinimiseAbout, CloseMain} << QStringList{"frmAbout"} << none;
        QTest::newRow("about alone is never left minimised")
            << Steps{About, CloseMain, MinimiseAbout} << QStringList{"frmAbout"} << none;
        const Steps both = {About, Go, Generate, MinimiseAbout, MinimiseOutput};
        QTest::newRow("both minimised, weapon window closed")
            << both + Steps{CloseWeaps} << QStringList{"frmAbout", "frmOutput"} << none;
    }

    void minimisedWindowsComeBack() {
        QFETCH(Steps, steps);
        QFETCH(QStringList, open);
        QFETCH(QStringList, minimised);
        for (const Step step : steps) {
            Do(step);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QCOMPARE(OpenWindows(), open);
        QCOMPARE(MinimisedWindows(), minimised);
        QCOMPARE(run_->run.ended, 0);
        if (IsOpen(Output())) {
            QCOMPARE(OutputText()->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
        }
    }

    // Generate! with the output window open brings it to the front with the keyboard, so that
    // the next key goes to it and not to Generate! again.
    void generateAgainGivesTheOutputWindowTheKeyboard() {
        GoToWeapons();
        MakeMossSword();
        QWidget* output = Output();
        QVERIFY(IsOpen(output));
        QVERIFY(QTest::qWaitForWindowActive(output));
        UserActivates(Weaps());
        QVERIFY(QTest::qWaitForWindowActive(Weaps()));
        QPushButton* generate = Child<QPushButton>(Weaps(), "cmdGenerate");
        int pressed = 0;
        connect(generate, &QPushButton::clicked, this, [&pressed] { ++pressed; });
        generate->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Weaps()->windowHandle(), Qt::Key_Return);
        Settle();
        QCOMPARE(pressed, 1);
        QCOMPARE(Output(), output);
        QVERIFY(QTest::qWaitForWindowActive(output));
        QCOMPARE(QApplication::activeWindow(), output);
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == output);
        // The second Enter lands in the script, which it leaves as it is.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        Settle();
        QCOMPARE(pressed, 1);
        QCOMPARE(OutputText()->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
        QCOMPARE(OpenWindows(), QStringList({"frmOutput", "frmWeaps"}));
    }

    void outputWindowExistsOnce() {
        GoToWeapons();
        MakeMossSword();
        QWidget* first = Output();
        Box("txtName")->clear();
        Type("txtName", "Second Sword");
        Click(Weaps(), "cmdGenerate");
        QCOMPARE(Output(), first);
        int outputs = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            outputs += w->objectName() == "frmOutput" && w->isVisible();
        }
        QCOMPARE(outputs, 1);
        QVERIFY(run_->vars.strOutput.contains("Name=Second Sword"));
        QCOMPARE(OutputText()->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
    }
};

TOLVANE_WINDOW_TEST_MAIN(SessionTest)

#include "SessionTest.moc"
