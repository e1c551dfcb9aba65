#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace tolvane {

// The windows of one run, each null while it is closed.
struct RunWindows {
    QPointer<QWidget> main;
    QPointer<QWidget> weaps;
    QPointer<QWidget> output;
    QPointer<QWidget> about;
};

// How the run's windows are shown on each platform: which window owns the output and About
// windows (owned windows on Windows, transient on X11, children on Wayland), and how a window
// comes to the front or back from minimised where the platform lets a program do neither.
class OwnedWindows final : public QObject {
    Q_OBJECT
public:
    explicit OwnedWindows(const RunWindows& windows);

    // Shows a window of the run, centred; an owned window has no task bar button of its own.
    void Show(QWidget* window, bool owned);
    // Restores a minimised window too. Returns false when the window is not open.
    bool BringToFront(QWidget* window);

    // The window that an open output or About window belongs to and stays above: the weapon
    // window for the output window and the start window for About, or the other of the two
    // while only that one is open; null when neither is.
    QWidget* OwnerOf(const QWidget* window) const;
    // Gives the owned windows the owners they should have now, after a window opened or closed.
    void AttachOwnedWindows();
    // An owned window may stay minimised only while the window that brings it back is open:
    // "Generate!" for the output window, Help > About for the About window.
    void KeepOwnedWindowsReachable();
    // The run is ending: no window is shown again.
    void Stop();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Gives an owned window the owner it should have now; shows it again when that changes.
    void Attach(QWidget* window);
    // A Wayland client never learns that a window was minimised: Qt's own title bar tells us
    // when it asks for it, and the window comes back as the other platforms' do.
    void Minimising(QWidget* window);

    const RunWindows& windows_;
    QWindow owner_; // never shown; owns an owned window while no window of the run can
    bool ended_ = false;
};

} // namespace tolvane
