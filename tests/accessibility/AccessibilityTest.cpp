#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include "Accessibility.h"
#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

namespace {

QAccessibleInterface* Face(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    if (!face) {
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    }
    return face;
}

// The objects that label the control, by object name.
QStringList LabelNames(QObject* object) {
    QStringList names;
    for (const auto& [label, relation] : Face(object)->relations(QAccessible::Label)) {
        names << label->object()->objectName();
    }
    names.sort();
    return names;
}

} // namespace

// What a screen reader is told of the windows' controls, as our accessibility layer puts it.
class AccessibilityTest : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase() { InstallAccessibility(); }

    void controls_data() {
        QTest::addColumn<bool>("weapons"); // in the weapon window, or else the start window
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("labels");

        const QString notice = "Currently there is only a Weapon Generator. More will come in "
                               "later releases.";
        QTest::newRow("Go! by its caption")
            << false << "cmdWeaps" << int(QAccessible::Button) << "Go!"
            << "Go to the Weapon Generator" << QStringList{"Frame1", "Label1"};
        QTest::newRow("start window's notice")
            << false << "frmMain" << int(QAccessible::Window)
            << "Tolvane Script Generator - " + Credit << notice << QStringList();
        QTest::newRow("option without its frame as label")
            << true << "optSword" << int(QAccessible::RadioButton) << "Sword" << ""
            << QStringList();
        QTest::newRow("option in a nested frame")
            << true << "optOnehand" << int(QAccessible::RadioButton) << "One" << ""
            << QStringList();
        QTest::newRow("frame") << true << "frmType" << int(QAccessible::Grouping) << "Weapon Type"
                               << "" << QStringList();
        QTest::newRow("first half box") << true << "txtDammin" << int(QAccessible::EditableText)
                                        << "Damage minimum" << "" << QStringList{"fraMain"};
        QTest::newRow("second half box") << true << "txtDammax" << int(QAccessible::EditableText)
                                         << "Damage maximum" << "" << QStringList{"fraMain"};
        QTest::newRow("first half of resources")
            << true << "txtResource1" << int(QAccessible::EditableText) << "Resource amount"
            << "" << QStringList{"fraMain"};
        QTest::newRow("full box by its label")
            << true << "txtStrength" << int(QAccessible::EditableText) << "Required strength"
            << "" << QStringList{"Label3", "fraMain"};
        QTest::newRow("graphic list by its name")
            << true << "cmbWeapID" << int(QAccessible::ComboBox) << "Graphic ID" << ""
            << QStringList{"Frame4"};
    }

    void controls() {
        QFETCH(bool, weapons);
        QFETCH(QString, object);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QStringList, labels);

        if (weapons) {
            GoToWeapons();
        }
        QWidget* window = weapons ? Weaps() : Main();
        QObject* control = window->objectName() == object ? window : Child<QWidget>(window, object);
        QAccessibleInterface* face = Face(control);
        QCOMPARE(int(face->role()), role);
        QCOMPARE(face->text(QAccessible::Name), name);
        QCOMPARE(face->text(QAccessible::Description), description);
        QCOMPARE(LabelNames(control), labels);
    }

    // What a box's label says reaches every screen reader once: Orca through the label
    // relation, a Windows one (which reads the name alone, Qt serving no labelled-by there)
    // as the box's help text, after the name. The half boxes' names say which half they are.
    void boxesCarryTheirLabelsWords_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("words"); // of the label whose buddy the box is
        QTest::newRow("definition name")
            << "txtItemdef" << "Definition name" << "Defname (ex. i_new_sword)";
        QTest::newRow("weapon name") << "txtName" << "Weapon name" << "Weapon Name (Moss Sword)";
        QTest::newRow("colour") << "txtColor" << "Color code" << "Color Code (ex. 025)";
        QTest::newRow("damage minimum") << "txtDammin" << "Damage minimum" << "";
        QTest::newRow("damage maximum") << "txtDammax" << "Damage maximum" << "";
        QTest::newRow("strength") << "txtStrength" << "Required strength" << "Required Strength";
        QTest::newRow("weight, the label its name") << "txtWeight" << "Weight" << "Weight";
        QTest::newRow("hit points")
            << "txtHP" << "Weapon hit points at creation" << "Weapons HP @ Create";
        QTest::newRow("resource amount") << "txtResource1" << "Resource amount" << "";
        QTest::newRow("resource definition name")
            << "txtResource2" << "Resource definition name" << "";
        QTest::newRow("blacksmithing")
            << "txtBS" << "Amount of blacksmithing needed" << "Amount of Blacksmithing Needed";
    }

    void boxesCarryTheirLabelsWords() {
        QFETCH(QString, box);
        QFETCH(QString, name);
        QFETCH(QString, words);
        GoToWeapons();
        QAccessibleInterface* face = Face(Box(box));
        QCOMPARE(face->text(QAccessible::Name), name);
        QStringList labels;
        for (const auto& [label, relation] : face->relations(QAccessible::Label)) {
            if (qobject_cast<QLabel*>(label->object())) {
                labels << label->text(QAccessible::Name);
            }
        }
        QCOMPARE(labels.join(u' '), words);
#ifdef Q_OS_WIN
        // Said once: not where the name says it already, in whatever case.
        QCOMPARE(face->text(QAccessible::Help),
                 words.compare(name, Qt::CaseInsensitive) == 0 ? QString() : words);
#else
        QCOMPARE(face->text(QAccessible::Help), QString());
#endif
        QCOMPARE(face->text(QAccessible::Description), QString());
    }

    // The About window's etched lines are separators, not panels, also when they grow with the
    // font DPI.
    void etchedLinesAreSeparators_data() { FontSettingRows(); }
    void etchedLinesAreSeparators() {
        if (!ChecksHere()) {
            return;
        }
        TriggerMenu("mnuHelp", "mnuAbout");
        for (const char* line : {"Line1", "Line2"}) {
            QCOMPARE(int(Face(Child<QWidget>(About(), line))->role()), int(QAccessible::Separator));
        }
    }

    void optionStates() {
        GoToWeapons();
        QAccessibleInterface* face = Face(Option("optMace"));
        QVERIFY(face->state().checkable);
        QVERIFY(!face->state().checked);
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(Option("optMace")->isChecked());
        QVERIFY(face->state().checked);
        QCOMPARE(run_->vars.WeaponClass, WeaponClassChoice::Mace);
    }

    // The row shown is the list's value and its text, where screen readers look for it; the
    // rows themselves are its child.
    void graphicListValue() {
        GoToWeapons();
        QAccessibleInterface* face = Face(Graphic());
        QCOMPARE(face->text(QAccessible::Value), QString());
        PickGraphic(2);
        QCOMPARE(face->text(QAccessible::Name), "Graphic ID");
        QCOMPARE(face->text(QAccessible::Value), "Longsword");
#ifndef Q_OS_WIN // Qt's own list there
        QVERIFY(face->textInterface());
        QCOMPARE(face->textInterface()->text(0, face->textInterface()->characterCount()),
                 "Longsword");
#endif
        QCOMPARE(face->childCount(), 1);
        QCOMPARE(face->child(0)->childCount(), 24);
        QCOMPARE(face->indexOfChild(face->child(0)), 0);
    }

#ifndef Q_OS_WIN // Qt's own list there
    // The rows are a menu of menu items, which Orca's Where Am I names with the list that holds
    // them, and not a list of list items, which it names by a label of their own or not at all.
    // The list is not expandable: Orca never learns that it opened or closed.
    void graphicRowsAreAMenu() {
        GoToWeapons();
        QAccessibleInterface* list = Face(Graphic());
        QVERIFY(!list->state().expandable);
        QVERIFY(list->state().hasPopup);
        QAccessibleInterface* menu = list->child(0);
        QCOMPARE(int(menu->role()), int(QAccessible::PopupMenu));
        QCOMPARE(menu->parent(), list);
        QCOMPARE(menu->childCount(), 24);
        QAccessibleInterface* row = menu->child(2);
        QCOMPARE(int(row->role()), int(QAccessible::MenuItem));
        QCOMPARE(row->text(QAccessible::Name), "Longsword");
        QCOMPARE(row->parent(), menu);
        QCOMPARE(menu->child(2), row); // the same object each time
        QCOMPARE(menu->indexOfChild(row), 2);
        QCOMPARE(menu->indexOfChild(menu->child(3)), 3);
        QCOMPARE(menu->indexOfChild(list), -1);
        QVERIFY(!menu->child(-1));
        QVERIFY(!menu->child(24));

        // The open list's current row is the focused one; pressing a row chooses it and closes
        // the list.
        PickGraphic(1);
        Graphic()->showPopup();
        QTRY_VERIFY(Graphic()->view()->isVisible());
        QCOMPARE(menu->focusChild(), menu->child(1));
        QVERIFY(menu->child(1)->state().focused);
        QVERIFY(!row->state().focused);
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(Graphic()->currentIndex(), 2);
        QTRY_VERIFY(!Graphic()->view()->isVisible());
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        // The row shown: the chosen one, also when the arrow keys choose it with the list
        // closed, and in the open list the one the arrow keys move to.
        QAccessibleSelectionInterface* shown = menu->selectionInterface();
        QVERIFY(shown);
        QCOMPARE(shown->selectedItems(), QList<QAccessibleInterface*>{row});
        PickGraphic(5);
        QCOMPARE(shown->selectedItems(), QList<QAccessibleInterface*>{menu->child(5)});
        Graphic()->showPopup();
        QTRY_VERIFY(Graphic()->view()->isVisible());
        QTest::keyClick(Graphic()->view(), Qt::Key_Down);
        QCOMPARE(shown->selectedItems(), QList<QAccessibleInterface*>{menu->child(6)});
        QTest::keyClick(Graphic()->view(), Qt::Key_Escape);
        QTRY_VERIFY(!Graphic()->view()->isVisible());
        QCOMPARE(Graphic()->currentIndex(), 5);
        QCOMPARE(shown->selectedItems(), QList<QAccessibleInterface*>{menu->child(5)});
#endif
    }
#endif

    // Qt's line edit reported empty runs of attributes, and a screen reader cut the text at
    // the end of the run.
    void boxTextIsOneRun_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("one character") << "5";
        QTest::newRow("two") << "40";
        QTest::newRow("words") << "Moss Sword";
    }

    void boxTextIsOneRun() {
        QFETCH(QString, text);
        GoToWeapons();
        Type("txtStrength", text);
        QAccessibleTextInterface* box = Face(Box("txtStrength"))->textInterface();
        QVERIFY(box);
        const int length = int(text.size());
        QCOMPARE(box->characterCount(), length);
        for (int offset = 0; offset <= length; ++offset) {
            int start = -1, end = -1;
            box->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, length);
        }
        QCOMPARE(box->text(0, length), text);
        int start = -1, end = -1;
        QCOMPARE(box->textAtOffset(length - 1, QAccessible::LineBoundary, &start, &end), text);
        Box("txtStrength")->selectAll();
        QCOMPARE(box->selectionCount(), 1);
        box->selection(0, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, length);
    }

    void lockedBoxIsReadOnly() {
        GoToWeapons();
        Select("Option1");
        QAccessibleInterface* face = Face(Box("txtBS"));
        QVERIFY(face->state().readOnly);
        face->editableTextInterface()->insertText(0, "7");
        QCOMPARE(Box("txtBS")->text(), QString());
        Select("optCraftyes");
        QVERIFY(!face->state().readOnly);
        face->editableTextInterface()->insertText(0, "7\nmore");
        QCOMPARE(Box("txtBS")->text(), "7");
        face->setText(QAccessible::Value, "12");
        QCOMPARE(Box("txtBS")->text(), "12");
        Select("Option1");
        face->setText(QAccessible::Value, "12");
        QCOMPARE(Box("txtBS")->text(), QString());
    }

    void messageBoxRoles_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("role");
        QTest::newRow("telling") << int(QMessageBox::Ok) << int(QAccessible::AlertMessage);
        QTest::newRow("asking") << int(QMessageBox::Yes | QMessageBox::No)
                                << int(QAccessible::Dialog);
    }

    void messageBoxRoles() {
        QFETCH(int, buttons);
        QFETCH(int, role);
        QMessageBox box(QMessageBox::Question, "Exit?", "Do you want to make another?",
                        QMessageBox::StandardButtons(buttons));
        QAccessibleInterface* face = Face(&box);
        QCOMPARE(int(face->role()), role);
        QCOMPARE(face->text(QAccessible::Name), "Exit?");
        QCOMPARE(face->text(QAccessible::Value), "Do you want to make another?");
    }
};

TOLVANE_WINDOW_TEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
