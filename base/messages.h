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

    // A plain box with an OK button; returns when the user has read it.
    virtual void showMessage(const QString &text) = 0;

    // A confirmation with the given buttons, in that order; closing the box answers Cancel.
    virtual MessageButton ask(const QString &text, const QList<MessageButton> &buttons) = 0;
};

// Runs an event handler; an error that escapes it is shown in a message box. Every handler of the
// window runs through here, so no error reaches the event loop.
void guarded(Messages &messages, const std::function<void()> &handler);

} // namespace rastrel
