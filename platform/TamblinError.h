#pragma once

#include <QString>

#include <stdexcept>

// The one exception type for failures of outside components (automation server, database,
// file layer). It ends the running operation; the application's notify() shows its message
// through the general error report and the program goes on.
class TamblinError : public std::runtime_error
{
public:
    explicit TamblinError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
