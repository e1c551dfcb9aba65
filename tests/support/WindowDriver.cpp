#include "WindowDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>

#include "DesktopTools.h"
#include "FixedTexts.h"
#include "Golden.h"
#include "Platforms.h"
#include "Retries.h"

#ifdef Q_OS_WIN
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif
#if defined(TOLVANE_HAVE_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace tolvane::testing {

const QStringList AllBoxes = {"txtItemdef",   "txtName",      "txtColor",  "txtDammin",
                              "txtDammax",    "txtStrength",  "txtWeight", "txtHP",
                              "txtResource1", "txtResource2", "txtBS"};

const QString Credit = AuthorCredit.toString();

namespace {

// Counts the windows' update requests, which Qt's Wayland plugin holds back until the
// compositor has shown the frame before.
class FrameWatch : public QObject {
public:
    int landed = 0;

protected:
    // Counts the event and lets it through: the base filter returns false, so the window still
    // handles its update.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest) {
            ++landed;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void WaitForFrames() {
    if (!OnWayland()) {
        return;
    }
    // A user acts on a window once it is on screen. sway 1.7 crashes when a window goes
    // before it has answered the window's first configure, which a test's step would do.
    const auto shown = [](const QWindow* window) {
        return !window->isVisible() || window->isExposed() ||
               (window->windowStates() & Qt::WindowMinimized);
    };
    (void)QTest::qWaitFor(
        [&] {
            const QWindowList windows = QGuiApplication::topLevelWindows();
            return std::all_of(windows.begin(), windows.end(), shown);
        },
        2000);
    FrameWatch watch;
    int waiting = 0;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // A minimised window is off the screen, and the compositor draws no frame of it.
        if (window->isVisible() && window->isExposed() &&
            !(window->windowStates() & Qt::WindowMinimized)) {
            window->installEventFilter(&watch);
            window->requestUpdate();
            ++waiting;
        }
    }
    // A frame that never comes (a window the compositor keeps off screen) only costs the wait.
    (void)QTest::qWaitFor([&] { return watch.landed >= waiting; }, 2000);
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        window->removeEventFilter(&watch);
    }
}

QString Name(Window window) {
    switch (window) {
    case Window::Main:
        return "main";
    case Window::Weaps:
        return "weaps";
    case Window::Output:
        return "output";
    case Window::About:
        return "about";
    }
    return {};
}

QString Name(Step step) {
    switch (step) {
    case Step::Go:
        return "go";
    case Step::Back:
        return "back";
    case Step::Exit:
        return "exit";
    case Step::About:
        return "about";
    case Step::Generate:
        return "generate";
    case Step::GenerateAgain:
        return "generate again";
    case Step::MinimiseOutput:
        return "minimise the output window";
    case Step::MinimiseAbout:
        return "minimise the About window";
    case Step::CloseMain:
        return "close the start window";
    case Step::CloseWeaps:
        return "close the weapon window";
    case Step::CloseOutput:
        return "close the output window";
    case Step::CloseAbout:
        return "close the About window";
    case Step::CloseWeapsByWindowManager:
        return "close the weapon window from its title bar";
    }
    return "step " + QString::number(int(step));
}

namespace {

#ifndef Q_OS_WIN
#if defined(TOLVANE_HAVE_XCB)
// Asks the X11 window manager to close the window, as a task bar does (_NET_CLOSE_WINDOW); the
// window manager then asks the program, as for a click on its title bar's close box.
bool AskX11WindowManagerToClose(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    constexpr char name[] = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom) {
        return false;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = atom->atom;
    free(atom);
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // from a task bar or pager: the user's own request
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}
#else
bool AskX11WindowManagerToClose(QWidget*) {
    return false;
}
#endif

// The id of this program's window with the title in sway's tree; empty when it has none.
QString SwayContainerOf(const QString& title) {
    const QJsonDocument tree =
        QJsonDocument::fromJson(RunProgram("swaymsg", {"--raw", "--type", "get_tree"}).toUtf8());
    QList<QJsonObject> nodes{tree.object()};
    while (!nodes.isEmpty()) {
        const QJsonObject node = nodes.takeFirst();
        if (node["name"].toString() == title &&
            node["pid"].toInteger() == QCoreApplication::applicationPid()) {
            return QString::number(node["id"].toInteger());
        }
        for (const QString key : {"nodes", "floating_nodes"}) {
            for (const QJsonValue child : node[key].toArray()) {
                nodes << child.toObject();
            }
        }
    }
    return {};
}
#endif

// The items of one property of the window, as xprop gives them; none while it is not set.
QStringList WindowProperty(QWidget* window, const char* property) {
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(window->winId()), property});
    // A failure comes back as one item that holds the reason, not as an empty list, so
    // WindowManagerActions does not take it for a property that is still to come.
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0) {
        return {"xprop failed: " + xprop.errorString()};
    }
    const QString answer = QString::fromLocal8Bit(xprop.readAllStandardOutput()).trimmed();
    const qsizetype equals = answer.indexOf(u'=');
    QStringList items;
    if (equals >= 0) {
        for (const QString& item : answer.mid(equals + 1).split(u',', Qt::SkipEmptyParts)) {
            items << item.trimmed();
        }
    }
    return items;
}

} // namespace

QList<quint32> MotifHints(QWidget* window) {
    QList<quint32> hints;
    for (const QString& item : WindowProperty(window, "_MOTIF_WM_HINTS")) {
        // Base 16 accepts the 0x prefix: "0x24" becomes 36. An item that is no number becomes 0.
        hints << item.toUInt(nullptr, 16);
    }
    return hints;
}

QStringList WindowManagerActions(QWidget* window) {
    const auto read = [window] {
        QStringList actions = WindowProperty(window, "_NET_WM_ALLOWED_ACTIONS");
        // Leaves the bare action, "CLOSE" from "_NET_WM_ACTION_CLOSE", which is what the callers
        // compare.
        actions.replaceInStrings("_NET_WM_ACTION_", "");
        actions.sort();
        return actions;
    };
    // The window manager sets them once it has mapped the window, a few round trips later.
    QStringList actions;
    // The first read comes at once and up to 99 more follow, 50 ms apart, which makes about five
    // seconds of waiting. If the property never appears, the list is returned empty.
    for (int i = 0; i < 100 && actions.isEmpty(); ++i) {
        if (i > 0) {
            QTest::qWait(50);
        }
        actions = read();
    }
    return actions;
}

// Checks in layers: the Qt flags on every platform, then the native style on Windows, or the hints
// and the window manager's answer on xcb. The native parts need the window on screen, hence the
// waits for exposure.
void VerifyTitleBarOffersCloseOnly(QWidget* window) {
    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowContextHelpButtonHint)));
#ifdef Q_OS_WIN
    // The title bar Windows draws from the window's style.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const LONG_PTR style = GetWindowLongPtrW(reinterpret_cast<HWND>(window->winId()), GWL_STYLE);
    // WS_CAPTION consists of two bits, one of which is WS_BORDER, so the whole mask is compared. A
    // test for any bit would accept a window with a border and no title bar.
    QVERIFY2((style & WS_CAPTION) == WS_CAPTION, "no title bar");
    QVERIFY2(style & WS_SYSMENU, "no close box");
    QVERIFY2(!(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)), "a minimise or maximise box");
    QVERIFY2(!(style & WS_THICKFRAME), "a frame to resize by");
#endif
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // What the window asks of any X window manager: flags, functions, decorations.
    enum : quint32 {
        // These are bits of three different items of the list. FunctionsGiven and DecorationsGiven
        // belong to item 0, Minimise, Maximise and Close to item 1, and Title to item 2, which is
        // why 8 can stand for both Minimise and Title.
        FunctionsGiven = 1,
        DecorationsGiven = 2,
        Minimise = 8,
        Maximise = 16,
        Close = 32,
        Title = 8,
    };
    const QList<quint32> motif = MotifHints(window);
    // Must come before the items are read: a failed comparison returns here, so a short list is
    // never indexed past its end.
    QCOMPARE(motif.size(), 5);
    QVERIFY(motif[0] & FunctionsGiven);
    // An item of 36 passes this check and the next: 36 & 32 is set and 36 & 24 is 0. With 44 the
    // next one fails, because the bit for Minimise is set as well.
    QVERIFY2(motif[1] & Close, "no close function in _MOTIF_WM_HINTS");
    QVERIFY(!(motif[1] & (Minimise | Maximise)));
    QVERIFY(motif[0] & DecorationsGiven);
    QVERIFY2(motif[2] & Title, "no title bar in _MOTIF_WM_HINTS");
    // What this one, openbox, offers for it; openbox keeps the close box whatever the hints say.
    const QStringList actions = WindowManagerActions(window);
    // Also guards the loop below, which an empty list or a failed xprop would pass, since neither
    // contains the unwanted actions.
    QVERIFY2(actions.contains("CLOSE") && actions.contains("MOVE"), qPrintable(actions.join(' ')));
    // A window manager may offer minimising and full screen all the same.
    for (const char* never : {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"}) {
        QVERIFY2(!actions.contains(never), qPrintable(actions.join(' ')));
    }
}

namespace {

// The option is filled by hand because QGroupBox keeps its own initStyleOption protected. The
// title and its alignment have to be in it, as the style places the label by them.
QRect GroupPart(QGroupBox* frame, QStyle::SubControl part) {
    QStyleOptionGroupBox option;
    option.initFrom(frame);
    option.text = frame->title();
    option.textAlignment = frame->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    return frame->style()->subControlRect(QStyle::CC_GroupBox, &option, part, frame);
}

QStyleOptionButton OptionStyle(QRadioButton* option) {
    QStyleOptionButton style;
    style.initFrom(option);
    style.text = option->text();
    return style;
}

// Where the control draws its text, in its own coordinates; empty for one without a text.
QRect TextRect(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->text().isEmpty()) {
            return {};
        }
        // Measured with the flags the label draws by: the ampersand of a mnemonic takes no room,
        // so "E&xit" measures as "Exit", and a wrapped text is measured over several lines.
        const int flags = int(label->alignment()) | Qt::TextShowMnemonic |
                          (label->wordWrap() ? Qt::TextWordWrap : 0);
        return label->fontMetrics().boundingRect(label->contentsRect(), flags, label->text());
    }
    if (auto* option = qobject_cast<QRadioButton*>(control)) {
        const QStyleOptionButton style = OptionStyle(option);
        // The style's contents rectangle leaves out the circle, so only the text is measured.
        const QRect room =
            option->style()->subElementRect(QStyle::SE_RadioButtonContents, &style, option);
        return option->fontMetrics().boundingRect(
            room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, option->text());
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        return button->fontMetrics().boundingRect(
            button->rect(), Qt::AlignCenter | Qt::TextShowMnemonic, button->text());
    }
    if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        return frame->title().isEmpty() ? QRect() : GroupPart(frame, QStyle::SC_GroupBoxLabel);
    }
    return {};
}

// What the control draws over what lies beneath it, in its own coordinates: a frame only its
// caption and its border, an option its circle and its text, a label its text or picture.
QList<QRect> DrawnParts(QWidget* control) {
    if (auto* option = qobject_cast<QRadioButton*>(control)) {
        const QStyleOptionButton style = OptionStyle(option);
        return {option->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &style, option),
                TextRect(option)};
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // A label with a picture counts with its whole area, one without only with its text, so
        // that the empty margin of a wide label covers nothing.
        return label->pixmap().isNull() ? QList<QRect>{TextRect(label)}
                                        : QList<QRect>{label->rect()};
    }
    if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        const QRect f = GroupPart(frame, QStyle::SC_GroupBoxFrame);
        // The border is taken as four strips, two pixels thick. bottom() and right() name the last
        // pixel inside, hence the + 1: a frame from y 0 to 49 has its lower strip at 48 and 49.
        constexpr int edge = 2;
        return {TextRect(frame), QRect(f.left(), f.top(), f.width(), edge),
                QRect(f.left(), f.bottom() - edge + 1, f.width(), edge),
                QRect(f.left(), f.top(), edge, f.height()),
                QRect(f.right() - edge + 1, f.top(), edge, f.height())};
    }
    const QMetaObject* meta = control->metaObject();
    // Compares the exact class, so only a plain QWidget, or a plain QFrame that fills no
    // background, counts as drawing nothing. A class derived from them counts with its whole area.
    if (meta == &QWidget::staticMetaObject ||
        (meta == &QFrame::staticMetaObject && !control->autoFillBackground())) {
        return {};
    }
    return {control->rect()};
}

// The form's own controls: not the parts that make up a list or a text box.
QList<QWidget*> Controls(QWidget* window) {
    QList<QWidget*> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isWindow() || !widget->isVisibleTo(window)) {
            continue;
        }
        bool inForm = true;
        // Every ancestor below the window must be a plain container, which leaves out the viewport
        // of a text box, for one. The widgets come from findChildren on the window, so the walk up
        // is sure to reach it.
        for (QWidget* up = widget->parentWidget(); up != window; up = up->parentWidget()) {
            const QMetaObject* meta = up->metaObject();
            inForm = inForm &&
                     (meta == &QWidget::staticMetaObject || meta == &QGroupBox::staticMetaObject ||
                      meta == &QFrame::staticMetaObject);
        }
        if (inForm) {
            controls << widget;
        }
    }
    return controls;
}

// The window must be the control itself or one of its ancestors, as mapTo demands.
QRect InWindow(QWidget* control, const QRect& rect, QWidget* window) {
    return rect.translated(control->mapTo(window, QPoint(0, 0)));
}

// Arial's height above and below the baseline and its advance widths, for the printable ASCII
// letters, in its own units of 2048 to the em; Liberation Sans and any other font made to
// Arial's measures share them.
constexpr int ArialEm = 2048;
constexpr int ArialAscent = 1854, ArialDescent = 434;
// Entry i belongs to the character with code 32 + i, the order in which ArialMismatch builds its
// letters. The range from space to tilde, 32 to 126, gives the 95 entries.
constexpr std::array<int, 95> ArialWidths = {
    569,  569,  727,  1139, 1139, 1821, 1366, 391,  682,  682,  797,  1196, 569,  682,  569,  569,
    1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 569,  569,  1196, 1196, 1196, 1139,
    2079, 1366, 1366, 1479, 1479, 1366, 1251, 1593, 1479, 569,  1024, 1366, 1139, 1706, 1479, 1593,
    1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366, 1366, 1251, 569,  569,  569,  961,  1139,
    682,  1139, 1139, 1024, 1139, 1139, 569,  1139, 1139, 455,  455,  1024, 455,  1706, 1139, 1139,
    1139, 1139, 682,  1024, 569,  1139, 1024, 1479, 1024, 1024, 1024, 684,  532,  684,  1196};
constexpr std::array<int, 95> ArialBoldWidths = {
    569,  682,  971,  1139, 1139, 1821, 1479, 487,  682,  682,  797,  1196, 569,  682,  569,  569,
    1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 682,  682,  1196, 1196, 1196, 1251,
    1997, 1479, 1479, 1479, 1479, 1366, 1251, 1593, 1479, 569,  1139, 1479, 1251, 1706, 1479, 1593,
    1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366, 1366, 1251, 682,  569,  682,  1196, 1139,
    682,  1139, 1251, 1139, 1251, 1139, 682,  1251, 1251, 569,  569,  1139, 569,  1821, 1251, 1251,
    1251, 1251, 797,  1139, 682,  1251, 1139, 1593, 1139, 1139, 1024, 797,  573,  797,  1196};

} // namespace

QStringList CutTexts(QWidget* window) {
    QStringList cut;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) {
            continue;
        }
        const QRect room = label->contentsRect();
        // A wrapped label can break its lines to fit, so its width is given as 0 and only its
        // height can be too large. A single line is measured both ways.
        const QSize needed = label->wordWrap()
                                 ? QSize(0, label->heightForWidth(room.width()))
                                 : label->fontMetrics().size(Qt::TextSingleLine, label->text());
        if (needed.width() > room.width() || needed.height() > room.height()) {
            cut << label->objectName();
        }
    }
    for (QRadioButton* option : window->findChildren<QRadioButton*>()) {
        // The size hint of an option includes its circle, so it is compared with the full width.
        if (option->sizeHint().width() > option->width()) {
            cut << option->objectName();
        }
    }
    // Push buttons' size hints hold a minimum width of their own; the text is what counts.
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        const QString text = QString(button->text()).remove(u'&');
        // Six pixels are kept free beside the text: a text 40 pixels wide passes in a button of 46
        // and counts as cut in one of 45.
        if (button->fontMetrics().horizontalAdvance(text) + 6 > button->width()) {
            cut << button->objectName();
        }
    }
    for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        // A title can fail in two ways: its label reaches outside the frame, or the style gave the
        // label less width than the text needs.
        const QRect title = GroupPart(frame, QStyle::SC_GroupBoxLabel);
        if (!frame->rect().contains(title) ||
            title.width() < frame->fontMetrics().horizontalAdvance(frame->title())) {
            cut << frame->objectName();
        }
    }
    return cut;
}

// Finds texts that leave one of their containers and texts that meet something another control
// draws. Which control lies on top is not looked at, so "under" in the result means an overlap,
// whatever the stacking order.
QStringList CoveredTexts(QWidget* window) {
    QStringList covered;
    const QList<QWidget*> controls = Controls(window);
    for (QWidget* control : controls) {
        const QRect text = InWindow(control, TextRect(control), window);
        if (text.isEmpty()) {
            continue;
        }
        // Goes outwards to the window and stops at the first container that does not hold the
        // whole text, so a text is reported as out of one container at most.
        for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
            if (!InWindow(up, up->rect(), window).contains(text)) {
                covered << control->objectName() + " out of " + up->objectName();
                break;
            }
            if (up == window) {
                break;
            }
        }
        for (QWidget* other : controls) {
            if (other == control) {
                continue;
            }
            // The drawn parts count, not the control's rectangle. A text inside a group box is
            // therefore no fault unless it touches the border or the caption. An empty part, as of
            // a label without a text, intersects nothing.
            const QList<QRect> parts = DrawnParts(other);
            if (std::any_of(parts.cbegin(), parts.cend(), [&](const QRect& part) {
                    return InWindow(other, part, window).intersects(text);
                })) {
                covered << control->objectName() + " under " + other->objectName();
            }
        }
    }
    return covered;
}

QString ArialMismatch(const QString& family) {
    QStringList differences;
    QString found;
    for (const bool bold : {false, true}) {
        QFont font(family);
        font.setBold(bold);
        QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid()) {
            return "no font at all for " + family;
        }
        // Qt puts another font in the place of a family it does not have, so the name of the font
        // really used is kept for the message.
        found = raw.familyName();
        // At one pixel to the font unit the measures are the font's own, with no hinting.
        const qreal em = raw.unitsPerEm();
        raw.setPixelSize(em);
        // Both sides are taken as fractions of the em, so fonts with other units can match: 667 of
        // 1000 and 1366 of 2048 both come to about 0.667. A difference of up to a thousandth of an
        // em passes.
        const auto apart = [em](qreal measure, int arial) {
            return std::abs(measure / em - qreal(arial) / ArialEm) > 0.001;
        };
        const char* const style = bold ? "bold " : "";
        // The gap between lines is left out: Liberation's second version has none, and a wrapped
        // label grows to its lines.
        if (apart(raw.ascent(), ArialAscent) || apart(raw.descent(), ArialDescent)) {
            differences << QString("%1height").arg(style);
        }
        QString letters;
        for (char c = ' '; c <= '~'; ++c) {
            letters += QLatin1Char(c);
        }
        const QList<quint32> glyphs = raw.glyphIndexesForString(letters);
        const QList<QPointF> advances =
            raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        const auto& widths = bold ? ArialBoldWidths : ArialWidths;
        int unlike = 0;
        for (qsizetype i = 0; i < letters.size(); ++i) {
            // A letter without an advance counts as unlike. The test of the index comes first, so
            // that the list is not read past its end.
            unlike += i >= advances.size() || apart(advances[i].x(), widths[size_t(i)]) ? 1 : 0;
        }
        if (unlike > 0) {
            differences << QString("%1widths of %2 letters").arg(style).arg(unlike);
        }
    }
    if (differences.isEmpty()) {
        return {};
    }
    return QString("%1 is %2, whose %3 are not Arial's")
        .arg(family, found, differences.join(QLatin1String(", ")));
}

// The font is checked along with the layout, because the sizes measured by the other two checks
// depend on it.
QStringList UnreadableTexts(QWidget* window) {
    QStringList faults = CutTexts(window) + CoveredTexts(window);
    const QString arial = ArialMismatch();
    if (!arial.isEmpty()) {
        faults << arial;
    }
    return faults;
}

QWidget* WindowDriver::WindowOf(Window window) const {
    switch (window) {
    case Window::Main:
        return Main();
    case Window::Weaps:
        return Weaps();
    case Window::Output:
        return Output();
    case Window::About:
        return About();
    }
    return nullptr;
}

// Box, Option, Graphic and OutputText look the control up at each call and keep no pointer, so
// none is left over from a window that has since closed.
QLineEdit* WindowDriver::Box(const QString& name) const {
    return Child<QLineEdit>(Weaps(), name);
}

QRadioButton* WindowDriver::Option(const QString& name) const {
    return Child<QRadioButton>(Weaps(), name);
}

QComboBox* WindowDriver::Graphic() const {
    return Child<QComboBox>(Weaps(), "cmbWeapID");
}

QPlainTextEdit* WindowDriver::OutputText() const {
    return Child<QPlainTextEdit>(Output(), "txtOutput");
}

// Options are clicked near their left edge and other buttons in the middle: an option 20 pixels
// high is clicked at (6, 10). The button may be gone after Settle if the click closed its window,
// so it is not used again.
void WindowDriver::Click(QAbstractButton* button) {
    // Radio buttons lie over each other; their indicator is theirs alone.
    const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(6, button->height() / 2)
                                                          : button->rect().center();
    WaitForFrames();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
}

void WindowDriver::Click(QWidget* window, const QString& button) {
    Click(Child<QAbstractButton>(window, button));
}

void WindowDriver::Select(const QString& option) {
    Click(Option(option));
}

// The keys go in at the cursor and the text already there stays. A caller who wants only the new
// text clears the box first, as Do does for the second sword.
void WindowDriver::Type(const QString& box, const QString& text) {
    QTest::keyClicks(Box(box), text);
}

// Rows count from 0. Home makes the result independent of the earlier choice: row 2 is Home and
// then Down twice, the third entry.
void WindowDriver::PickGraphic(int row) {
    QComboBox* list = Graphic();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < row; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
    }
}

void WindowDriver::TriggerMenu(const QString& menu, const QString& item) {
    auto* m = Child<QMenu>(Main(), menu);
    for (QAction* action : m->actions()) {
        if (action->objectName() == item) {
            WaitForFrames();
            // Triggers the action itself without opening the menu; a disabled action does nothing.
            // The function returns straight afterwards, since the item may have closed the window
            // that holds the menu.
            action->trigger();
            Settle();
            return;
        }
    }
    QFAIL(qPrintable("no menu item " + item));
}

void WindowDriver::UserActivates(QWidget* window) {
    QVERIFY(IsOpen(window));
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        // This only asks for activation and does not wait for it, unlike the way through xdotool
        // below.
        window->activateWindow();
        return;
    }
    // As a task bar does: through the window manager.
    QProcess xdotool;
    // With --sync, xdotool returns once the window is active, so the caller need not wait for the
    // window manager.
    xdotool.start("xdotool", {"windowactivate", "--sync", QString::number(window->winId())});
    QVERIFY2(xdotool.waitForFinished(10000) && xdotool.exitCode() == 0,
             qPrintable("xdotool windowactivate: " + xdotool.errorString() +
                        xdotool.readAllStandardError()));
}

void WindowDriver::WindowManagerCloses(QWidget* window) {
    QVERIFY(IsOpen(window));
    WaitForFrames();
    const QPointer<QWidget> closing(window);
    const QString title = window->windowTitle();
#ifdef Q_OS_WIN
    // As the close box and the window menu's Close send it.
    PostMessageW(HWND(window->winId()), WM_SYSCOMMAND, SC_CLOSE, 0);
#else
    if (qEnvironmentVariableIsSet("SWAYSOCK")) {
        // sway draws the title bar, on Wayland and for Xwayland's windows alike.
        QString id;
        QVERIFY2(QTest::qWaitFor([&] { return !(id = SwayContainerOf(title)).isEmpty(); }, 5000),
                 qPrintable("sway does not know " + title));
        const QString answer = RunProgram("swaymsg", {"[con_id=" + id + "]", "kill"});
        QVERIFY2(QJsonDocument::fromJson(answer.toUtf8()).array().at(0)["success"].toBool(),
                 qPrintable("swaymsg kill: " + answer));
    } else if (OnX11()) {
        // As the title bar or a task bar's Close asks it of the window manager, which then asks
        // the program.
        QVERIFY2(AskX11WindowManagerToClose(window), "no X11 connection to ask through");
    } else if (OnWayland() && UnderKWin()) {
        // KWin draws the title bar; its scripts act as the close box does. The first script of
        // a new session may find no windows yet, though they are up (a known retry): it is run
        // again, a second apart, until the window goes.
        const QString script = QStringLiteral("const all = workspace.windowList ?"
                                              " workspace.windowList() : workspace.clientList();"
                                              "for (const c of all) {"
                                              " if (c.caption == %1) c.closeWindow(); }")
                                   .arg(JsString(title));
        const int retries = RetryBound("kwin-script-windows");
        int runs = 0;
        do {
            QVERIFY2(RunKWinScript(script), "KWin took no script");
            ++runs;
        } while (!QTest::qWaitFor([&closing] { return !IsOpen(closing); }, 1000) &&
                 runs <= retries);
        if (runs > 1) {
            NoteRetry("kwin-script-windows",
                      QString("%1 still open; the script ran %2 times").arg(title).arg(runs));
        }
    } else {
        // Under weston and mutter, and offscreen, the title bar is Qt's own: its close box asks
        // for the close from the event loop.
        QMetaObject::invokeMethod(
            window->windowHandle(),
            [handle = QPointer<QWindow>(window->windowHandle())] {
                if (handle) {
                    handle->close();
                }
            },
            Qt::QueuedConnection);
    }
#endif
    QVERIFY2(QTest::qWaitFor([&closing] { return !IsOpen(closing); }, 10000),
             qPrintable(title + " is still open"));
    Settle();
}

// By default a failed QVERIFY returns only from the function it stands in. The test is then marked
// as failed but goes on, so a caller that needs the weapon window has to check for itself.
void WindowDriver::GoToWeapons() {
    Click(Main(), "cmdWeaps");
    QVERIFY(IsOpen(Weaps()));
}

void WindowDriver::TypeMossSword() {
    for (const golden::Field& field : golden::MossSwordFields) {
        Type(field.box, field.value);
    }
}

// Needs the weapon window open and its boxes empty, because typing adds to what they hold. Filling
// the form twice would put the values in twice.
void WindowDriver::FillMossSword() {
    Select("optSword");
    Select("optOnehand");
    Select("Option1");
    TypeMossSword();
    PickGraphic(2);
}

void WindowDriver::MakeMossSword() {
    FillMossSword();
    Click(Weaps(), "cmdGenerate");
}

// Sends the context menu event straight to the box. QLineEdit pops its menu up without blocking,
// as a child named "qt_edit_menu", so it can be found as soon as the event has been handled.
void WindowDriver::BoxMenu(QLineEdit* box, const QString& item) {
    const QPoint at = box->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &event);
    auto* menu = box->findChild<QMenu*>("qt_edit_menu");
    QVERIFY(menu);
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions()) {
        // Strips the mnemonic and the shortcut: "&Paste\tCtrl+V" is compared as "Paste".
        if (a->text().remove('&').section('\t', 0, 0) == item) {
            chosen = a;
        }
    }
    QVERIFY2(chosen && chosen->isEnabled(), qPrintable(item));
    chosen->trigger();
    // Triggering an action from code leaves the menu open, so it is closed by hand. Settle then
    // lets it be deleted, before another call could find the old one.
    menu->close();
    Settle();
}

// Keys and Menu paste at the box's cursor, Middle and Drop at a point four pixels from the right
// edge. That point is the end of the text as long as the text is shorter than the box.
void WindowDriver::PasteAtEnd(QLineEdit* box, Paste how, const QString& text) {
    const QPoint end(box->width() - 4, box->height() / 2);
    switch (how) {
    case Paste::Keys:
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(box, QKeySequence::Paste);
        return;
    case Paste::Menu:
        QGuiApplication::clipboard()->setText(text);
        BoxMenu(box, "Paste");
        return;
    case Paste::Middle:
        // The middle button pastes from the selection, not from the ordinary clipboard. Platforms
        // without a selection, such as Windows, ignore this text.
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
        QTest::mouseClick(box, Qt::MiddleButton, Qt::NoModifier, end);
        return;
    case Paste::Drop: {
        // Both events only point to the data, so it has to live until the drop has been handled.
        QMimeData data;
        data.setText(text);
        // Qt gives a drop to the widget that took the drag on entering.
        QDragEnterEvent enter(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDropEvent drop(end, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        QVERIFY(drop.isAccepted());
        return;
    }
    }
}

void WindowDriver::Do(Step step) {
    const auto close = [step](QWidget* window) {
        QVERIFY2(window, qPrintable(Name(step)));
        WaitForFrames();
        window->close();
        Settle();
    };
    const auto minimise = [step](QWidget* window) {
        QVERIFY2(IsOpen(window), qPrintable(Name(step)));
        WaitForFrames();
        // An X11 window manager's minimise button is there once it has taken the window on
        // screen, or the window is minimised already (along with its owner). Windows hides an
        // owned window, unminimised, while its owner is minimised.
        if (OnX11()) {
            QVERIFY2(QTest::qWaitFor(
                         [window] {
                             return window->isMinimized() || window->windowHandle()->isExposed();
                         },
                         5000),
                     qPrintable(Name(step)));
        }
        // A compositor may lose the minimise of a window that it is still taking on (weston, now
        // and then, for a window just shown); it has taken it on once it has activated it. A
        // window that it does not activate is minimised a second later all the same.
        if (OnWayland()) {
            (void)QTest::qWaitFor([window] { return window->isActiveWindow(); }, 1000);
        }
        window->setWindowState(Qt::WindowMinimized);
        Settle();
    };
    switch (step) {
    case Step::Go:
        Click(Main(), "cmdWeaps");
        return;
    case Step::Back:
        Click(Weaps(), "cmdBack");
        return;
    case Step::Exit:
        TriggerMenu("mnuFile", "mnuExit");
        return;
    case Step::About:
        TriggerMenu("mnuHelp", "mnuAbout");
        return;
    case Step::Generate:
        MakeMossSword();
        return;
    case Step::GenerateAgain: {
        QWidget* before = Output();
        Box("txtName")->clear();
        Type("txtName", "Second Sword");
        Click(Weaps(), "cmdGenerate");
        // The open output window is brought back, not a second one made.
        QCOMPARE(Output(), before);
        return;
    }
    case Step::MinimiseOutput:
        minimise(Output());
        return;
    case Step::MinimiseAbout:
        minimise(About());
        return;
    case Step::CloseMain:
        close(Main());
        return;
    case Step::CloseWeaps:
        close(Weaps());
        return;
    case Step::CloseOutput:
        close(Output());
        return;
    case Step::CloseAbout:
        close(About());
        return;
    case Step::CloseWeapsByWindowManager:
        WindowManagerCloses(Weaps());
        return;
    }
    QFAIL(qPrintable("no such " + Name(step)));
}

// Sorted by object name, so that a comparison with an expected list does not depend on the order
// of the loop.
QStringList WindowDriver::OpenWindows() const {
    QStringList open;
    for (QWidget* w : {Main(), Weaps(), Output(), About()}) {
        if (IsOpen(w)) {
            open << w->objectName();
        }
    }
    open.sort();
    return open;
}

QStringList WindowDriver::MinimisedWindows() const {
    QStringList minimised;
    for (QWidget* w : {Main(), Weaps(), Output(), About()}) {
        // A minimised window counts only while it is also open, so this list is always part of
        // what OpenWindows gives.
        if (IsOpen(w) && w->isMinimized()) {
            minimised << w->objectName();
        }
    }
    minimised.sort();
    return minimised;
}

} // namespace tolvane::testing
