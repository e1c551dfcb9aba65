/*
 * Drives the weapon window as a user would and compares the widgets, the messages in
 * run_->messages and the state in run_->vars with what is expected. A test opens the window with
 * GoToWeapons, reaches controls by object name, and works them through helpers such as Select,
 * Type and Click. Options are chosen before text is typed, because a crafting choice empties the
 * crafting boxes. Text typed into the window goes through cmdGenerate into vars.strOutput and on
 * to the output window, which are held against the golden scripts. Slots ending in _data supply
 * the rows for the slot of the same name.
 */
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cmath>

#include "Golden.h"
#include "WindowTest.h"

using namespace tolvane;
using namespace tolvane::testing;

namespace {

// The system's colours for one test, as a theme change sets them; the old ones come back after.
// The offscreen Base colour is white, so a box painted white would pass for a plain one.
class SystemColours {
public:
    // saved_ has to be filled before Change runs, since Change builds on it.
    explicit SystemColours(const QColor& base) : saved_(QApplication::palette()) { Change(base); }
    // QCOMPARE and QVERIFY return from the test when they fail, so the palette is put back here,
    // where an early return also passes, and not at the end of a test.
    ~SystemColours() { QApplication::setPalette(saved_); }
    // A copy would put the old palette back when it died, while the first object's colours were
    // still wanted.
    SystemColours(const SystemColours&) = delete;
    SystemColours& operator=(const SystemColours&) = delete;

    // Starts from the saved palette, not the current one, so a second call replaces the first and
    // the palette differs from the old one in Base alone.
    void Change(const QColor& base) {
        QPalette palette = saved_;
        palette.setColor(QPalette::Base, base);
        QApplication::setPalette(palette);
        Settle(); // the windows hear of it through the event loop
    }

private:
    // Set once at construction: both the base for Change and what the destructor restores.
    QPalette saved_;
};

} // namespace

// Tests compare the full list of messages and expect an empty strOutput after a refusal, so they
// rely on run_ starting fresh for each data row.
class frmWeapsTest : public WindowTest {
    Q_OBJECT

private:
    // The weapon window with these options chosen and the Moss Sword typed, less these boxes.
    void FillWeaponWindow(const QStringList& options, const QStringList& blank) {
        GoToWeapons();
        // Options go first: both crafting choices empty txtResource1, txtResource2 and txtBS,
        // which would undo typing done earlier.
        for (const QString& option : options) {
            Select(option);
        }
        TypeMossSword();
        // Blanking comes last, over the typed text. clear() also works on a read-only box, so
        // AllBoxes can be passed even when Option1 has locked the crafting boxes.
        for (const QString& box : blank) {
            Box(box)->clear();
        }
    }

private slots:
    void weaponWindowLayout() {
        GoToWeapons();
        QWidget* w = Weaps();
        QCOMPARE(w->windowTitle(), "Tolvane Script Generator - Weapons - " + Credit);
        QVERIFY(!w->windowIcon().isNull());
        // 542 x 421 pixels are 8130 x 6315 twips at 96 DPI, where a pixel is 15 twips. The fixed
        // pixel numbers in this test hold at that DPI.
        QCOMPARE(w->size(), QSize(542, 421));
        // Equal limits mean the user cannot resize the window.
        QCOMPARE(w->minimumSize(), w->maximumSize());

        const QList<std::pair<QString, QString>> frames = {
            {"frmType", "Weapon Type"},
            {"fraOptional", "Misc Settings"},
            {"Frame1", "How Many Hands?"},
            {"Frame2", "Craftable?"},
            {"fraMain", "Main Settings"},
            {"Frame4", "Graphic ID"},
            {"Frame3", "Finish - Make sure all fields are filled out!"}};
        for (const auto& [name, title] : frames) {
            QCOMPARE(Child<QGroupBox>(w, name)->title(), title);
        }
        // Options share a group only within their own frame.
        QCOMPARE(Option("optSword")->parentWidget()->objectName(), "frmType");
        // Qt makes radio buttons exclusive among those with the same parent. With a shared parent,
        // choosing the hands would undo the weapon type.
        QCOMPARE(Option("optTwohand")->parentWidget()->objectName(), "Frame1");
        QCOMPARE(Option("Option1")->parentWidget()->objectName(), "Frame2");
        QCOMPARE(Option("Option1")->text(), "No");
        QCOMPARE(Child<QGroupBox>(w, "Frame3")->geometry(), QRect(168, 336, 313, 73));
        // Geometry is relative to the parent: (16, 24) inside a frame at (168, 336) puts the
        // button at (184, 360) in the window.
        QCOMPARE(Child<QPushButton>(w, "cmdGenerate")->geometry(), QRect(16, 24, 81, 33));
        QCOMPARE(Child<QPushButton>(w, "cmdReset")->text(), "Reset Fields");
        QCOMPARE(Child<QPushButton>(w, "cmdBack")->text(), "Back Home");
        QCOMPARE(Box("txtDammax")->geometry(), QRect(248, 96, 57, 19));
        QCOMPARE(Box("txtBS")->geometry(), QRect(184, 216, 121, 19));

        // Fresh window: nothing selected, every box empty, editable and plain.
        for (QRadioButton* option : w->findChildren<QRadioButton*>()) {
            QVERIFY2(!option->isChecked(), qPrintable(option->objectName()));
        }
        // Taken from the application, so the boxes are compared with the colour in force and not
        // with a fixed white.
        const QColor plain = QGuiApplication::palette().color(QPalette::Base);
        for (const QString& name : AllBoxes) {
            QLineEdit* box = Box(name);
            QVERIFY(box->text().isEmpty() && !box->isReadOnly());
            QCOMPARE(box->palette().color(QPalette::Base), plain);
            // QLineEdit stops at 32767 characters by default, so the window has to raise the limit
            // for long text not to be cut.
            QCOMPARE(box->maxLength(), std::numeric_limits<int>::max());
        }
        // A QComboBox selects its first item by itself when it is filled, so -1 shows that the
        // window cleared the selection afterwards.
        QCOMPARE(Graphic()->currentIndex(), -1);
        QVERIFY(!Graphic()->isEditable());
        QStringList graphics;
        for (int row = 0; row < Graphic()->count(); ++row) {
            graphics << Graphic()->itemText(row);
        }
        // Compares texts and order, headings included. Other tests use an index in
        // golden::Graphics as a row of this list, which is right only while the two agree.
        QCOMPARE(graphics, golden::Graphics);
    }

    // Checks the labels first, then the names a screen reader gets from the boxes themselves.
    void labelsNameTheirBoxes() {
        GoToWeapons();
        // A label over a pair of half boxes is the buddy of neither: a screen reader would
        // name the first half by it alone, without saying which half it is.
        const QList<std::tuple<QString, QString, QString>> rows = {
            {"Label1", "Defname (ex. i_new_sword)", "txtItemdef"},
            {"Label8", "Weapon Name (Moss Sword)", "txtName"},
            {"Label9", "Color Code (ex. 025)", "txtColor"},
            {"Label2", "Damage (Min | Max)", ""},
            {"Label3", "Required Strength", "txtStrength"},
            {"Label4", "Weight", "txtWeight"},
            {"Label5", "Weapons HP @ Create", "txtHP"},
            {"Label6", "Resources (Amount | Itemdef)", ""},
            {"Label7", "Amount of Blacksmithing Needed", "txtBS"}};
        for (const auto& [label, text, box] : rows) {
            // Searched from fraMain, so a label that has moved to another frame is not found.
            auto* l = Child<QLabel>(Weaps()->findChild<QWidget*>("fraMain"), label);
            QCOMPARE(l->text(), text);
            // An empty box name in the row means that the label must have no buddy.
            QCOMPARE(l->buddy(), box.isEmpty() ? nullptr : static_cast<QWidget*>(Box(box)));
            // QRect::right() is one less than left plus width, so 1 is added to get the true edge.
            // The labels in the table all end at 177, just left of the boxes.
            QCOMPARE(l->geometry().right() + 1, 177);
            QVERIFY(l->alignment() & Qt::AlignRight);
        }
        const QList<std::pair<QString, QString>> names = {
            {"txtItemdef", "Definition name"},
            {"txtName", "Weapon name"},
            {"txtColor", "Color code"},
            {"txtDammin", "Damage minimum"},
            {"txtDammax", "Damage maximum"},
            {"txtStrength", "Required strength"},
            {"txtWeight", "Weight"},
            {"txtHP", "Weapon hit points at creation"},
            {"txtResource1", "Resource amount"},
            {"txtResource2", "Resource definition name"},
            {"txtBS", "Amount of blacksmithing needed"}};
        for (const auto& [box, name] : names) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(Box(box));
            // The query gives null for an object without an interface, and the next line would
            // dereference it.
            QVERIFY(face);
            // The name must be set on the box: a buddy label would give its own text, such as
            // "Defname (ex. i_new_sword)", where "Definition name" is expected.
            QCOMPARE(face->text(QAccessible::Name), name);
        }
    }

    // Walks the focus chain once round from optSword and keeps the names it expects, in the order
    // they come. A control out of place, or missing from the chain, makes the lists differ.
    void tabOrderFollowsTheForm() {
        GoToWeapons();
        const QStringList expected = {
            "optSword",     "optMace",     "optBow",      "optAxe",      "optStaff", "optTwohand",
            "optOnehand",   "optCraftyes", "Option1",     "txtItemdef",  "txtName",  "txtColor",
            "txtDammin",    "txtDammax",   "txtStrength", "txtWeight",   "txtHP",    "txtResource1",
            "txtResource2", "txtBS",       "cmbWeapID",   "cmdGenerate", "cmdReset", "cmdBack"};
        QStringList chain;
        QWidget* first = Weaps()->findChild<QWidget*>(expected.first());
        QWidget* at = first;
        // The chain is a ring, so the end is the start again. The test has to come after the step,
        // or the loop would stop before its first widget.
        do {
            // The chain also holds widgets such as frames and labels, which are skipped here.
            if (expected.contains(at->objectName())) {
                chain << at->objectName();
            }
            at = at->nextInFocusChain();
        } while (at != first);
        QCOMPARE(chain, expected);
    }

    void generateMessages_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("blank");
        // The row to pick in the graphic list; -1 leaves the list untouched.
        QTest::addColumn<int>("graphic");
        QTest::addColumn<QStringList>("messages"); // prompt | title, in the order shown
        QTest::addColumn<bool>("built");

        // One option from each of the three groups, so that a row built on it gets past the option
        // checks.
        const QStringList all = {"optSword", "optOnehand", "Option1"};
        const QString warning = "You did not select a graphic! The script will not work "
                                "properly!|Error with Input!";
        // Type, hands, crafting and boxes are all missing here, yet one message is expected: the
        // checks stop at the first failure.
        QTest::newRow("nothing chosen or typed")
            << QStringList() << AllBoxes << -1
            << QStringList{"You must choose a Weapon Type!|Error with Input"} << false;
        QTest::newRow("no hands") << QStringList{"optMace"} << QStringList() << 2
                                  << QStringList{"You must choose One or Two handed!|Error with "
                                                 "Input"}
                                  << false;
        // The boxes are blank as well, which shows that the crafting choice is checked before
        // them.
        QTest::newRow("no crafting")
            << QStringList{"optBow", "optTwohand"} << AllBoxes << 2
            << QStringList{"You must turn crafting On or Off!|Error with Input"} << false;
        QTest::newRow("blank hit points")
            << all << QStringList{"txtHP"} << 2
            << QStringList{"You left a field blank!|Field Left Blank!"} << false;
        // Two blank boxes and no graphic still give one message, so the blank check comes before
        // the graphic and ends the attempt.
        QTest::newRow("blank name and weight")
            << all << QStringList{"txtName", "txtWeight"} << -1
            << QStringList{"You left a field blank!|Field Left Blank!"} << false;
        QTest::newRow("blank colour is fine")
            << all << QStringList{"txtColor"} << 2 << QStringList() << true;
        // Row 10 is a heading with no ID. Unlike the refusals above, this warns and then builds
        // the script all the same.
        QTest::newRow("heading row") << all << QStringList() << 10 << QStringList{warning} << true;
        QTest::newRow("no graphic") << all << QStringList() << -1 << QStringList{warning} << true;
    }

    void generateMessages() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, blank);
        QFETCH(int, graphic);
        QFETCH(QStringList, messages);
        QFETCH(bool, built);

        FillWeaponWindow(options, blank);
        if (graphic >= 0) {
            PickGraphic(graphic);
        }
        Click(Weaps(), "cmdGenerate");

        QStringList shown;
        // Messages are joined as prompt|title to match the data column. Comparing the whole list
        // afterwards also catches a message too many or too few.
        for (const auto& s : run_->messages.shown) {
            shown << s.message.prompt + "|" + s.message.title;
            QCOMPARE(s.message.icon, MessageIcon::Information);
            QCOMPARE(s.message.buttons, MessageButtons::Ok);
            QCOMPARE(s.window, Weaps()->windowTitle());
            // A script is shown only once the user has read what is wrong with it.
            QVERIFY2(!s.open.contains("frmOutput"), qPrintable(s.message.prompt));
        }
        QCOMPARE(shown, messages);
        // The output window and strOutput must agree: both filled when the script was built,
        // neither after a refusal.
        QCOMPARE(IsOpen(Output()), built);
        QVERIFY(IsOpen(Weaps()));
        QCOMPARE(run_->vars.strOutput.isEmpty(), !built);
        // The script lower-cases the definition name, but the box must keep the capitals as typed.
        QCOMPARE(Box("txtItemdef")->text(), blank.contains("txtItemdef") ? "" : "I_New_Sword");
    }

    // Through the window, as the user makes them: both layouts of the script, with and without
    // the crafting lines.
    void generateThroughTheWindow_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("values"); // box, text, box, text...
        QTest::addColumn<QString>("graphic");
        QTest::addColumn<QString>("script");
        // Flattens the fields into one list, so that field n has its box at 2n and its text at 2n
        // + 1.
        const auto typed = [](const QList<golden::Field>& fields) {
            QStringList values;
            for (const golden::Field& field : fields) {
                values << field.box << field.value;
            }
            return values;
        };
        QTest::newRow("not craftable")
            << QStringList{"optSword", "optOnehand", "Option1"} << typed(golden::MossSwordFields)
            << "Longsword" << golden::MossSword;
        const QStringList staff = typed(golden::GnarledStaffFields);
        QTest::newRow("craftable") << QStringList{"optStaff", "optTwohand", "optCraftyes"} << staff
                                   << "Gnarled Staff" << golden::GnarledStaff;
    }

    void generateThroughTheWindow() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, values);
        QFETCH(QString, graphic);
        QFETCH(QString, script);
        GoToWeapons();
        for (const QString& option : options) {
            Select(option);
        }
        // Steps by pairs; i + 1 < size keeps the last read inside the list even if its length were
        // odd.
        for (qsizetype i = 0; i + 1 < values.size(); i += 2) {
            Type(values[i], values[i + 1]);
        }
        PickGraphic(int(golden::Graphics.indexOf(graphic)));
        // Catches a graphic name that is not in the list, or a pick that landed on another row.
        QCOMPARE(Graphic()->currentText(), graphic);
        Click(Weaps(), "cmdGenerate");
        QVERIFY(run_->messages.shown.isEmpty());
        QCOMPARE(run_->vars.strOutput, script);
        QVERIFY(IsOpen(Output()));
        // The script uses CRLF line ends, while the text widget gives its lines back with a plain
        // LF, so the expected text is converted before comparing.
        QCOMPARE(OutputText()->toPlainText(), QString(script).replace("\r\n", "\n"));
    }

    // Reset Fields empties every box that can hold text, crafting boxes and all, and leaves the
    // choices and the graphic.
    void resetEmptiesEveryBox_data() {
        QTest::addColumn<QStringList>("options");
        // Neither row chooses Option1: it locks the crafting boxes, and the typing that the test
        // starts with would be refused.
        QTest::newRow("craftable") << QStringList{"optAxe", "optTwohand", "optCraftyes"};
        QTest::newRow("nothing chosen") << QStringList{};
    }

    void resetEmptiesEveryBox() {
        QFETCH(QStringList, options);
        GoToWeapons();
        for (const QString& option : options) {
            Select(option);
        }
        for (const QString& box : AllBoxes) {
            Type(box, "typed");
            // Proves that the box was filled. Otherwise a box that took no text would pass as one
            // that was emptied.
            QCOMPARE(Box(box)->text(), "typed");
        }
        PickGraphic(16);
        Click(Weaps(), "cmdReset");
        QCOMPARE(run_->messages.Messages(),
                 QList<Message>({{"Values Reset!", "Reset Generator", MessageIcon::Information,
                                  MessageButtons::Ok}}));
        // Collects names instead of failing at the first box, so a failure lists all the boxes
        // still holding text.
        QStringList filled;
        for (const QString& box : AllBoxes) {
            if (!Box(box)->text().isEmpty()) {
                filled << box;
            }
        }
        QCOMPARE(filled, QStringList());
        for (const QString& option : options) {
            QVERIFY2(Option(option)->isChecked(), qPrintable(option));
        }
        QCOMPARE(Graphic()->currentIndex(), 16);
        // Reset must not lock the crafting boxes, whether crafting was chosen or nothing was.
        for (const char* box : {"txtResource1", "txtResource2", "txtBS"}) {
            QVERIFY(!Box(box)->isReadOnly());
        }
    }

    // After a refusal and its OK the focus is where the user fills in what is missing: the
    // first option of the group not chosen, or the first required box left blank, in the
    // order the boxes are checked.
    void focusAfterRefusal_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("blank");
        QTest::addColumn<QString>("focus");

        const QStringList all = {"optSword", "optOnehand", "Option1"};
        QTest::newRow("nothing chosen or typed") << QStringList() << AllBoxes << "optSword";
        // optTwohand stands before optOnehand in the tab order, so it is the first option of the
        // hands group.
        QTest::newRow("no hands") << QStringList{"optMace"} << AllBoxes << "optTwohand";
        QTest::newRow("no crafting")
            << QStringList{"optBow", "optTwohand"} << QStringList() << "optCraftyes";
        QTest::newRow("every box blank") << all << AllBoxes << "txtItemdef";
        // The blanks are listed with weight first, but the name box comes first on the form and
        // must win.
        QTest::newRow("weapon name and weight")
            << all << QStringList{"txtWeight", "txtName"} << "txtName";
        QTest::newRow("damage minimum") << all << QStringList{"txtDammin"} << "txtDammin";
        QTest::newRow("damage maximum and strength")
            << all << QStringList{"txtStrength", "txtDammax"} << "txtDammax";
        QTest::newRow("weight") << all << QStringList{"txtWeight"} << "txtWeight";
        // A blank colour is allowed, so the focus passes over txtColor and lands on txtHP.
        QTest::newRow("hit points after optional boxes")
            << all << QStringList{"txtColor", "txtHP"} << "txtHP";
    }

    void focusAfterRefusal() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, blank);
        QFETCH(QString, focus);

        FillWeaponWindow(options, blank);
        // Noted after the blanking and before the click, so the comparison at the end sees just
        // what the refusal changed.
        QStringList texts;
        for (const QString& box : AllBoxes) {
            texts << Box(box)->text();
        }
        QWidget* generate = Child<QPushButton>(Weaps(), "cmdGenerate");
        Click(Weaps(), "cmdGenerate");

        QCOMPARE(run_->messages.shown.size(), 1);
        QVERIFY(!IsOpen(Output()));
        // Gives the window's own focus child, which is known even when the window is not the
        // active one.
        QWidget* focused = Weaps()->focusWidget();
        // Leaving the focus on the button would be no help to the user. The null check also guards
        // the objectName call that follows.
        QVERIFY(focused && focused != generate);
        QCOMPARE(focused->objectName(), focus);
        // Nothing else changes: the options chosen stay chosen, the boxes keep their text.
        for (const QString& option : options) {
            QVERIFY(Option(option)->isChecked());
        }
        for (qsizetype i = 0; i < AllBoxes.size(); ++i) {
            QCOMPARE(Box(AllBoxes[i])->text(), texts[i]);
        }
    }

    void noFocusMoveWhenBuilt() {
        GoToWeapons();
        FillMossSword();
        QWidget* generate = Child<QPushButton>(Weaps(), "cmdGenerate");
        // Puts the focus in a known place, so that a build which moved it into a box would be
        // seen.
        generate->setFocus();
        Click(Weaps(), "cmdGenerate");
        QVERIFY(IsOpen(Output()));
        QCOMPARE(Weaps()->focusWidget(), generate);
    }

    void optionsReachTheStateOnlyWhenSelected() {
        GoToWeapons();
        Select("optSword");
        Select("optAxe");
        // Sword and axe share one type line, so strType alone could not tell that the second
        // choice replaced the first; WeaponClass can.
        QCOMPARE(run_->vars.WeaponClass, WeaponClassChoice::Axe);
        QCOMPARE(run_->vars.strType, "Type=t_weapon_sword");
        Select("optStaff");
        QCOMPARE(run_->vars.strSkill, "Skill=Fencing");
        Select("optOnehand");
        Select("optTwohand");
        QCOMPARE(run_->vars.strTwohands, "Twohands=Y");

        // A click on the option already selected leaves what was typed.
        Select("optCraftyes");
        // Typed after crafting was turned on, because the first change to optCraftyes empties
        // these boxes. Selecting it once more is no change and must not.
        Type("txtResource1", "12");
        Type("txtBS", "50");
        Select("optCraftyes");
        QCOMPARE(Box("txtResource1")->text(), "12");
        QCOMPARE(Box("txtBS")->text(), "50");
        QCOMPARE(run_->vars.Crafting, CraftingChoice::Yes);
    }

    // Takes the crafting boxes from undecided to Yes, No, reset and Yes again, then changes the
    // theme once while they are unlocked and once while they are locked.
    void craftingBoxesLockAndColour() {
        // Neither white nor the grey of a locked box, so the three cannot be mistaken for each
        // other.
        const QColor plain(255, 248, 220);
        SystemColours colours(plain);
        GoToWeapons();
        const QStringList crafting = {"txtResource1", "txtResource2", "txtBS"};
        for (const QString& box : crafting) {
            Type(box, "typed");
        }
        // A box outside the crafting group, to show that the choices below empty no more than the
        // three boxes.
        Type("txtName", "keep");

        Select("optCraftyes");
        for (const QString& box : crafting) {
            QVERIFY(Box(box)->text().isEmpty());
            QVERIFY(!Box(box)->isReadOnly());
            QCOMPARE(Box(box)->palette().color(QPalette::Base), plain);
            // Refills the boxes so that the switch to No has something to empty.
            Type(box, "again");
        }

        Select("Option1");
        QCOMPARE(run_->vars.Crafting, CraftingChoice::No);
        for (const QString& box : crafting) {
            QVERIFY(Box(box)->text().isEmpty());
            QVERIFY(Box(box)->isReadOnly());
            QCOMPARE(Box(box)->palette().color(QPalette::Base), QColor(64, 64, 64));
            // Checks the lock by typing as a user would, and not just by the read-only flag.
            Type(box, "refused");
            QVERIFY(Box(box)->text().isEmpty());
        }
        QCOMPARE(Box("txtName")->text(), "keep");

        // Reset empties the boxes but leaves the choice, the lock and the colour.
        PickGraphic(7);
        Click(Weaps(), "cmdReset");
        QCOMPARE(run_->messages.Messages(),
                 QList<Message>({{"Values Reset!", "Reset Generator", MessageIcon::Information,
                                  MessageButtons::Ok}}));
        for (const QString& box : AllBoxes) {
            QVERIFY(Box(box)->text().isEmpty());
        }
        QVERIFY(Option("Option1")->isChecked());
        QCOMPARE(Graphic()->currentIndex(), 7);
        for (const QString& box : crafting) {
            QVERIFY(Box(box)->isReadOnly());
            QCOMPARE(Box(box)->palette().color(QPalette::Base), QColor(64, 64, 64));
        }

        Select("optCraftyes");
        for (const QString& box : crafting) {
            QVERIFY(!Box(box)->isReadOnly());
            QCOMPARE(Box(box)->palette().color(QPalette::Base), plain);
        }

        // A change of theme shows in the unlocked boxes as in any other, and leaves the locked
        // ones dark grey.
        const QColor dark(30, 30, 36);
        colours.Change(dark);
        for (const QString& box : AllBoxes) {
            // A box that had been given a fixed colour when it was unlocked would still show 255,
            // 248, 220 here instead of following the theme.
            QCOMPARE(Box(box)->palette().color(QPalette::Base), dark);
        }
        Select("Option1");
        // Changes the theme while the boxes are locked, the case in which a new palette could wipe
        // out their grey.
        colours.Change(plain);
        for (const QString& box : crafting) {
            QCOMPARE(Box(box)->palette().color(QPalette::Base), QColor(64, 64, 64));
        }
        // Shows that the new theme did reach the window, so the grey above is not just a change
        // that failed to arrive.
        QCOMPARE(Box("txtName")->palette().color(QPalette::Base), plain);
    }

    // The choices live in run_->vars and not in the widgets, so a new window looks empty while the
    // earlier choices still count.
    void earlierChoicesOutliveTheWindow() {
        GoToWeapons();
        MakeMossSword();
        Output()->close();
        Click(Weaps(), "cmdBack");
        // Going back removes the window altogether, so the next GoToWeapons makes a new one
        // instead of showing the old.
        QVERIFY(IsOpen(Main()) && !Weaps());
        GoToWeapons();
        for (QRadioButton* option : Weaps()->findChildren<QRadioButton*>()) {
            QVERIFY(!option->isChecked());
        }
        for (const QString& box : AllBoxes) {
            QVERIFY(Box(box)->text().isEmpty());
            QVERIFY(!Box(box)->isReadOnly());
        }
        QCOMPARE(Graphic()->currentIndex(), -1);

        // No option and no graphic selected: the earlier choices and ID line are used.
        TypeMossSword();
        Click(Weaps(), "cmdGenerate");
        // Nothing is selected in the new window, yet the one message is the graphic warning. Its
        // title ends in "!", unlike the title of the option refusals.
        QCOMPARE(run_->messages.shown.size(), 1);
        QCOMPARE(run_->messages.shown[0].message.title, "Error with Input!");
        QCOMPARE(run_->vars.strOutput, golden::MossSword);
        QCOMPARE(OutputText()->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
    }

    // Laid out in twips, the window keeps its proportions to its fonts: it measures in inches
    // what its twips say, at the DPI its fonts are drawn at. At 125% it still fits a screen of
    // 1366 x 768 with a task bar and a title bar.
    void windowGrowsWithItsFonts_data() { FontSettingRows(); }
    // Compares sizes in twips with pixels at the window's own DPI, for each font setting in the
    // rows.
    void windowGrowsWithItsFonts() {
        if (!ChecksHere()) {
            return;
        }
        GoToWeapons();
        QWidget* weaps = Weaps();
        const double dpi = weaps->logicalDpiY();
        // There are 1440 twips to an inch. One pixel of slack allows for rounding: at 120 DPI,
        // 8130 twips are 677.5 pixels, so 677 and 678 both pass.
        const auto near = [dpi](int pixels, int twips) {
            return std::abs(pixels - twips * dpi / 1440) <= 1.0;
        };
        QVERIFY(near(weaps->width(), 8130));
        QVERIFY(near(weaps->height(), 6315));
        QWidget* generate = Child<QWidget>(weaps, "cmdGenerate");
        // Adds up the offsets of the parents, since the button's own position is relative to its
        // frame. In twips that is 2520 + 240 across and 5040 + 360 down.
        const QRect at(generate->mapTo(weaps, QPoint(0, 0)), generate->size());
        QVERIFY(near(at.x(), 2520 + 240) && near(at.y(), 5040 + 360));
        QVERIFY(near(at.width(), 1215) && near(at.height(), 495));
        // Font DPI times device pixel ratio is the real DPI. 120 is 125% of 96, whether it comes
        // as 120 x 1 or as 96 x 1.25.
        if (qRound(dpi * weaps->devicePixelRatioF()) == 120) {
            const QSizeF onScreen = QSizeF(weaps->size()) * weaps->devicePixelRatioF();
            // Counted in device pixels, with 88 for the two bars. 6315 twips at 120 DPI are about
            // 526, so roughly 614 of the 768 are used.
            QVERIFY(onScreen.width() <= 1366 && onScreen.height() + 48 + 40 <= 768);
        }
    }

    // Nothing the user must read is cut off or covered, at any font DPI and scaling.
    void everyTextFitsItsControl_data() { FontSettingRows(); }
    void everyTextFitsItsControl() {
        if (!ChecksHere()) {
            return;
        }
        GoToWeapons();
        // Fills the window first, so that it is checked with text in its boxes and not just empty.
        MakeMossSword();
        // Comparing the joined list with an empty string makes a failure print the texts that
        // cannot be read.
        QCOMPARE(UnreadableTexts(Weaps()).join(u", "), QString());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated .moc has to be included after it;
// without that the test would not link.
TOLVANE_WINDOW_TEST_MAIN(frmWeapsTest)

#include "frmWeapsTest.moc"
