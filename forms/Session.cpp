#include "Session.h"

#include "RunControl.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "frmOutput.h"
#include "frmWeaps.h"

namespace tolvane {

Session::Session(Variables& vars, MessageBoxes& messages, RunControl& run, Platform& platform)
    : vars_(vars), messages_(messages), run_(run), platform_(platform) {}

Session::~Session() {
    ended_ = true;
    owned_.Stop();
    for (QWidget* window : Windows()) {
        delete window;
    }
}

std::array<QWidget*, 4> Session::Windows() const {
    return {windows_.about.data(), windows_.output.data(), windows_.weaps.data(),
            windows_.main.data()};
}

void Session::OpenMain() {
    auto* main = new frmMain();
    connect(main, &frmMain::weaponsRequested, this,
            [this] { Replace(windows_.main, &Session::OpenWeaps); });
    connect(main, &frmMain::aboutRequested, this, &Session::OpenAbout);
    connect(main, &frmMain::exitRequested, this, &Session::EndRun);
    windows_.main = main;
    Present(main, false);
    owned_.AttachOwnedWindows();
}

void Session::OpenWeaps() {
    auto* weaps = new frmWeaps(vars_, messages_);
    connect(weaps, &frmWeaps::outputRequested, this, &Session::OpenOutput);
    connect(weaps, &frmWeaps::homeRequested, this,
            [this] { Replace(windows_.weaps, &Session::OpenMain); });
    windows_.weaps = weaps;
    Present(weaps, false);
    owned_.AttachOwnedWindows();
}

void Session::OpenOutput() {
    if (owned_.BringToFront(windows_.output)) {
        return;
    }
    auto* output = new frmOutput(vars_, messages_);
    connect(output, &frmOutput::anotherRequested, output, &QWidget::close);
    connect(output, &frmOutput::exitRequested, this, &Session::EndRun);
    windows_.output = output;
    Present(output, true);
}

void Session::OpenAbout() {
    if (owned_.BringToFront(windows_.about)) {
        return;
    }
    windows_.about = new frmAbout(messages_, platform_);
    Present(windows_.about, true);
}

void Session::Replace(QWidget* closing, void (Session::*open)()) {
    if (closing) {
        closing->close();
    }
    (this->*open)();
}

void Session::EndRun() {
    if (ended_) {
        return;
    }
    ended_ = true;
    owned_.Stop();
    for (QWidget* window : Windows()) {
        if (window) {
            window->hide();
        }
    }
    run_.EndRun();
}

void Session::Present(QWidget* window, bool owned) {
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Counting the windows ourselves: Qt would not count the output tool window, and would end
    // the run in the moment between one window closing and the next one opening.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    connect(window, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(this, &Session::CheckAnyWindowOpen, Qt::QueuedConnection);
    });
    owned_.Show(window, owned);
}

void Session::CheckAnyWindowOpen() {
    for (const QWidget* window : Windows()) {
        if (window && window->isVisible()) {
            owned_.AttachOwnedWindows();
            owned_.KeepOwnedWindowsReachable();
            return;
        }
    }
    EndRun();
}

} // namespace tolvane
