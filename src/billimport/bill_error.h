#pragma once

#include <QString>
#include <stdexcept>

namespace billimport {

// A bill that cannot be read; the message names the problem in the user's words.
class BillError : public std::runtime_error
{
public:
    explicit BillError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace billimport
