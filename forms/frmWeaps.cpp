/*
 * Runs the weapon window, where choices and typed values take two different paths. Each option
 * writes its choice into the shared Variables as soon as it is selected, while the boxes and the
 * graphic list are read only when the user generates. GenerateScript then checks both, and its
 * result decides between a message, a signal that the script is ready, and moving the focus to
 * what is missing. Changing to another window is left to whoever receives the signals.
 */
#include "frmWeaps.h"

#include <QApplication>

#include <utility>

#include "Appearance.h"
#include "Catalogue.h"
#include "MessageBoxes.h"
#include "ScriptBuilder.h"

namespace tolvane {

namespace {

// An option's handler runs when the option becomes selected, never on a click that leaves it
// as it was.
template <typename Handler>
void OnSelected(QRadioButton* option, frmWeaps* window, Handler handler) {
    // Going from Sword to Mace makes both buttons emit toggled, Sword with false and Mace with
    // true, so only Mace's handler runs. Passing the window as context ends the connection when
    // the window is destroyed.
    QObject::connect(option, &QRadioButton::toggled, window, [window, handler](bool checked) {
        if (checked) {
            (window->*handler)();
        }
    });
}

} // namespace

frmWeaps::frmWeaps(Variables& vars, MessageBoxes& messages) : vars_(vars), messages_(messages) {
    ui.setupUi(this);
    setWindowTitle(ToolCaption(u" - Weapons - "));
    setWindowIcon(ToolIcon());
    LayOutInTwips(this);

    // Rows go in unfiltered and in table order, headings included, so the list's current index can
    // serve directly as an index into GraphicTable.
    for (const GraphicRow& row : GraphicTable) {
        ui.cmbWeapID->addItem(row.text.toString());
    }
    // A combo box selects its first item by itself when filled, which here would be a heading.
    // With -1 nothing is selected until the user picks a row.
    ui.cmbWeapID->setCurrentIndex(-1);

    OnSelected(ui.optSword, this, &frmWeaps::optSword_Click);
    OnSelected(ui.optMace, this, &frmWeaps::optMace_Click);
    OnSelected(ui.optBow, this, &frmWeaps::optBow_Click);
    OnSelected(ui.optAxe, this, &frmWeaps::optAxe_Click);
    OnSelected(ui.optStaff, this, &frmWeaps::optStaff_Click);
    OnSelected(ui.optOnehand, this, &frmWeaps::optOnehand_Click);
    OnSelected(ui.optTwohand, this, &frmWeaps::optTwohand_Click);
    OnSelected(ui.optCraftyes, this, &frmWeaps::optCraftyes_Click);
    OnSelected(ui.Option1, this, &frmWeaps::Option1_Click);
    connect(ui.cmdGenerate, &QPushButton::clicked, this, &frmWeaps::cmdGenerate_Click);
    connect(ui.cmdReset, &QPushButton::clicked, this, &frmWeaps::cmdReset_Click);
    connect(ui.cmdBack, &QPushButton::clicked, this, &frmWeaps::cmdBack_Click);
}

void frmWeaps::optSword_Click() {
    ChooseWeaponClass(vars_, WeaponClassChoice::Sword);
}
void frmWeaps::optMace_Click() {
    ChooseWeaponClass(vars_, WeaponClassChoice::Mace);
}
void frmWeaps::optBow_Click() {
    ChooseWeaponClass(vars_, WeaponClassChoice::Bow);
}
void frmWeaps::optAxe_Click() {
    ChooseWeaponClass(vars_, WeaponClassChoice::Axe);
}
void frmWeaps::optStaff_Click() {
    ChooseWeaponClass(vars_, WeaponClassChoice::Staff);
}
void frmWeaps::optOnehand_Click() {
    ChooseHands(vars_, HandsChoice::One);
}
void frmWeaps::optTwohand_Click() {
    ChooseHands(vars_, HandsChoice::Two);
}

void frmWeaps::optCraftyes_Click() {
    SetCraftingBoxes(false);
    ChooseCrafting(vars_, CraftingChoice::Yes);
}

void frmWeaps::Option1_Click() {
    SetCraftingBoxes(true);
    ChooseCrafting(vars_, CraftingChoice::No);
}

// Both directions empty the three boxes, so turning crafting off and on again loses what was typed
// there. Locked boxes are read-only rather than disabled, and the dark base colour shows the
// difference.
void frmWeaps::SetCraftingBoxes(bool locked) {
    for (QLineEdit* box : {ui.txtResource1, ui.txtResource2, ui.txtBS}) {
        box->setReadOnly(locked);
        if (locked) {
            QPalette palette = box->palette();
            palette.setColor(QPalette::Base, QColor(64, 64, 64));
            box->setPalette(palette);
        } else {
            // An empty palette sets no colour of its own, so the box follows the system's
            // colours again, through any later change of theme.
            box->setPalette(QPalette());
        }
        box->clear();
    }
}

void frmWeaps::cmdGenerate_Click() {
    ScriptInputs in;
    in.definitionName = ui.txtItemdef->text();
    in.weaponName = ui.txtName->text();
    in.color = ui.txtColor->text();
    in.damageMin = ui.txtDammin->text();
    in.damageMax = ui.txtDammax->text();
    in.requiredStrength = ui.txtStrength->text();
    in.weight = ui.txtWeight->text();
    in.hitPoints = ui.txtHP->text();
    in.resourceAmount = ui.txtResource1->text();
    in.resourceDefinitionName = ui.txtResource2->text();
    in.blacksmithing = ui.txtBS->text();
    // This is -1 while nothing is selected, which GenerateScript answers with a warning, not a
    // refusal.
    in.graphicRow = ui.cmbWeapID->currentIndex();

    const GenerateResult result = GenerateScript(vars_, in);
    // A refusal carries a message, but so can a built script. In that case the warning is shown
    // first and the output is requested after it.
    if (result.message) {
        messages_.Show(this, *result.message);
    }
    if (result.built()) {
        emit outputRequested();
    } else if (result.missing) {
        // The refusal does not say which box; the focus does, for keyboard and screen reader
        // users alike.
        FocusOn(*result.missing);
    }
}

// Needs a case for each MissingInput value: one without a case would leave the target null and the
// call after the switch would go through a null pointer. For a missing choice, one option of the
// group takes the focus without being selected by this code.
void frmWeaps::FocusOn(MissingInput missing) {
    QWidget* target = nullptr;
    switch (missing) {
    case MissingInput::WeaponClass:
        target = ui.optSword;
        break;
    case MissingInput::Hands:
        target = ui.optTwohand;
        break;
    case MissingInput::Crafting:
        target = ui.optCraftyes;
        break;
    case MissingInput::DefinitionName:
        target = ui.txtItemdef;
        break;
    case MissingInput::WeaponName:
        target = ui.txtName;
        break;
    case MissingInput::DamageMin:
        target = ui.txtDammin;
        break;
    case MissingInput::DamageMax:
        target = ui.txtDammax;
        break;
    case MissingInput::RequiredStrength:
        target = ui.txtStrength;
        break;
    case MissingInput::Weight:
        target = ui.txtWeight;
        break;
    case MissingInput::HitPoints:
        target = ui.txtHP;
        break;
    }
    // As Tab would: an option gets the focus frame, a box's text is selected.
    target->setFocus(Qt::TabFocusReason);
    // The closed message box hands the activation back to this window only later, and the
    // window system may then put the focus back where it was; it goes here instead.
    focusOnActivation_ = QApplication::activeWindow() == this ? nullptr : target;
}

// The base class handles the event first, so that the focus set here has the last word.
bool frmWeaps::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate && focusOnActivation_) {
        // The target is cleared before it gets the focus, so it is used for one activation and
        // later ones leave the focus alone. The QPointer turns null by itself if the widget is
        // destroyed in the meantime.
        std::exchange(focusOnActivation_, nullptr)->setFocus(Qt::TabFocusReason);
    }
    return handled;
}

// Empties the eleven text boxes only. The options, the chosen graphic and everything in vars_
// stay, so generating right afterwards is refused for a blank field, not for a missing choice.
// Read-only crafting boxes are cleared too, as clear() is not user input.
void frmWeaps::cmdReset_Click() {
    for (QLineEdit* box :
         {ui.txtItemdef, ui.txtName, ui.txtDammin, ui.txtDammax, ui.txtStrength, ui.txtWeight,
          ui.txtHP, ui.txtColor, ui.txtResource1, ui.txtResource2, ui.txtBS}) {
        box->clear();
    }
    messages_.Show(this, Message{QStringLiteral("Values Reset!"), QStringLiteral("Reset Generator"),
                                 MessageIcon::Information, MessageButtons::Ok});
}

void frmWeaps::cmdBack_Click() {
    emit homeRequested();
}

} // namespace tolvane
