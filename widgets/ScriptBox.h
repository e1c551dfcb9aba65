#pragma once

#include <QPlainTextEdit>

#include <vector>

namespace tolvane {

// Shows a script, and gives what the user copies or drags out of it exactly as the script has
// it, CR LF and all: the box itself keeps a line break as one paragraph break.
class ScriptBox final : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Each CR LF pair of the script becomes a line break in the box.
    void SetScript(const QString& script);

protected:
    QMimeData* createMimeDataFromSelection() const override;

private:
    QString Slice(int from, int to) const;

    QString script_;
    // The position in the box of each CR LF pair of the script, in order.
    std::vector<int> breaks_;
};

} // namespace tolvane
