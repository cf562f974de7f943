#pragma once

#include <QString>

#include <stdexcept>

namespace rastrel {

// An error whose text is what the user sees; the window's one error handler shows it.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The text a user sees for any exception that escapes an operation.
inline QString errorText(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Error *>(&error))
        return own->message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace rastrel
