#pragma once

#include "Message.h"

class QWidget;

namespace tolvane {

// Every modal message box goes through here, so that tests can answer them.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual MessageAnswer Show(QWidget* parent, const Message& message) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    MessageAnswer Show(QWidget* parent, const Message& message) override;
};

} // namespace tolvane
