#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <array>

namespace tolvane {

struct Variables;
class MessageBoxes;
class RunControl;
class Platform;

// Opens the windows of one run and ends the run when the last of them has closed.
// Each window is made fresh when it opens and deleted when it closes.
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

    Variables& vars() const { return vars_; }
    MessageBoxes& messages() const { return messages_; }
    Platform& platform() const { return platform_; }

    // The open windows, or null.
    QWidget* mainWindow() const { return main_; }
    QWidget* weapsWindow() const { return weaps_; }
    QWidget* outputWindow() const { return output_; }
    QWidget* aboutWindow() const { return about_; }

    // The window that an open output or About window belongs to and stays above: the weapon
    // window for the output window and the start window for About, or the other of the two
    // while only that one is open; null when neither is.
    QWidget* OwnerOf(const QWidget* window) const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Every window of the run, open or null.
    std::array<QWidget*, 4> Windows() const;
    // Restores a minimised window too. Returns false when the window is not open.
    bool BringToFront(QWidget* window);
    // An owned window has no task bar button of its own.
    void Present(QWidget* window, bool owned);
    // Gives an owned window the owner it should have now; shows it again when that changes.
    void Attach(QWidget* window);
    void AttachOwnedWindows();
    void CheckAnyWindowOpen();
    // An owned window may stay minimised only while the window that brings it back is open:
    // "Generate!" for the output window, Help > About for the About window.
    void KeepOwnedWindowsReachable();
    // A Wayland client never learns that a window was minimised: Qt's own title bar tells us
    // when it asks for it, and the window comes back as the other platforms' do.
    void Minimising(QWidget* window);

    Variables& vars_;
    MessageBoxes& messages_;
    RunControl& run_;
    Platform& platform_;
    QWindow owner_; // never shown; owns an owned window while no window of the run can
    QPointer<QWidget> main_;
    QPointer<QWidget> weaps_;
    QPointer<QWidget> output_;
    QPointer<QWidget> about_;
    bool ended_ = false;
};

} // namespace tolvane
