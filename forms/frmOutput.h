#pragma once

#include <QWidget>

#include "ui_frmOutput.h"

namespace tolvane {

class MessageBoxes;
struct Variables;

// Shows the finished script for copying.
class frmOutput final : public QWidget {
    Q_OBJECT
public:
    frmOutput(const Variables& vars, MessageBoxes& messages);

signals:
    // The answers to "Do you want to make another?".
    void anotherRequested();
    void exitRequested();

private:
    void OKButton_Click();

    MessageBoxes& messages_;
    Ui::frmOutput ui;
};

} // namespace tolvane
