#pragma once

#include <QMainWindow>

#include "ui_frmMain.h"

namespace tolvane {

// The start window: greets the user and leads to the weapon generator.
class frmMain final : public QMainWindow {
    Q_OBJECT
public:
    frmMain();

signals:
    void weaponsRequested();
    void exitRequested();
    void aboutRequested();

private:
    void cmdWeaps_Click();
    void mnuExit_Click();
    void mnuAbout_Click();

    Ui::frmMain ui;
};

} // namespace tolvane
