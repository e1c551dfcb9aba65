#pragma once

#include <QObject>
#include <QWidget>

#include <array>

#include "OwnedWindows.h"

namespace tolvane {

struct Variables;
class MessageBoxes;
class RunControl;
class Platform;

// Opens the windows of one run, carries out the moves between them that the windows ask for,
// and ends the run when the last of them has closed. Each window is made fresh when it opens
// and deleted when it closes.
class Session final : public QObject {
    Q_OBJECT
public:
    Session(Variables& vars, MessageBoxes& messages, RunControl& run, Platform& platform);
    ~Session() override;

    void OpenMain();
    void OpenWeaps();
    // Brings an open output window to the front instead of making a second one.
    void OpenOutput();
    void OpenAbout();
    void EndRun();

    // The open windows, or null.
    QWidget* mainWindow() const { return windows_.main; }
    QWidget* weapsWindow() const { return windows_.weaps; }
    QWidget* outputWindow() const { return windows_.output; }
    QWidget* aboutWindow() const { return windows_.about; }

    QWidget* OwnerOf(const QWidget* window) const { return owned_.OwnerOf(window); }

private:
    // Every window of the run, open or null.
    std::array<QWidget*, 4> Windows() const;
    // One window gives way to another: it closes first, so that the two are never open
    // together, and the run goes on into the next.
    void Replace(QWidget* closing, void (Session::*open)());
    void Present(QWidget* window, bool owned);
    void CheckAnyWindowOpen();

    Variables& vars_;
    MessageBoxes& messages_;
    RunControl& run_;
    Platform& platform_;
    RunWindows windows_;
    OwnedWindows owned_{windows_};
    bool ended_ = false;
};

} // namespace tolvane
