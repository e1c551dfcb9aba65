#include "MessageBoxes.h"

#include <QMessageBox>

namespace tolvane {

MessageAnswer QtMessageBoxes::Show(QWidget* parent, const Message& message) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (message.icon) {
    case MessageIcon::Information:
        icon = QMessageBox::Information;
        break;
    case MessageIcon::Question:
        icon = QMessageBox::Question;
        break;
    case MessageIcon::None:
        break;
    }
    const bool yesNo = message.buttons == MessageButtons::YesNo;
    QMessageBox box(icon, message.title, message.prompt,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    // Some desktops' themes put No first and would give it the focus: Enter must answer Yes
    // wherever the theme puts it, and Escape and the close box anything but Yes.
    box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
    box.setEscapeButton(yesNo ? QMessageBox::No : QMessageBox::Ok);
    const int answer = box.exec();
    if (!yesNo) {
        return MessageAnswer::Ok;
    }
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace tolvane
