#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaType>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "Fakes.h"
#include "Session.h"

namespace tolvane::testing {

// The windows of a run.
enum class Window { Main, Weaps, Output, About };
inline constexpr Window AllWindows[] = {Window::Main, Window::Weaps, Window::Output, Window::About};
QString Name(Window window);

// What a user does in the windows, one step at a time.
enum class Step {
    Go,             // Go! in the start window
    Back,           // Back Home in the weapon window
    Exit,           // File > Exit
    About,          // Help > About
    Generate,       // the Moss Sword filled in and Generate! pressed
    GenerateAgain,  // another name typed and Generate! pressed again
    MinimiseOutput, // the window's minimise button
    MinimiseAbout,
    CloseMain, // the window's close box
    CloseWeaps,
    CloseOutput,
    CloseAbout,
    // The close box of the title bar, through whoever draws it (the window manager, the
    // compositor, Windows, or Qt itself under weston and mutter), which asks the program to
    // close the window in its own time.
    CloseWeapsByWindowManager,
};
QString Name(Step step);

// Qt 6.4's Wayland plugin can crash when a window goes while the compositor's answer to its
// last frame is still on the way (its frame thread and the window's teardown both free it). A
// person never acts within that moment; the tests let every shown window's frame land before
// they act on the windows.
void WaitForFrames();

// How text comes into a box.
enum class Paste {
    Keys,   // the paste key
    Menu,   // Paste in the box's context menu
    Middle, // the middle button, from the selection
    Drop,   // dragged in and dropped
};

// The eleven boxes of the weapon window.
extern const QStringList AllBoxes;
// The credit line that ends every caption.
extern const QString Credit;

// The named child; a missing one ends the program, naming it.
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

inline bool IsOpen(QWidget* window) {
    return window && window->isVisible();
}

// What the X window manager offers for the window (_NET_WM_ALLOWED_ACTIONS, without the prefix:
// "CLOSE", "MOVE"...), once it has taken the window on; sorted.
QStringList WindowManagerActions(QWidget* window);
// The window's _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
QList<quint32> MotifHints(QWidget* window);

// The window's hints ask for a title and a close box alone; on X they say so to the window
// manager, which offers closing and moving, and no resizing.
void VerifyTitleBarOffersCloseOnly(QWidget* window);

// The names of labels, options, buttons and frames in the window whose text does not fit.
QStringList CutTexts(QWidget* window);
// The texts of the window that another control covers in part, or that run out of a control
// holding them, whatever their own control's size: "Label1 under cmdWeaps", "Label7 out of
// fraMain". Options lie over each other; what counts is what each one draws.
QStringList CoveredTexts(QWidget* window);
// What keeps the font that the windows get for the family from having Arial's measures (the
// widths of its letters and its height, regular and bold); empty when it has them. The
// fixed layout holds only with those measures.
QString ArialMismatch(const QString& family = QStringLiteral("Arial"));
// All that keeps a text of the window from being read whole: CutTexts, CoveredTexts and a font
// for Arial without Arial's measures.
QStringList UnreadableTexts(QWidget* window);

// Works the windows of one session with the mouse and keyboard, as a user does, and settles
// after each click.
class WindowDriver {
public:
    WindowDriver() = default;
    explicit WindowDriver(Session& session) : session_(&session) {}
    void Attach(Session* session) { session_ = session; }

    Session& session() const { return *session_; }
    QWidget* Main() const { return session_->mainWindow(); }
    QWidget* Weaps() const { return session_->weapsWindow(); }
    QWidget* Output() const { return session_->outputWindow(); }
    QWidget* About() const { return session_->aboutWindow(); }
    QWidget* WindowOf(Window window) const;

    QLineEdit* Box(const QString& name) const;
    QRadioButton* Option(const QString& name) const;
    QComboBox* Graphic() const;
    QPlainTextEdit* OutputText() const;

    void Click(QAbstractButton* button);
    void Click(QWidget* window, const QString& button);
    void Select(const QString& option);
    void Type(const QString& box, const QString& text);
    // The row of the graphic list, chosen with the keyboard.
    void PickGraphic(int row);
    void TriggerMenu(const QString& menu, const QString& item);
    // The window brought to the front as the user does, with a click on its task bar button.
    // A window manager may refuse what a program asks for itself.
    void UserActivates(QWidget* window);
    // The window closed as its title bar's close box closes it, and gone.
    void WindowManagerCloses(QWidget* window);

    // Go! from the start window.
    void GoToWeapons();
    // The Moss Sword's values, typed into their boxes.
    void TypeMossSword();
    // The Moss Sword's options, values and graphic, without pressing Generate!.
    void FillMossSword();
    // FillMossSword and Generate!.
    void MakeMossSword();

    // Right-clicks the box and picks an item of its menu, which must be offered.
    void BoxMenu(QLineEdit* box, const QString& item);
    // Pastes or drops text at the end of the box.
    void PasteAtEnd(QLineEdit* box, Paste how, const QString& text);

    void Do(Step step);
    // The object names of the open windows, sorted.
    QStringList OpenWindows() const;
    // The object names of the open windows that are minimised, sorted.
    QStringList MinimisedWindows() const;

private:
    Session* session_ = nullptr;
};

} // namespace tolvane::testing

Q_DECLARE_METATYPE(tolvane::testing::Window)
Q_DECLARE_METATYPE(tolvane::testing::Step)
Q_DECLARE_METATYPE(tolvane::testing::Paste)
