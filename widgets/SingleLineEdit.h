#pragma once

#include <QLineEdit>
#include <QValidator>

#include <optional>
#include <utility>

namespace tolvane {

// Keeps a box to one line the way a single-line box on Windows does: of pasted or dropped text
// with line breaks, only the first line goes in. Nothing else is changed.
class FirstLineValidator final : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;

    // While refusing, text with a line break is refused whole instead of cut, and kept: the box
    // is then as it was, undo history and all, and the first line can go in as a step of its
    // own. Cutting the text here would make the box forget its history.
    struct Refused {
        QString text;
        int cursor = 0;
    };
    void SetRefusing(bool refusing) { refusing_ = refusing; }
    std::optional<Refused> TakeRefused() { return std::exchange(refused_, std::nullopt); }

private:
    bool refusing_ = false;
    mutable std::optional<Refused> refused_;
};

// A box for one line of any text: no length limit, and line breaks kept out. A paste or a drop
// that keeps only its first line is one undo step, like any other.
class SingleLineEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit SingleLineEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Runs Qt's own paste or drop, and puts in the first line of a text it had to refuse.
    template <typename Insert> void KeepFirstLine(Insert insert);
    void EndUndoStep();

    FirstLineValidator* validator_;
};

} // namespace tolvane
