#include "SingleLine.h"

#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace tolvane {

namespace {

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

QValidator::State FirstLineValidator::validate(QString& input, int& pos) const {
    const auto first = std::find_if(input.cbegin(), input.cend(), IsLineBreak);
    if (first == input.cend()) {
        return Acceptable;
    }
    // The box never holds a break, so every break is in the text just inserted, which ends at
    // the cursor: drop from the first break up to the cursor.
    const int from = static_cast<int>(first - input.cbegin());
    input.remove(from, std::max(pos, from + 1) - from);
    pos = from;
    const auto stray = std::find_if(input.cbegin(), input.cend(), IsLineBreak);
    if (stray != input.cend()) {
        input.truncate(stray - input.cbegin());
    }
    return Acceptable;
}

void MakeSingleLine(QLineEdit* box) {
    // Qt would cut text at 32767 characters without a word.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setValidator(new FirstLineValidator(box));
}

} // namespace tolvane
