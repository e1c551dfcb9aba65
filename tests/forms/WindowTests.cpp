/*
 * Drives the script generator's windows with simulated clicks, keys, menus, pastes and drags, and
 * checks what the user would see and what state results. For each test or table row, init builds a
 * run on a fake platform and opens the start window; cleanup takes the run down and clears the
 * clipboard. Tests reach windows through small accessors that ask the session afresh, because
 * windows are made and destroyed as the user moves about. Message boxes are recorded by a fake, so
 * an answer must be queued before the click that asks; two tests near the end use real boxes
 * instead. main settles the screen scale and platform before Qt starts.
 */
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <limits>

#include "Catalogue.h"
#include "FakePlatform.h"
#include "Fakes.h"
#include "Golden.h"
#include "Keyboard.h"

using namespace tolvane;
using namespace tolvane::testing;

namespace {

// Part of three window titles and of the version label in the About window, so one change here
// moves the expectation in all four places.
const QString Credit = QStringLiteral("By the Tolvane Scripting Circle");

// The object names of the eleven text boxes in the weapon window. Tests that walk this list look
// the names up through Box, so a name that no longer matches a line edit stops the whole program
// and not just one test.
const QStringList AllBoxes = {"txtItemdef",   "txtName",      "txtColor",  "txtDammin",
                              "txtDammax",    "txtStrength",  "txtWeight", "txtHP",
                              "txtResource1", "txtResource2", "txtBS"};

// Looks through all levels below the window for a child with both the type and the name, so a
// widget of the right name but another type counts as missing. It returns a value, which rules out
// QVERIFY, since that macro leaves a function with a plain return; qFatal ends the program instead
// and names what was not found. The start and weapon windows both have a Frame1 and a Label1, so
// the window passed in decides which one is meant.
template <typename T> T* Child(QWidget* window, const QString& name) {
    if (!window) {
        qFatal("no window to look in for %s", qPrintable(name));
    }
    T* child = window->findChild<T*>(name);
    if (!child) {
        qFatal("%s has no %s", qPrintable(window->objectName()), qPrintable(name));
    }
    return child;
}

// A null pointer means the window does not exist and counts as not open. Qt calls a minimised
// window visible, so that one still counts as open; the tables for minimised windows rely on this
// and test isMinimized separately.
bool IsOpen(QWidget* window) {
    return window && window->isVisible();
}

// The system's colours for one test, as a theme change sets them; the old ones come back after.
// The offscreen Base colour is white, so a box painted white would pass for a plain one.
class SystemColours {
public:
    // saved_ must hold the old palette before Change runs, because Change starts from it. The
    // destructor puts that palette back, and copying is forbidden because a second object would
    // restore it a second time, perhaps in the middle of a test.
    explicit SystemColours(const QColor& base) : saved_(QApplication::palette()) { Change(base); }
    ~SystemColours() { QApplication::setPalette(saved_); }
    SystemColours(const SystemColours&) = delete;
    SystemColours& operator=(const SystemColours&) = delete;

    // Starts from the saved palette and not from the current one, so a second call replaces the
    // first colour and adds nothing to it. Base is the one role set here; the others stay as they
    // were before the test.
    void Change(const QColor& base) {
        QPalette palette = saved_;
        palette.setColor(QPalette::Base, base);
        QApplication::setPalette(palette);
        Settle(); // the windows hear of it through the event loop
    }

private:
    // The application's palette from before the first change, used both as the starting point of
    // later changes and for the way back.
    QPalette saved_;
};

} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each one, and takes
// a slot whose name ends in _data as the table for the test of the same name. Helpers therefore
// belong in the plain private section above the slots, where they are not taken for tests. A new
// table test needs both slots, with column names that match its QFETCH lines.
class WindowTests : public QObject {
    Q_OBJECT

private:
    // Handed to the run when that is built. aboutSystemInfo changes its keys afterwards and
    // expects the run to see them, so this must be the object the run works with and must outlive
    // it. Members are destroyed in reverse order, which is why it stands before run_.
    FakePlatform platform_;
    // Empty outside a test: init fills it and cleanup resets it. The accessors below go through it
    // without a check, so they can be used only between those two.
    std::unique_ptr<Run> run_;

    Session& session() { return run_->session; }
    // This and the next three ask the session at every call. After a window has closed, the tests
    // expect a null pointer here, as with Weaps() after Back Home, so a pointer kept in a local
    // variable must not be used past a step that may close its window.
    QWidget* Main() { return session().mainWindow(); }
    QWidget* Weaps() { return session().weapsWindow(); }
    QWidget* Output() { return session().outputWindow(); }
    QWidget* About() { return session().aboutWindow(); }
    QLineEdit* Box(const QString& name) { return Child<QLineEdit>(Weaps(), name); }
    QRadioButton* Option(const QString& name) { return Child<QRadioButton>(Weaps(), name); }
    QComboBox* Graphic() { return Child<QComboBox>(Weaps(), "cmbWeapID"); }
    QPlainTextEdit* OutputText() { return Child<QPlainTextEdit>(Output(), "txtOutput"); }

    // Other buttons are pressed in the middle: Generate! is 81 by 33, so its point is (40, 16).
    // Settle follows so that windows opened or closed by the click are in place when the caller
    // looks.
    void Click(QAbstractButton* button) {
        // Radio buttons lie over each other; their indicator is theirs alone.
        const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(6, button->height() / 2)
                                                              : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }
    void Click(QWidget* window, const QString& button) {
        Click(Child<QAbstractButton>(window, button));
    }
    void Select(const QString& option) { Click(Option(option)); }
    // Sends single key presses, as a user would, so a read-only box refuses them, which the
    // crafting test relies on. The keys go in at the cursor and replace nothing: a caller that
    // wants a new value clears the box first, or 99 typed after 120 would read 12099.
    void Type(const QString& box, const QString& text) { QTest::keyClicks(Box(box), text); }
    // Works from the keyboard. Home goes to row 0 whatever was chosen before, then Down is pressed
    // once per row, so row 2 is Home and two Downs. Row numbers start at 0; to leave the list with
    // no choice, a test must not call this at all.
    void PickGraphic(int row) {
        QComboBox* list = Graphic();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < row; ++i) {
            QTest::keyClick(list, Qt::Key_Down);
        }
    }
    // Needs the start window open. The start window closes as the weapon window opens, so anything
    // to be checked on the start window has to be checked before this call.
    void GoToWeapons() {
        Click(Main(), "cmdWeaps");
        QVERIFY(IsOpen(Weaps()));
    }
    // Fills the eight boxes outside the crafting group and leaves the three crafting boxes empty,
    // which is enough for a script when crafting is off. It types into whatever is there, so on a
    // filled form it would give a name such as Moss SwordMoss Sword.
    void TypeMossSword() {
        Type("txtItemdef", "I_New_Sword");
        Type("txtName", "Moss Sword");
        Type("txtColor", "025");
        Type("txtDammin", "5");
        Type("txtDammax", "10");
        Type("txtStrength", "40");
        Type("txtWeight", "6");
        Type("txtHP", "120");
    }
    // Expects a fresh weapon window. Option1 is the No of the Craftable? frame, and row 2 is the
    // graphic that golden::MossSword was written for, so a change to a value here or in
    // TypeMossSword has to go together with that text. Tests that want a second script change
    // single boxes and press Generate! again, and do not call this twice on one form.
    void MakeMossSword() {
        Select("optSword");
        Select("optOnehand");
        Select("Option1");
        TypeMossSword();
        PickGraphic(2);
        Click(Weaps(), "cmdGenerate");
    }
    // Finds the item by object name and triggers it without opening the menu. It returns straight
    // after that, so the menu is not touched again once Exit has closed the window it belongs to.
    // Getting past the loop means the name was not there.
    void TriggerMenu(const QString& menu, const QString& item) {
        QMenu* m = Child<QMenu>(Main(), menu);
        for (QAction* action : m->actions()) {
            if (action->objectName() == item) {
                action->trigger();
                Settle();
                return;
            }
        }
        QFAIL(qPrintable("no menu item " + item));
    }
    // Right-clicks the box and picks an item of its menu, which must be offered.
    void BoxMenu(QLineEdit* box, const QString& item) {
        const QPoint at = box->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &event);
        // QLineEdit opens its own menu without waiting for it to close, so sendEvent has already
        // returned and the menu can be found as a child of the box under the name Qt gives it.
        auto* menu = box->findChild<QMenu*>("qt_edit_menu");
        QVERIFY(menu);
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            // Menu texts carry a mnemonic mark and, after a tab, the shortcut. A text such as
            // &Paste, tab, Ctrl+V becomes Paste and so matches the plain name the caller gives.
            if (a->text().remove('&').section('\t', 0, 0) == item) {
                chosen = a;
            }
        }
        QVERIFY2(chosen && chosen->isEnabled(), qPrintable(item));
        chosen->trigger();
        // Triggering an action from code does not close the popup as a real click would, so it is
        // closed by hand and is not left over the box for the steps that follow.
        menu->close();
        Settle();
    }
    // Pastes or drops text at the end of the box.
    void PasteAtEnd(QLineEdit* box, const QString& how, const QString& text) {
        // Four pixels in from the right edge, past the end of the short texts used here, so a
        // middle click or a drop there lands behind the last character. The keyboard and the menu
        // paste at the cursor instead, which typing has already left at the end.
        const QPoint end(box->width() - 4, box->height() / 2);
        if (how == "keys") {
            QGuiApplication::clipboard()->setText(text);
            QTest::keySequence(box, QKeySequence::Paste);
        } else if (how == "menu") {
            QGuiApplication::clipboard()->setText(text);
            BoxMenu(box, "Paste");
        } else if (how == "middle") {
            // The middle button pastes the selection and not the ordinary clipboard, so the text
            // must be set in that mode. Platforms without one are skipped by the calling test.
            QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
            QTest::mouseClick(box, Qt::MiddleButton, Qt::NoModifier, end);
        } else {
            // Both events below hold just a pointer to this data, so it has to live until the drop
            // has been delivered.
            QMimeData data;
            data.setText(text);
            // Qt gives a drop to the widget that took the drag on entering.
            QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
            QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &drop);
            QVERIFY(drop.isAccepted());
        }
    }
    // The steps of the navigation tables: go, back, exit, about, generate, and closeMain,
    // closeWeaps, closeAbout or closeOutput with the window's close box.
    void Step(const QString& step) {
        if (step == "go") {
            Click(Main(), "cmdWeaps");
        } else if (step == "back") {
            Click(Weaps(), "cmdBack");
        } else if (step == "exit") {
            TriggerMenu("mnuFile", "mnuExit");
        } else if (step == "about") {
            TriggerMenu("mnuHelp", "mnuAbout");
        } else if (step == "generate") {
            MakeMossSword();
        } else if (step.startsWith("close")) {
            // A name not listed here falls through to the output window, so closeOutput needs no
            // test of its own. The pointer is checked next, and a step that closes a window that
            // is not there fails with the step's name.
            QWidget* window = step == "closeMain"    ? Main()
                              : step == "closeWeaps" ? Weaps()
                              : step == "closeAbout" ? About()
                                                     : Output();
            QVERIFY2(window, qPrintable(step));
            window->close();
            Settle();
        } else {
            QFAIL(qPrintable("no step " + step));
        }
    }
    // Gives the object names in alphabetical order, so the expected lists in the tables must be
    // written that way: frmAbout, frmMain, frmOutput, frmWeaps. Windows that do not exist are left
    // out and minimised ones are kept, as IsOpen decides.
    QStringList OpenWindows() {
        QStringList open;
        for (QWidget* w : {Main(), Weaps(), Output(), About()}) {
            if (IsOpen(w)) {
                open << w->objectName();
            }
        }
        open.sort();
        return open;
    }

private slots:
    // Runs before each row of a table as well as before each plain test, so no row inherits
    // choices, messages or windows from the one before. The platform is put back to its starting
    // state before the run is built on it.
    void init() {
        platform_ = FakePlatform{};
        run_ = std::make_unique<Run>(platform_);
        session().OpenMain();
        Settle();
    }

    // The count of unanswered boxes lives in the run, so it has to be read before the run goes: a
    // test that brings up a box it queued no answer for fails here. The clipboard belongs to the
    // whole program, and text left in it could make a later copy test pass without copying.
    void cleanup() {
        QCOMPARE(run_->messages.unanswered, 0);
        run_.reset();
        Settle();
        QGuiApplication::clipboard()->clear();
    }

    void startWindowLayout() {
        QWidget* main = Main();
        QCOMPARE(main->windowTitle(), "Tolvane Script Generator - " + Credit);
        QVERIFY(!main->windowIcon().isNull());
        QWidget* client = Child<QWidget>(main, "centralwidget");
        QCOMPARE(client->size(), QSize(541, 283));
        // Equal smallest and largest sizes mean the window cannot be resized. The other fixed
        // windows are checked the same way.
        QCOMPARE(main->minimumSize(), main->maximumSize());

        auto* menuBar = Child<QMenuBar>(main, "menubar");
        // Flattens the menu bar into one list, with items indented by two spaces under their menu,
        // so one comparison covers the names, their order and which menu each item is in.
        QStringList menus;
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
        // The size check above would also pass for a picture of ratio 1. At a ratio of 2 the
        // banner must hold 1088 by 256 pixels to fill its 544 by 128 place, and this line is what
        // demands it.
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
        // With Go! at x 328, the label may end at 327 at the latest, however wide its text turns
        // out in the font.
        QVERIFY(go->x() > label1->geometry().right());
    }

    void weaponWindowLayout() {
        GoToWeapons();
        QWidget* w = Weaps();
        QCOMPARE(w->windowTitle(), "Tolvane Script Generator - Weapons - " + Credit);
        QVERIFY(!w->windowIcon().isNull());
        QCOMPARE(w->size(), QSize(542, 421));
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
        QCOMPARE(Option("optTwohand")->parentWidget()->objectName(), "Frame1");
        QCOMPARE(Option("Option1")->parentWidget()->objectName(), "Frame2");
        QCOMPARE(Option("Option1")->text(), "No");
        QCOMPARE(Child<QGroupBox>(w, "Frame3")->geometry(), QRect(168, 336, 313, 73));
        QCOMPARE(Child<QPushButton>(w, "cmdGenerate")->geometry(), QRect(16, 24, 81, 33));
        QCOMPARE(Child<QPushButton>(w, "cmdReset")->text(), "Reset Fields");
        QCOMPARE(Child<QPushButton>(w, "cmdBack")->text(), "Back Home");
        QCOMPARE(Box("txtDammax")->geometry(), QRect(248, 96, 57, 19));
        QCOMPARE(Box("txtBS")->geometry(), QRect(184, 216, 121, 19));

        // Fresh window: nothing selected, every box empty, editable and plain.
        for (QRadioButton* option : w->findChildren<QRadioButton*>()) {
            QVERIFY2(!option->isChecked(), qPrintable(option->objectName()));
        }
        const QColor plain = QGuiApplication::palette().color(QPalette::Base);
        for (const QString& name : AllBoxes) {
            QLineEdit* box = Box(name);
            QVERIFY(box->text().isEmpty() && !box->isReadOnly());
            QCOMPARE(box->palette().color(QPalette::Base), plain);
            // QLineEdit stops at 32767 characters by default. The megabyte paste in
            // boxesKeepOneLine is 1048576 characters long and would be cut without this higher
            // limit.
            QCOMPARE(box->maxLength(), std::numeric_limits<int>::max());
        }
        QCOMPARE(Graphic()->currentIndex(), -1);
        QCOMPARE(Graphic()->count(), 24);
        QVERIFY(!Graphic()->isEditable());
        // The rows must stand in the order of GraphicTable, since PickGraphic and the tables below
        // name a graphic by its row number.
        for (int row = 0; row < 24; ++row) {
            QCOMPARE(Graphic()->itemText(row), GraphicTable[row].text.toString());
        }
    }

    // Nine labels serve eleven boxes: Damage and Resources each stand before two boxes and have
    // the first as their buddy. The second table therefore asks for the accessible name of all
    // eleven, so that a screen reader can tell the minimum from the maximum.
    void labelsNameTheirBoxes() {
        GoToWeapons();
        const QList<std::tuple<QString, QString, QString>> rows = {
            {"Label1", "Defname (ex. i_new_sword)", "txtItemdef"},
            {"Label8", "Weapon Name (Moss Sword)", "txtName"},
            {"Label9", "Color Code (ex. 025)", "txtColor"},
            {"Label2", "Damage (Min | Max)", "txtDammin"},
            {"Label3", "Required Strength", "txtStrength"},
            {"Label4", "Weight", "txtWeight"},
            {"Label5", "Weapons HP @ Create", "txtHP"},
            {"Label6", "Resources (Amount | Itemdef)", "txtResource1"},
            {"Label7", "Amount of Blacksmithing Needed", "txtBS"}};
        for (const auto& [label, text, box] : rows) {
            auto* l = Child<QLabel>(Weaps()->findChild<QWidget*>("fraMain"), label);
            QCOMPARE(l->text(), text);
            QCOMPARE(l->buddy(), Box(box));
            // QRect::right() is the last pixel inside, hence the one added: the labels all end at
            // the same edge, x 177. Together with the right alignment this puts the ends of their
            // texts in one column beside the boxes.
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
            QVERIFY(face);
            QCOMPARE(face->text(QAccessible::Name), name);
        }
    }

    // The focus chain is a ring through the widgets of the window, including frames and labels.
    // The walk starts at the first expected name, notes the names it is looking for and stops when
    // it comes round, so both the order and the completeness of the list are checked.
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
        // The body must run before the test, because the walk starts on the very widget that ends
        // it.
        do {
            if (expected.contains(at->objectName())) {
                chain << at->objectName();
            }
            at = at->nextInFocusChain();
        } while (at != first);
        QCOMPARE(chain, expected);
    }

    void boxesKeepOneLine() {
        GoToWeapons();
        QLineEdit* box = Box("txtName");
        Type("txtName", "Moss");
        // Moss with the cursor behind it takes in just the e before the first break and becomes
        // Mosse. The rest is dropped, not joined on with spaces, because the script gives the name
        // a single line.
        box->insert("e\nSecond line\r\nthird");
        QCOMPARE(box->text(), "Mosse");

        // A paste in the middle keeps what stood after the cursor.
        box->setText("AB");
        box->setCursorPosition(1);
        // U+2029 is a paragraph separator and counts as a line break like the others. With the
        // cursor between A and B, the text before it, x y, goes in there and the z is lost, which
        // gives Ax yB.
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
        // The boxes a script cannot do without, apart from the name, which holds the megabyte. The
        // colour is missing from the list because it may be blank, as the message table below
        // shows.
        for (const char* name :
             {"txtItemdef", "txtDammin", "txtDammax", "txtStrength", "txtWeight", "txtHP"}) {
            Type(name, "1");
        }
        PickGraphic(1);
        Click(Weaps(), "cmdGenerate");
        // The breaks on both sides tie the match to one whole line, so a shortened name or one
        // with something added would not be found. The script ends its lines with CR LF, while the
        // text box gives them back as plain LF, hence the two spellings.
        QVERIFY(run_->vars.strOutput.contains("\r\nName=" + megabyte + "\r\n"));
        QVERIFY(IsOpen(Output()));
        QVERIFY(OutputText()->toPlainText().contains("\nName=" + megabyte + "\n"));
    }

    // A paste that keeps only its first line is one undo step like any other, and leaves the
    // steps before it.
    void pasteIsOneUndoStep_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("keyboard") << "keys";
        QTest::newRow("context menu") << "menu";
        QTest::newRow("middle button") << "middle";
        QTest::newRow("drop") << "drop";
    }

    // The clipboard text has breaks after the a, so one letter goes in, whichever way it is
    // pasted. The steps are then walked back and forth with known texts in between; an extra or
    // missing undo step shows up as the wrong text at the next check.
    void pasteIsOneUndoStep() {
        QFETCH(QString, how);
        if (how == "middle" && !QGuiApplication::clipboard()->supportsSelection()) {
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
        // The text is now helloa!, and three undos must give helloa, hello and then nothing. One
        // goes through the context menu, so the key and the menu are seen to share one history.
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
        // After this paste the box still reads hello, and the ! typed next can be undone by
        // itself. Typing before and after a paste that put nothing in therefore stays two steps.
        PasteAtEnd(box, how, "\nlater");
        QCOMPARE(box->text(), "hello");
        QTest::keyClicks(box, "!");
        undo();
        QCOMPARE(box->text(), "hello");

        if (how == "keys" || how == "menu") {
            // Over a selection, which the one step brings back.
            box->clear();
            QTest::keyClicks(box, "hello");
            // Selects ell in hello, so the pasted a gives hao, and one undo must bring back both
            // the text and the selection. The middle button and a drop are left out because they
            // put the text where the mouse points and not over the selection.
            box->setSelection(1, 3);
            QGuiApplication::clipboard()->setText(pasted);
            if (how == "keys") {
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

    // Follows one script from the form to the clipboard. The same text is compared in three
    // places: the state, the output box, where the breaks read as LF, and the clipboard, where
    // they must be CR LF again.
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
        // A window's type is a number within the flags and not a single bit, so it has to be
        // masked out and compared whole.
        QCOMPARE(out->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(
            !(out->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(out->windowHandle()->transientParent()); // no task bar button
        QCOMPARE(Child<QPushButton>(out, "OKButton")->geometry(), QRect(176, 224, 81, 25));

        QPlainTextEdit* text = OutputText();
        QCOMPARE(text->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
        // The script has no break after its last line, so the box holds one block more than there
        // are breaks: two breaks make three lines.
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
        // Moving the cursor drops the selection left by the keyboard part, and the clipboard has
        // just been cleared, so what is found there at the end can come only from the menu.
        text->moveCursor(QTextCursor::Start);
        std::unique_ptr<QMenu> menu(text->createStandardContextMenu());
        QStringList offered;
        for (QAction* a : menu->actions()) {
            if (a->isEnabled() && !a->isSeparator()) {
                offered << a->text().remove('&').section('\t', 0, 0);
            }
        }
        QVERIFY(!offered.contains("Paste") && !offered.contains("Cut"));
        // A new menu is made for each action, because Qt decides whether Copy is enabled when it
        // builds the menu. Copy in a menu made before Select All would be disabled, and triggering
        // it would do nothing. For the same reason Select All has to come first.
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

    // What the user copies or drags out of part of the script is that part of the script,
    // CR LF and all. Lines and columns count in the script's own lines.
    void copyPartOfTheScript_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("fromLine");
        QTest::addColumn<int>("fromColumn");
        QTest::addColumn<int>("toLine");
        QTest::addColumn<int>("toColumn");
        // Lines count from 0, so the number of breaks is also the number of the last line. That
        // line is [EOF], five characters long, which is where the column 5 in the rows below comes
        // from.
        const int last = int(golden::MossSword.count("\r\n"));
        QTest::newRow("one line with its break") << "keys" << 1 << 0 << 2 << 0;
        QTest::newRow("within a line") << "keys" << 7 << 3 << 7 << 7;
        QTest::newRow("across lines") << "keys" << 6 << 9 << 9 << 5;
        QTest::newRow("a break alone") << "keys" << 14 << 9 << 15 << 0;
        QTest::newRow("an empty line") << "keys" << 14 << 9 << 16 << 0;
        QTest::newRow("the last line, which has no break") << "keys" << last << 0 << last << 5;
        QTest::newRow("from a break to the end") << "keys" << last - 1 << 0 << last << 5;
        QTest::newRow("context menu") << "menu" << 3 << 4 << 12 << 3;
        QTest::newRow("drag") << "drag" << 16 << 0 << 20 << 2;
    }

    void copyPartOfTheScript() {
        QFETCH(QString, how);
        QFETCH(int, fromLine);
        QFETCH(int, fromColumn);
        QFETCH(int, toLine);
        QFETCH(int, toColumn);
        const QStringList lines = golden::MossSword.split("\r\n");
        const auto offset = [&lines](int line, int column) {
            qsizetype at = column;
            for (int i = 0; i < line; ++i) {
                at += lines[i].size() + 2;
            }
            return at;
        };
        const QString expected = golden::MossSword.mid(
            offset(fromLine, fromColumn), offset(toLine, toColumn) - offset(fromLine, fromColumn));
        // An empty expectation would match a copy that took nothing, so a row that no longer
        // selects anything has to fail here.
        QVERIFY(!expected.isEmpty());

        GoToWeapons();
        MakeMossSword();
        QPlainTextEdit* text = OutputText();
        text->setFocus();
        QTextCursor cursor(text->document());
        // The same place in the box's document, where a break takes one position and not two.
        // Script offsets used here would be one further off with each line, so the two functions
        // must stay apart.
        const auto at = [text](int line, int column) {
            return text->document()->findBlockByNumber(line).position() + column;
        };
        cursor.setPosition(at(fromLine, fromColumn));
        cursor.setPosition(at(toLine, toColumn), QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
        // The drag below presses at the place of the selection inside the viewport, so the
        // selected lines have to be scrolled into view first.
        text->ensureCursorVisible();

        QString copied;
        if (how == "keys") {
            QTest::keySequence(text, QKeySequence::Copy);
            copied = QGuiApplication::clipboard()->text();
        } else if (how == "menu") {
            std::unique_ptr<QMenu> menu(text->createStandardContextMenu());
            for (QAction* a : menu->actions()) {
                if (a->text().remove('&').section('\t', 0, 0) == "Copy") {
                    a->trigger();
                }
            }
            copied = QGuiApplication::clipboard()->text();
        } else {
            // Press on the selection and move away. The offscreen platform ends the drag at
            // once and leaves its object for the test to read; others wait for the mouse.
            if (QGuiApplication::platformName() != "offscreen") {
                QSKIP("a drag on a real window system waits for the mouse");
            }
            QTextCursor inside(text->document());
            // One character into the selection: a press there can begin a drag, while a press
            // outside would drop the selection. Moving 60 pixels down then goes well past the
            // distance at which Qt takes a press for a drag.
            inside.setPosition(at(fromLine, fromColumn) + 1);
            const QPoint press = text->cursorRect(inside).center();
            const QPoint away = press + QPoint(0, 60);
            QTest::mousePress(text->viewport(), Qt::LeftButton, Qt::NoModifier, press);
            // QTest would move the mouse through the window, which knows nothing of the press.
            QMouseEvent move(QEvent::MouseMove, away, text->viewport()->mapToGlobal(away),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(text->viewport(), &move);
            // The text box gives the viewport as parent of the drag, so it is found there while it
            // still exists. It has to be read before the button is released and events run again.
            const QDrag* drag = text->viewport()->findChild<QDrag*>();
            QVERIFY2(drag, "no drag started");
            copied = drag->mimeData()->text();
            QTest::mouseRelease(text->viewport(), Qt::LeftButton, Qt::NoModifier, away);
        }
        QCOMPARE(copied, expected);
    }

    // Characters the box shows in its own way are copied as the script has them.
    void copyKeepsEveryCharacter() {
        GoToWeapons();
        Select("optSword");
        Select("optOnehand");
        Select("Option1");
        TypeMossSword();
        // Characters Qt's text document treats in its own way: plain text taken from it turns a
        // no-break space into an ordinary one, and U+FDD0 and U+FDD1 are its marks for frames. A
        // copy made from the box's plain text would lose them. The space at the end is there to
        // catch trimming.
        const QString odd = QString::fromUtf16(u"Moss\u00A0Sword\t\uFDD0\uFDD1\uFFFC\U0001F5E1 ");
        Box("txtName")->clear();
        // Inserted and not typed, since not every one of these characters is something a key press
        // gives.
        Box("txtName")->insert(odd);
        PickGraphic(2);
        Click(Weaps(), "cmdGenerate");
        QVERIFY(run_->vars.strOutput.contains("\r\nName=" + odd + "\r\n"));
        QPlainTextEdit* text = OutputText();
        text->setFocus();
        QTest::keySequence(text, QKeySequence::SelectAll);
        QTest::keySequence(text, QKeySequence::Copy);
        // Compared with the state and not with the golden text, because the name differs from the
        // Moss Sword's.
        QCOMPARE(QGuiApplication::clipboard()->text(), run_->vars.strOutput);
        // The last line alone, past the breaks the box made of the odd characters.
        QTest::keySequence(text, QKeySequence::MoveToEndOfDocument);
        QTest::keySequence(text, QKeySequence::SelectStartOfLine);
        QTest::keySequence(text, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), "[EOF]");
    }

    void generateMessages_data() {
        // The columns say which options to choose, which boxes to empty, which graphic row to pick
        // (-1 leaves the list alone), the expected boxes as prompt and title, and whether a script
        // comes out.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("blank");
        QTest::addColumn<int>("graphic");
        QTest::addColumn<QStringList>("messages"); // prompt | title, in the order shown
        QTest::addColumn<bool>("built");

        const QStringList all = {"optSword", "optOnehand", "Option1"};
        const QString warning = "You did not select a graphic! The script will not work "
                                "properly!|Error with Input!";
        // The checks run in a fixed order: type, hands, crafting, blank boxes, graphic. The first
        // that fails is the only one reported, so with everything missing just the weapon type is
        // asked for.
        QTest::newRow("nothing chosen or typed")
            << QStringList() << AllBoxes << -1
            << QStringList{"You must choose a Weapon Type!|Error with Input"} << false;
        QTest::newRow("no hands") << QStringList{"optMace"} << QStringList() << 2
                                  << QStringList{"You must choose One or Two handed!|Error with "
                                                 "Input"}
                                  << false;
        QTest::newRow("no crafting")
            << QStringList{"optBow", "optTwohand"} << AllBoxes << 2
            << QStringList{"You must turn crafting On or Off!|Error with Input"} << false;
        QTest::newRow("blank hit points")
            << all << QStringList{"txtHP"} << 2
            << QStringList{"You left a field blank!|Field Left Blank!"} << false;
        // No graphic is chosen either, yet one message is expected: the blank box stops the script
        // before the graphic is looked at. Two blank boxes still give a single message.
        QTest::newRow("blank name and weight")
            << all << QStringList{"txtName", "txtWeight"} << -1
            << QStringList{"You left a field blank!|Field Left Blank!"} << false;
        QTest::newRow("blank colour is fine")
            << all << QStringList{"txtColor"} << 2 << QStringList() << true;
        // Row 10 of the list is a heading and counts as no graphic. Unlike the refusals above,
        // this warning does not stop the script, so built is true.
        QTest::newRow("heading row") << all << QStringList() << 10 << QStringList{warning} << true;
        QTest::newRow("no graphic") << all << QStringList() << -1 << QStringList{warning} << true;
    }

    void generateMessages() {
        QFETCH(QStringList, options);
        QFETCH(QStringList, blank);
        QFETCH(int, graphic);
        QFETCH(QStringList, messages);
        QFETCH(bool, built);

        GoToWeapons();
        for (const QString& option : options) {
            Select(option);
        }
        // Everything is filled in first and the blank boxes are emptied afterwards, so each row
        // differs from a complete form just by what it names.
        TypeMossSword();
        for (const QString& box : blank) {
            Box(box)->clear();
        }
        if (graphic >= 0) {
            PickGraphic(graphic);
        }
        Click(Weaps(), "cmdGenerate");

        QStringList shown;
        for (const auto& s : run_->messages.shown) {
            shown << s.message.prompt + "|" + s.message.title;
            QCOMPARE(s.message.icon, MessageIcon::Information);
            QCOMPARE(s.message.buttons, MessageButtons::Ok);
            QCOMPARE(s.window, Weaps()->windowTitle());
        }
        QCOMPARE(shown, messages);
        QCOMPARE(IsOpen(Output()), built);
        QVERIFY(IsOpen(Weaps()));
        // Each row has its own run, so the script in the state starts out empty and stays so if
        // the form was refused.
        QCOMPARE(run_->vars.strOutput.isEmpty(), !built);
        // Generate! leaves the form as it was, whether or not it made a script.
        QCOMPARE(Box("txtItemdef")->text(), blank.contains("txtItemdef") ? "" : "I_New_Sword");
    }

    // Choosing one radio button unchecks another, and Qt signals both changes. Just the newly
    // checked one may write to the state: after Sword and then Axe the class must be Axe, and
    // after one hand and then two it must be Twohands=Y, not what the unchecked button stands for.
    void optionsReachTheStateOnlyWhenSelected() {
        GoToWeapons();
        Select("optSword");
        Select("optAxe");
        QCOMPARE(run_->vars.WeaponClass, WeaponClassChoice::Axe);
        QCOMPARE(run_->vars.strType, "Type=t_weapon_sword");
        Select("optStaff");
        QCOMPARE(run_->vars.strSkill, "Skill=Fencing");
        Select("optOnehand");
        Select("optTwohand");
        QCOMPARE(run_->vars.strTwohands, "Twohands=Y");

        // A click on the option already selected leaves what was typed.
        Select("optCraftyes");
        Type("txtResource1", "12");
        Type("txtBS", "50");
        // Choosing Yes for the first time empties the crafting boxes, so this second click on it
        // shows that the emptying hangs on a change of choice and not on the click.
        Select("optCraftyes");
        QCOMPARE(Box("txtResource1")->text(), "12");
        QCOMPARE(Box("txtBS")->text(), "50");
        QCOMPARE(run_->vars.Crafting, CraftingChoice::Yes);
    }

    void craftingBoxesLockAndColour() {
        const QColor plain(255, 248, 220);
        // Has to come before the weapon window opens, so that the boxes are first painted in this
        // colour. It restores the palette when the test ends, also when a check has failed.
        SystemColours colours(plain);
        GoToWeapons();
        const QStringList crafting = {"txtResource1", "txtResource2", "txtBS"};
        // On a fresh window the crafting boxes take text before a choice is made. It is put in so
        // that the choice of Yes has something to empty.
        for (const QString& box : crafting) {
            Type(box, "typed");
        }
        Type("txtName", "keep");

        Select("optCraftyes");
        for (const QString& box : crafting) {
            QVERIFY(Box(box)->text().isEmpty());
            QVERIFY(!Box(box)->isReadOnly());
            QCOMPARE(Box(box)->palette().color(QPalette::Base), plain);
            Type(box, "again");
        }

        Select("Option1");
        QCOMPARE(run_->vars.Crafting, CraftingChoice::No);
        for (const QString& box : crafting) {
            QVERIFY(Box(box)->text().isEmpty());
            QVERIFY(Box(box)->isReadOnly());
            QCOMPARE(Box(box)->palette().color(QPalette::Base), QColor(64, 64, 64));
            // The box is tried with real keys as well as asked for isReadOnly, so the lock is seen
            // to hold for the user.
            Type(box, "refused");
            QVERIFY(Box(box)->text().isEmpty());
        }
        QCOMPARE(Box("txtName")->text(), "keep");

        // Reset empties the boxes but leaves the choice, the lock and the colour.
        PickGraphic(7);
        // Reset clears the text of all eleven boxes but not the graphic, which stays on row 7, nor
        // the choice of No. The crafting boxes therefore have to stay locked and grey, or they
        // would no longer agree with the option beside them.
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
        // Crafting is on here, so all eleven boxes must follow the theme. A box unlocked by giving
        // it a copy of the old colour would stay cream and fail.
        colours.Change(dark);
        for (const QString& box : AllBoxes) {
            QCOMPARE(Box(box)->palette().color(QPalette::Base), dark);
        }
        // The other half: the boxes are locked first and the theme changes afterwards, so the
        // change must not wash out the grey, while the name box goes back to the plain colour.
        Select("Option1");
        colours.Change(plain);
        for (const QString& box : crafting) {
            QCOMPARE(Box(box)->palette().color(QPalette::Base), QColor(64, 64, 64));
        }
        QCOMPARE(Box("txtName")->palette().color(QPalette::Base), plain);
    }

    void outputYesReturnsToTheWeaponWindowAsItWas() {
        GoToWeapons();
        MakeMossSword();
        // Queued before the click, because the question is asked and answered while the click is
        // being handled.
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
        // The first output window was closed by OK, so this one is new and shows the new script. A
        // window that is still open would keep its old text, as outputWindowExistsOnce shows.
        QVERIFY(OutputText()->toPlainText().contains("\nHitpoints=99\n"));
    }

    // No ends the whole run, so the weapon window must go as well, and the end is counted once.
    void outputNoEndsTheRun() {
        GoToWeapons();
        MakeMossSword();
        run_->messages.answers = {MessageAnswer::No};
        Click(Output(), "OKButton");
        QCOMPARE(run_->run.ended, 1);
        QCOMPARE(OpenWindows(), QStringList());
    }

    // The close box is a way out that asks no question, unlike OK. The weapon window is still
    // open, so the run goes on.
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
            // The comparison gives 0 or 1, so this counts the visible output windows. It looks at
            // the program's top-level windows and not at the session, which would not show a
            // second window it had lost track of.
            outputs += w->objectName() == "frmOutput" && w->isVisible();
        }
        QCOMPARE(outputs, 1);
        QVERIFY(run_->vars.strOutput.contains("Name=Second Sword"));
        // The state has the second sword, but the window that was already open keeps the script it
        // was made with. Only a window opened after a close shows the newer one.
        QCOMPARE(OutputText()->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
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
        // The first round sets the palette key and the counts, and the next two are compared with
        // them. Each round ends by making a new output window for the next one, from a form that
        // is still filled in.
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
            // Counted after the first output window has closed and not before it opened, so that
            // things made once and kept for good are part of the base and do not look like a leak.
            if (cycle == 0) {
                windows = QGuiApplication::allWindows().size();
                widgets = QApplication::allWidgets().size();
            }
            QCOMPARE(QGuiApplication::allWindows().size(), windows);
            QCOMPARE(QApplication::allWidgets().size(), widgets);
            Click(Weaps(), "cmdGenerate");
        }
    }

    // The new weapon window looks empty, but the choices live in the run's state and not in the
    // window. Typing the text boxes again is therefore enough to get the same Moss Sword, with the
    // warning about the graphic as the sole message, since the list itself has no selection.
    void earlierChoicesOutliveTheWindow() {
        GoToWeapons();
        MakeMossSword();
        Output()->close();
        Click(Weaps(), "cmdBack");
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
        QCOMPARE(run_->messages.shown.size(), 1);
        QCOMPARE(run_->messages.shown[0].message.title, "Error with Input!");
        QCOMPARE(run_->vars.strOutput, golden::MossSword);
        QCOMPARE(OutputText()->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
    }

    // Nothing the user must read is cut off, whatever the platform's fonts measure.
    void everyTextFitsItsControl() {
        // Collects the names of the controls that are too small and compares once at the end, so a
        // failure lists them all and not just the first.
        QStringList cut;
        const auto check = [&cut](QWidget* window) {
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (label->text().isEmpty()) {
                    continue;
                }
                const QRect room = label->contentsRect();
                // A label that wraps is asked how high it gets at its real width, so its width is
                // left at 0 and cannot fail. One that does not wrap is measured as a single line
                // in both directions.
                const QSize needed =
                    label->wordWrap()
                        ? QSize(0, label->heightForWidth(room.width()))
                        : label->fontMetrics().size(Qt::TextSingleLine, label->text());
                if (needed.width() > room.width() || needed.height() > room.height()) {
                    cut << label->objectName();
                }
            }
            for (QRadioButton* option : window->findChildren<QRadioButton*>()) {
                if (option->sizeHint().width() > option->width()) {
                    cut << option->objectName();
                }
            }
            // Push buttons' size hints hold a minimum width of their own; the text is what counts.
            for (QPushButton* button : window->findChildren<QPushButton*>()) {
                const QString text = QString(button->text()).remove(u'&');
                // Leaves six pixels for the button's edges. The OK button of the About window is
                // 84 wide, so its text may take up to 78. The mnemonic mark is removed first
                // because it is not drawn as a character.
                if (button->fontMetrics().horizontalAdvance(text) + 6 > button->width()) {
                    cut << button->objectName();
                }
            }
            for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
                QStyleOptionGroupBox option;
                option.initFrom(frame);
                option.text = frame->title();
                option.textAlignment = frame->alignment();
                option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
                option.lineWidth = 1;
                // The style decides where the title goes and may shorten its rectangle to fit the
                // frame. The rectangle must lie inside the frame and also be as wide as the text,
                // since a shortened one would pass the first test.
                const QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                                   QStyle::SC_GroupBoxLabel, frame);
                if (!frame->rect().contains(title) ||
                    title.width() < frame->fontMetrics().horizontalAdvance(frame->title())) {
                    cut << frame->objectName();
                }
            }
        };
        // The About and start windows are checked first, because going to the weapon window closes
        // the start window.
        TriggerMenu("mnuHelp", "mnuAbout");
        check(About());
        check(Main());
        GoToWeapons();
        MakeMossSword();
        check(Weaps());
        check(Output());
        QCOMPARE(cut.join(u' '), QString());
    }

    // The output and About windows have no task bar button: minimised, they come back when
    // brought to the front, and when the window that brings them to the front closes.
    void minimisedWindowsComeBack_data() {
        // The steps are those of Step, with two more kinds handled in the test itself:
        // minimiseOutput or minimiseAbout, and generateAgain. The last column names the windows
        // that must still be minimised at the end.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QStringList>("minimised");
        const QStringList none;
        QTest::newRow("output minimised beside the weapon window")
            << QStringList{"go", "generate", "minimiseOutput"}
            << QStringList{"frmOutput", "frmWeaps"} << QStringList{"frmOutput"};
        QTest::newRow("generate brings it back with its text")
            << QStringList{"go", "generate", "minimiseOutput", "generateAgain"}
            << QStringList{"frmOutput", "frmWeaps"} << none;
        QTest::newRow("closing the weapon window brings it back")
            << QStringList{"go", "generate", "minimiseOutput", "closeWeaps"}
            << QStringList{"frmOutput"} << none;
        QTest::newRow("back home brings it back")
            << QStringList{"go", "generate", "minimiseOutput", "back"}
            << QStringList{"frmMain", "frmOutput"} << none;
        // With no other window open there would be no way to bring this one back, so minimising it
        // must not last. The same goes for the About window by itself.
        QTest::newRow("output alone is never left minimised")
            << QStringList{"go", "generate", "closeWeaps", "minimiseOutput"}
            << QStringList{"frmOutput"} << none;
        QTest::newRow("about minimised beside the start window")
            << QStringList{"about", "minimiseAbout"} << QStringList{"frmAbout", "frmMain"}
            << QStringList{"frmAbout"};
        QTest::newRow("help about brings it back") << QStringList{"about", "minimiseAbout", "about"}
                                                   << QStringList{"frmAbout", "frmMain"} << none;
        QTest::newRow("go brings it back") << QStringList{"about", "minimiseAbout", "go"}
                                           << QStringList{"frmAbout", "frmWeaps"} << none;
        QTest::newRow("closing the start window brings it back")
            << QStringList{"about", "minimiseAbout", "closeMain"} << QStringList{"frmAbout"}
            << none;
        QTest::newRow("about alone is never left minimised")
            << QStringList{"about", "closeMain", "minimiseAbout"} << QStringList{"frmAbout"}
            << none;
        // Both are minimised and then the weapon window closes, which leaves no other window to
        // reach them from, so both have to come back and not just one.
        const QStringList both = {"about", "go", "generate", "minimiseAbout", "minimiseOutput"};
        QTest::newRow("both minimised, weapon window closed")
            << both + QStringList{"closeWeaps"} << QStringList{"frmAbout", "frmOutput"} << none;
    }

    void minimisedWindowsComeBack() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, open);
        QFETCH(QStringList, minimised);
        QWidget* firstOutput = nullptr;
        for (const QString& step : steps) {
            // Handled here and not by Step, because generateAgain has to compare the output window
            // with this first one.
            if (step == "generate") {
                MakeMossSword();
                firstOutput = Output();
            } else if (step == "generateAgain") {
                Box("txtName")->clear();
                Type("txtName", "Second Sword");
                Click(Weaps(), "cmdGenerate");
                QCOMPARE(Output(), firstOutput);
            } else if (step.startsWith("minimise")) {
                QWidget* window = step == "minimiseOutput" ? Output() : About();
                QVERIFY2(IsOpen(window), qPrintable(step));
                window->setWindowState(Qt::WindowMinimized);
                Settle();
            } else {
                Step(step);
                // A failed check inside a helper returns from the helper alone, so the loop has to
                // ask before it goes on to steps that build on the failed one.
                if (QTest::currentTestFailed()) {
                    return;
                }
            }
        }
        QCOMPARE(OpenWindows(), open);
        // Only the owned windows: a window manager may minimise and restore a window's owner
        // with it, as openbox does (on X11, and for Wine's owned windows).
        QStringList isMinimised;
        for (QWidget* w : {Output(), About()}) {
            if (IsOpen(w) && w->isMinimized()) {
                isMinimised << w->objectName();
            }
        }
        QCOMPARE(isMinimised, minimised);
        QCOMPARE(run_->run.ended, 0);
        if (IsOpen(Output())) {
            // Also holds after generateAgain, which types another name: the window is brought back
            // with its first text and is not filled again.
            QCOMPARE(OutputText()->toPlainText(), QString(golden::MossSword).replace("\r\n", "\n"));
        }
    }

    void aboutWindowLayout() {
        TriggerMenu("mnuHelp", "mnuAbout");
        QWidget* about = About();
        QVERIFY(IsOpen(about));
        QCOMPARE(about->windowTitle(), "About Tolvane Script Generator");
        QVERIFY(!about->windowIcon().isNull());
        QCOMPARE(about->size(), QSize(382, 248));
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QCOMPARE(about->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(
            !(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                      Qt::WindowContextHelpButtonHint)));
        QVERIFY(about->windowHandle()->transientParent()); // no task bar button
        // Not modal, so the user can go on to the weapon window with About still open, as the
        // navigation table does.
        QVERIFY(!about->isModal());

        auto* icon = Child<QLabel>(about, "picIcon");
        QCOMPARE(icon->geometry(), QRect(16, 16, 42, 42));
        QVERIFY(!icon->pixmap().isNull());
        // On a high-DPI screen (QT_SCALE_FACTOR=2) a pixel of the picture for each of the
        // screen's, at the same size.
        QCOMPARE(icon->pixmap().deviceIndependentSize().toSize(), QSize(42, 42));
        QCOMPARE(icon->pixmap().devicePixelRatio(), about->devicePixelRatioF());
        const QList<std::tuple<QString, QString, QRect>> labels = {
            {"lblTitle", "Tolvane Script Generator v0.1 Beta", QRect(70, 16, 259, 32)},
            {"lblVersion", Credit + "\nhttps://tolvane.example.org/", QRect(72, 52, 227, 31)},
            {"lblDescription",
             "Note from me: Basicly I made this program to aid newbies and vet's alike in "
             "making scripts for tolvane. Yes it may be sort of simple but something like this "
             "certaintly does save alot of time! I will add more and more to this program "
             "overtime.",
             QRect(70, 88, 259, 70)},
            {"lblDisclaimer",
             "Warning: this program is protected by copyright law. Copying or passing it on "
             "without permission, in whole or in part, is not allowed and may be punished to "
             "the full extent of the law.",
             QRect(17, 167, 258, 71)}};
        // The texts are compared letter for letter, line break included, and the rectangles are in
        // the coordinates of the window's own layout.
        for (const auto& [name, text, rect] : labels) {
            auto* label = Child<QLabel>(about, name);
            QCOMPARE(label->text(), text);
            QCOMPARE(label->geometry(), rect);
        }
        // The etched separator: grey over white.
        auto* grey = Child<QFrame>(about, "Line1");
        auto* white = Child<QFrame>(about, "Line2");
        // The grey line takes pixel row 163 and the white one rows 164 and 165. White starts one
        // pixel further right, but both end at 377, since 6 + 372 and 7 + 371 are the same.
        QCOMPARE(grey->geometry(), QRect(6, 163, 372, 1));
        QCOMPARE(white->geometry(), QRect(7, 164, 371, 2));
        QCOMPARE(grey->palette().color(QPalette::Window), QColor(128, 128, 128));
        QCOMPARE(white->palette().color(QPalette::Window), QColor(255, 255, 255));

        auto* ok = Child<QPushButton>(about, "cmdOK");
        auto* sysInfo = Child<QPushButton>(about, "cmdSysInfo");
        QCOMPARE(ok->text(), "OK");
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->geometry(), QRect(283, 175, 84, 23));
        QCOMPARE(sysInfo->text(), "&System Info...");
        QCOMPARE(sysInfo->geometry(), QRect(284, 205, 83, 23));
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
            // The key goes to the window and not to a button, so Enter has to find its way to the
            // default button, OK.
            QTest::keyClick(about, how == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
            Settle();
        }
        QVERIFY(!About());
        QVERIFY(IsOpen(Main()));
        QCOMPARE(run_->run.ended, 0);
        QVERIFY(run_->messages.shown.isEmpty());
    }

    // The first click finds no key on the fake platform and gives the message. The key is added
    // while the window stays open, and the second click must find it, so a failed lookup may not
    // be remembered.
    void aboutSystemInfo() {
        TriggerMenu("mnuHelp", "mnuAbout");
        Click(About(), "cmdSysInfo");
        QCOMPARE(
            run_->messages.Messages(),
            QList<Message>({{"System Information Is Unavailable At This Time",
                             "Tolvane Script Generator", MessageIcon::None, MessageButtons::Ok}}));
        QVERIFY(platform_.started.empty());
        QVERIFY(IsOpen(About()));

        const std::string program = "C:\\Program Files\\Info\\msinfo32.exe";
        platform_.keys["SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"]["PATH"] =
            FakePlatform::Text(program);
        Click(About(), "cmdSysInfo");
        QCOMPARE(platform_.started, std::vector<std::string>{program});
        // The one message is still that of the first click: a program that starts is not
        // announced.
        QCOMPARE(run_->messages.shown.size(), 1);
        QVERIFY(IsOpen(About()));
    }

    // Enter presses the focused push button in every window, as on Windows; elsewhere it
    // presses nothing, except in the About window, whose default button is then OK.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("focus"); // each in turn gets the focus and the key
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("defaultButton"); // while the focus is there
        QTest::addColumn<QStringList>("messages");  // the prompts shown
        QTest::addColumn<QStringList>("open");      // the windows open afterwards

        // Qt has two codes: Key_Return for the main key and Key_Enter for the one on the keypad.
        // Both must press the button, so the table has rows for each.
        const int enter = Qt::Key_Return, keypad = Qt::Key_Enter;
        const QStringList none;
        const QStringList weaps{"frmWeaps"}, aboutAndMain{"frmAbout", "frmMain"};
        const QString unavailable = "System Information Is Unavailable At This Time";
        QTest::newRow("Go!") << "main" << QStringList{"cmdWeaps"} << enter << "cmdWeaps" << none
                             << weaps;
        QTest::newRow("Go! keypad")
            << "main" << QStringList{"cmdWeaps"} << keypad << "cmdWeaps" << none << weaps;
        QTest::newRow("Generate!") << "weaps" << QStringList{"cmdGenerate"} << enter
                                   << "cmdGenerate" << none << QStringList{"frmOutput", "frmWeaps"};
        QTest::newRow("Reset Fields keypad") << "weaps" << QStringList{"cmdReset"} << keypad
                                             << "cmdReset" << QStringList{"Values Reset!"} << weaps;
        QTest::newRow("Back Home") << "weaps" << QStringList{"cmdBack"} << enter << "cmdBack"
                                   << none << QStringList{"frmMain"};
        QTest::newRow("output OK") << "output" << QStringList{"OKButton"} << enter << "OKButton"
                                   << QStringList{"Do you want to make another?"} << weaps;
        QTest::newRow("About OK") << "about" << QStringList{"cmdOK"} << enter << "cmdOK" << none
                                  << QStringList{"frmMain"};
        QTest::newRow("About System Info")
            << "about" << QStringList{"cmdSysInfo"} << enter << "cmdSysInfo"
            << QStringList{unavailable} << aboutAndMain;
        QTest::newRow("About System Info keypad")
            << "about" << QStringList{"cmdSysInfo"} << keypad << "cmdSysInfo"
            << QStringList{unavailable} << aboutAndMain;
        // A label stands for a place that is not a button. It takes no focus from the user, but
        // setFocus from code works all the same.
        QTest::newRow("About with no button focused presses OK")
            << "about" << QStringList{"lblVersion"} << enter << "cmdOK" << none
            << QStringList{"frmMain"};
        // The focused button has become the default, but Escape must still close the window
        // without pressing it, so no message is expected.
        QTest::newRow("About Escape on System Info stays cancel")
            << "about" << QStringList{"cmdSysInfo"} << int(Qt::Key_Escape) << "cmdSysInfo" << none
            << QStringList{"frmMain"};
        // Everything filled in: a Generate! pressed by mistake would open the output window.
        QTest::newRow("weapon window boxes, options and list press nothing")
            << "weaps" << AllBoxes + QStringList{"optSword", "optTwohand", "Option1", "cmbWeapID"}
            << enter << "" << none << weaps;
        QTest::newRow("weapon window boxes, keypad")
            << "weaps" << AllBoxes << keypad << "" << none << weaps;
        QTest::newRow("output text presses nothing")
            << "output" << QStringList{"txtOutput"} << enter << "" << none
            << QStringList{"frmOutput", "frmWeaps"};
    }

    void enterPressesTheFocusedButton() {
        QFETCH(QString, window);
        QFETCH(QStringList, focus);
        QFETCH(int, key);
        QFETCH(QString, defaultButton);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, open);

        if (window == "about") {
            TriggerMenu("mnuHelp", "mnuAbout");
        } else if (window != "main") {
            GoToWeapons();
            Select("optSword");
            Select("optOnehand");
            Select("Option1");
            TypeMossSword();
            PickGraphic(2);
            if (window == "output") {
                Click(Weaps(), "cmdGenerate");
                // The row for OK needs this answer. The row for the text box leaves it unused,
                // because Enter there must not bring up the question.
                run_->messages.answers = {MessageAnswer::Yes};
            }
        }
        QWidget* w = window == "main"    ? Main()
                     : window == "weaps" ? Weaps()
                     : window == "about" ? About()
                                         : Output();
        QVERIFY(IsOpen(w));
        // The key may close the window, which would leave w pointing at nothing. Rows that close
        // one therefore name a single widget, and the rows with many expect nothing to happen.
        for (const QString& name : focus) {
            QWidget* target = Child<QWidget>(w, name);
            w->activateWindow();
            // QApplication::focusWidget() knows a focus only in the active window, so the wait has
            // to come before the focus is set and checked.
            QVERIFY(QTest::qWaitForWindowActive(w));
            target->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), target);
            QStringList defaults;
            for (const QPushButton* button : w->findChildren<QPushButton*>()) {
                if (button->isDefault()) {
                    defaults << button->objectName();
                }
            }
            // Joined so that an empty text means no default button and two names would show as an
            // error. It is read before the key is sent, since afterwards the window may be gone.
            QCOMPARE(defaults.join(' '), defaultButton);
            // Through the window system, as a real key: it goes to the focused widget.
            QTest::keyClick(w->windowHandle(), Qt::Key(key),
                            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            Settle();
        }
        QStringList shown;
        for (const auto& s : run_->messages.shown) {
            shown << s.message.prompt;
        }
        QCOMPARE(shown, messages);
        QCOMPARE(OpenWindows(), open);
        QCOMPARE(run_->run.ended, 0);
    }

    // The real boxes: what they show, and the answer they give back. Each box is read and
    // answered from inside its own event loop, so the test never waits on it.
    void realMessageBoxes_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("answer");
        using B = QMessageBox;
        QTest::newRow("information, OK")
            << int(B::Information) << int(B::Ok) << int(B::Ok) << int(MessageAnswer::Ok);
        QTest::newRow("no icon, OK")
            << int(B::NoIcon) << int(B::Ok) << int(B::Ok) << int(MessageAnswer::Ok);
        QTest::newRow("question, Yes")
            << int(B::Question) << int(B::Yes | B::No) << int(B::Yes) << int(MessageAnswer::Yes);
        QTest::newRow("question, No")
            << int(B::Question) << int(B::Yes | B::No) << int(B::No) << int(MessageAnswer::No);
        // -1 stands for no button: the test presses Escape instead, and that must count as No.
        QTest::newRow("question, Escape")
            << int(B::Question) << int(B::Yes | B::No) << -1 << int(MessageAnswer::No);
    }

    void realMessageBoxes() {
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, answer);
        const Message message{"The prompt", "The title",
                              icon == QMessageBox::Information ? MessageIcon::Information
                              : icon == QMessageBox::Question  ? MessageIcon::Question
                                                               : MessageIcon::None,
                              buttons == QMessageBox::Ok ? MessageButtons::Ok
                                                         : MessageButtons::YesNo};
        QString seen;
        // Show does not return until the box is answered, so the work is queued first and runs in
        // the box's own event loop. The lambda may use the locals by reference because Show
        // returns before they go.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                seen = "no box";
                return;
            }
            // Title, text, icon and buttons go into one string while the box exists. For the
            // information box it reads The title|The prompt|1|1024, with Qt's own numbers for the
            // icon and for OK.
            seen = box->windowTitle() + "|" + box->text() + "|" + QString::number(box->icon()) +
                   "|" + QString::number(box->standardButtons());
            if (press < 0) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                box->button(QMessageBox::StandardButton(press))->click();
            }
        });
        QtMessageBoxes boxes;
        const MessageAnswer got = boxes.Show(Main(), message);
        QCOMPARE(seen,
                 "The title|The prompt|" + QString::number(icon) + "|" + QString::number(buttons));
        QCOMPARE(int(got), answer);
    }

    // Enter answers the default (Yes, or OK), Escape and the close box anything but Yes,
    // whatever order the desktop's theme lays the buttons out in. The fixture runs this under
    // each theme, and names the order that theme gives in TOLVANE_BUTTON_ORDER.
    void messageBoxKeys_data() {
        // Space presses the focused button, so its row shows that Yes has the focus and is not
        // just the default. A box with nothing but OK answers Ok even to Escape and the close box,
        // as there is no other answer to give.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("answer");
        const int yesNo = int(MessageButtons::YesNo), ok = int(MessageButtons::Ok);
        QTest::newRow("make another, Enter") << yesNo << "Enter" << int(MessageAnswer::Yes);
        QTest::newRow("make another, keypad Enter")
            << yesNo << "KeypadEnter" << int(MessageAnswer::Yes);
        QTest::newRow("make another, Space") << yesNo << "Space" << int(MessageAnswer::Yes);
        QTest::newRow("make another, Escape") << yesNo << "Escape" << int(MessageAnswer::No);
        QTest::newRow("make another, close box") << yesNo << "close" << int(MessageAnswer::No);
        QTest::newRow("OK box, Enter") << ok << "Enter" << int(MessageAnswer::Ok);
        QTest::newRow("OK box, Escape") << ok << "Escape" << int(MessageAnswer::Ok);
        QTest::newRow("OK box, close box") << ok << "close" << int(MessageAnswer::Ok);
    }

    void messageBoxKeys() {
        QFETCH(int, buttons);
        QFETCH(QString, key);
        QFETCH(int, answer);
        const bool yesNo = buttons == int(MessageButtons::YesNo);
        const Message message{"Do you want to make another?", "Exit?",
                              yesNo ? MessageIcon::Question : MessageIcon::Information,
                              MessageButtons(buttons)};
        QString focused, order;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                return;
            }
            // On a real display the window manager activates the box a moment later.
            if (!QTest::qWaitFor([box] { return box->isActiveWindow(); }, 5000)) {
                qWarning("the box was never active");
            }
            QList<QAbstractButton*> shown = box->buttons();
            // Sorted by place on the screen, because buttons() need not give the order in which
            // the theme lays them out. The result reads Yes No or No Yes.
            std::sort(shown.begin(), shown.end(), [](QAbstractButton* a, QAbstractButton* b) {
                return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
            });
            for (QAbstractButton* button : shown) {
                order += (order.isEmpty() ? "" : " ") + button->text().remove(u'&');
            }
            // Read before the key is sent, since the key closes the box. The first comparison
            // after Show then demands that Yes, or OK, had the focus from the start.
            if (auto* button = qobject_cast<QAbstractButton*>(box->focusWidget())) {
                focused = button->text().remove(u'&');
            }
            if (key == "close") {
                box->close();
            } else {
                const Qt::Key k = key == "Escape"        ? Qt::Key_Escape
                                  : key == "Space"       ? Qt::Key_Space
                                  : key == "KeypadEnter" ? Qt::Key_Enter
                                                         : Qt::Key_Return;
                // A real key goes to the focused widget. The box itself gets it only if nothing in
                // it has the focus.
                QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                QTest::keyClick(target, k,
                                key == "KeypadEnter" ? Qt::KeypadModifier : Qt::NoModifier);
            }
        });
        QtMessageBoxes boxes;
        const MessageAnswer got = boxes.Show(Main(), message);
        QCOMPARE(focused, yesNo ? "Yes" : "OK");
        QCOMPARE(int(got), answer);
        // Printed in each row, so the order a theme gives can be seen in the log even where
        // nothing compares it.
        qInfo("buttons %s", qPrintable(order));
        // The order is compared just for the box with two buttons, and just when the surroundings
        // say what to expect. By hand, the test runs without the variable.
        if (yesNo && qEnvironmentVariableIsSet("TOLVANE_BUTTON_ORDER")) {
            QCOMPARE(order, qEnvironmentVariable("TOLVANE_BUTTON_ORDER"));
        }
    }

    void navigation_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("open");
        // A count and not a yes or no: 1 also says that an end which closes several windows at
        // once, such as Exit with About open, is not counted twice.
        QTest::addColumn<int>("ended");
        const QStringList none;
        QTest::newRow("run start") << none << QStringList{"frmMain"} << 0;
        QTest::newRow("go closes the only window first")
            << QStringList{"go"} << QStringList{"frmWeaps"} << 0;
        QTest::newRow("go, back") << QStringList{"go", "back"} << QStringList{"frmMain"} << 0;
        QTest::newRow("go, back, go")
            << QStringList{"go", "back", "go"} << QStringList{"frmWeaps"} << 0;
        QTest::newRow("file exit") << QStringList{"exit"} << none << 1;
        QTest::newRow("close the start window") << QStringList{"closeMain"} << none << 1;
        QTest::newRow("close the weapon window") << QStringList{"go", "closeWeaps"} << none << 1;
        // The run lasts as long as a window is open, whichever it is. The next row closes that
        // last window and expects the end.
        QTest::newRow("output window alone keeps the run")
            << QStringList{"go", "generate", "closeWeaps"} << QStringList{"frmOutput"} << 0;
        QTest::newRow("then closing it ends the run")
            << QStringList{"go", "generate", "closeWeaps", "closeOutput"} << none << 1;
        QTest::newRow("generate opens output beside")
            << QStringList{"go", "generate"} << QStringList{"frmOutput", "frmWeaps"} << 0;
        QTest::newRow("about opens beside the start window")
            << QStringList{"about"} << QStringList{"frmAbout", "frmMain"} << 0;
        QTest::newRow("a second about is the same window")
            << QStringList{"about", "about"} << QStringList{"frmAbout", "frmMain"} << 0;
        QTest::newRow("about stays beside the weapon window")
            << QStringList{"about", "go"} << QStringList{"frmAbout", "frmWeaps"} << 0;
        QTest::newRow("about alone keeps the run")
            << QStringList{"about", "closeMain"} << QStringList{"frmAbout"} << 0;
        QTest::newRow("then closing about ends the run")
            << QStringList{"about", "closeMain", "closeAbout"} << none << 1;
        QTest::newRow("exit closes about too") << QStringList{"about", "exit"} << none << 1;
        QTest::newRow("exit with output open")
            << QStringList{"go", "generate", "back", "exit"} << none << 1;
    }

    void navigation() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, open);
        QFETCH(int, ended);
        for (const QString& step : steps) {
            // Taken before the step, so that a second about can be seen to give the same window.
            // If none was open, any new one will do.
            QWidget* aboutBefore = About();
            Step(step);
            if (QTest::currentTestFailed()) {
                return;
            }
            if (step == "about") {
                QVERIFY(!aboutBefore || About() == aboutBefore);
            }
            // The start and weapon windows are never open together.
            QVERIFY(!(IsOpen(Main()) && IsOpen(Weaps())));
        }
        QCOMPARE(OpenWindows(), open);
        QCOMPARE(run_->run.ended, ended);
    }
};

namespace {
// The handler that was there before QuietRaise, set by main. Messages that are not dropped go on
// to it, so they come out as they would have without the filter.
QtMessageHandler defaultHandler = nullptr;

// The offscreen platform cannot raise windows and says so every time.
void QuietRaise(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Matches a part of Qt's wording, so other warnings from the same platform still get through.
    if (!text.contains(QLatin1String("does not support raise()"))) {
        defaultHandler(type, context, text);
    }
}
} // namespace

int main(int argc, char* argv[]) {
    // Installed before the application is made, so messages from its start pass through the filter
    // too.
    defaultHandler = qInstallMessageHandler(QuietRaise);
    // --scale-factor N: a screen N times as dense. An argument, since Wine keeps the QT_
    // variables of the Linux side from reaching Windows programs.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--scale-factor") == 0) {
            qputenv("QT_SCALE_FACTOR", argv[i + 1]);
            // Takes the option and its value out, since Qt Test would not know them. With the
            // program, --scale-factor, 2 and navigation, argc is 4: navigation and the null
            // pointer that ends the list move down to places 1 and 2, and argc becomes 2. The
            // loop's limit makes sure that a value follows the option.
            std::copy(argv + i + 2, argv + argc + 1, argv + i);
            argc -= 2;
            break;
        }
    }
    // Qt reads this and the scale factor when the application is made, so both have to be set
    // before that. A platform chosen by the caller is kept, which lets the same tests run on a
    // real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The tests close the last window time and again. Without this, Qt would take that as the
    // signal to quit while later tests still need the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallKeyboard();
    WindowTests tests;
    // The result is the number of failed tests, so the program ends with 0 when none failed.
    return QTest::qExec(&tests, argc, argv);
}

#include "WindowTests.moc"
