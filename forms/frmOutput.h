#pragma once

#include <QWidget>

#include "ui_frmOutput.h"

namespace tolvane {

class Session;

// Shows the finished script for copying.
class frmOutput final : public QWidget {
    Q_OBJECT
public:
    explicit frmOutput(Session& session);

private:
    void OKButton_Click();

    Session& session_;
    Ui::frmOutput ui;
};

} // namespace tolvane
