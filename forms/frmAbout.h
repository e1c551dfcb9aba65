#pragma once

#include <QDialog>

#include "ui_frmAbout.h"

namespace tolvane {

class Session;

// Names the tool and its version, and starts the system information program.
class frmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(Session& session);

private:
    void cmdOK_Click();
    void cmdSysInfo_Click();

    Session& session_;
    Ui::frmAbout ui;
};

} // namespace tolvane
