#pragma once

#include <QDialog>

#include "ui_frmAbout.h"

namespace tolvane {

class MessageBoxes;
class Platform;

// Names the tool and its version, and starts the system information program.
class frmAbout final : public QDialog {
    Q_OBJECT
public:
    frmAbout(MessageBoxes& messages, Platform& platform);

private:
    void cmdOK_Click();
    void cmdSysInfo_Click();

    MessageBoxes& messages_;
    Platform& platform_;
    Ui::frmAbout ui;
};

} // namespace tolvane
