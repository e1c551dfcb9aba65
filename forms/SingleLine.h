#pragma once

#include <QValidator>

class QLineEdit;

namespace tolvane {

// Keeps a box to one line the way a single-line box on Windows does: of pasted or dropped text
// with line breaks, only the first line goes in. Nothing else is changed.
class FirstLineValidator final : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// A box for one line of any text: no length limit, and line breaks kept out.
void MakeSingleLine(QLineEdit* box);

} // namespace tolvane
