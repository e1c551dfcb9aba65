#include "frmOutput.h"

#include <QGuiApplication>

#include "Appearance.h"
#include "MessageBoxes.h"
#include "Variables.h"
#include "WindowSystem.h"
#include "X11Windows.h"

namespace tolvane {

namespace {

// Qt's word wrap slows with the square of an unbroken word's length, so a script holding a huge
// word (a pasted block of text) would hang the window. Such a word wraps anywhere in either
// mode, so then everything may.
bool HasHugeWord(const QString& text) {
    constexpr int huge = 4096;
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > huge) {
            return true;
        }
    }
    return false;
}

} // namespace

frmOutput::frmOutput(const Variables& vars, MessageBoxes& messages) : messages_(messages) {
    ui.setupUi(this);
    // A tool window's frame on Windows. On X11 a tool window is a utility window, which KDE
    // hides while another program is active; a dialog stays, above its owner.
    const bool x11 = OnX11();
    setWindowFlags((x11 ? Qt::Dialog : Qt::Tool) | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(ToolCaption(u" - Output - "));
    setWindowIcon(ToolIcon());
    KeepOffTheTaskBar(this);
    LayOutInTwips(this);
    SetArialPointSize(ui.txtOutput, 11.25, false);
    ShareScrollBarPalette(ui.txtOutput);

    const QString& script = vars.strOutput;
    if (HasHugeWord(script)) {
        ui.txtOutput->setWordWrapMode(QTextOption::WrapAnywhere);
    }
    ui.txtOutput->SetScript(script);
    connect(ui.OKButton, &QPushButton::clicked, this, &frmOutput::OKButton_Click);
}

void frmOutput::OKButton_Click() {
    const MessageAnswer answer = messages_.Show(
        this, Message{QStringLiteral("Do you want to make another?"), QStringLiteral("Exit?"),
                      MessageIcon::Question, MessageButtons::YesNo});
    if (answer == MessageAnswer::Yes) {
        emit anotherRequested();
    } else {
        emit exitRequested();
    }
}

} // namespace tolvane
