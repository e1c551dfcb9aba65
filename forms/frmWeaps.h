#pragma once

#include <QPointer>
#include <QWidget>

#include "ScriptBuilder.h"
#include "ui_frmWeaps.h"

namespace tolvane {

class MessageBoxes;
struct Variables;

// The weapon window: the user's choices and values for one weapon, and "Generate!".
class frmWeaps final : public QWidget {
    Q_OBJECT
public:
    frmWeaps(Variables& vars, MessageBoxes& messages);

signals:
    // A script was built and waits in the generator state.
    void outputRequested();
    void homeRequested();

protected:
    bool event(QEvent* event) override;

private:
    void optSword_Click();
    void optMace_Click();
    void optBow_Click();
    void optAxe_Click();
    void optStaff_Click();
    void optOnehand_Click();
    void optTwohand_Click();
    void optCraftyes_Click();
    void Option1_Click();
    void cmdGenerate_Click();
    void cmdReset_Click();
    void cmdBack_Click();

    void SetCraftingBoxes(bool locked);
    // Where the user fills in what a refusal was about.
    void FocusOn(MissingInput missing);

    Variables& vars_;
    MessageBoxes& messages_;
    Ui::frmWeaps ui;
    QPointer<QWidget> focusOnActivation_;
};

} // namespace tolvane
