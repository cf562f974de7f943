#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace rastrel {

enum class MessageButton { Ok, Cancel, Ignore, Yes, No, Save, Discard };

// Every message box and question of the program goes through this interface, so tests can
// answer them; the window uses the QMessageBox implementation.
class Messages
{
public:
    virtual ~Messages() = default;

    using Answered = std::function<void(MessageButton)>;

    // A plain box with an OK button. It returns at once: the window never waits in a box of its
    // own, where queued results could run in the middle of the handler that showed it.
    virtual void showMessage(const QString &text) = 0;

    // A confirmation with the given buttons, in that order; `answered` gets the button chosen
    // (Cancel when the box is closed), later or, when the answer is known at once, before ask
    // returns. An error escaping `answered` is shown as a message.
    virtual void ask(const QString &text, const QList<MessageButton> &buttons, Answered answered) = 0;
};

// Runs an event handler; an error that escapes it is shown in a message box. Every handler of the
// window runs through here, so no error reaches the event loop.
void guarded(Messages &messages, const std::function<void()> &handler);

} // namespace rastrel
