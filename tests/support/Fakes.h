#pragma once

#include <QApplication>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <memory>

#include "FakePlatform.h"
#include "MessageBoxes.h"
#include "RunControl.h"
#include "Session.h"
#include "Variables.h"

namespace tolvane::testing {

// Records every message box and answers it from a queue, so that no test waits on a modal box.
class FakeMessages final : public MessageBoxes {
public:
    struct Shown {
        Message message;
        QString window;   // the caption of the window that raised it
        QStringList open; // the object names of the windows open while it showed, sorted
    };

    MessageAnswer Show(QWidget* parent, const Message& message) override {
        QStringList open;
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !w->objectName().isEmpty()) {
                open << w->objectName();
            }
        }
        open.sort();
        shown.push_back({message, parent ? parent->window()->windowTitle() : QString(), open});
        if (message.buttons == MessageButtons::Ok) {
            return MessageAnswer::Ok;
        }
        if (answers.empty()) {
            ++unanswered;
            return MessageAnswer::No;
        }
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    QList<Message> Messages() const {
        QList<Message> list;
        for (const Shown& s : shown) {
            list.push_back(s.message);
        }
        return list;
    }

    std::deque<MessageAnswer> answers;
    QList<Shown> shown;
    int unanswered = 0;
};

class FakeRun final : public RunControl {
public:
    void EndRun() override { ++ended; }
    int ended = 0;
};

// A fresh run: its own state, fakes and windows.
struct Run {
    Run() : session(vars, messages, run, platform) {}

    FakePlatform platform;
    Variables vars;
    FakeMessages messages;
    FakeRun run;
    Session session;
};

// Lets deleted windows go and the session notice which are left.
inline void Settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace tolvane::testing
