#pragma once

#include <QMainWindow>

#include "ui_frmMain.h"

namespace tolvane {

class Session;

// The start window: greets the user and leads to the weapon generator.
class frmMain final : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(Session& session);

private:
    void cmdWeaps_Click();
    void mnuExit_Click();
    void mnuAbout_Click();

    Session& session_;
    Ui::frmMain ui;
};

} // namespace tolvane
