#pragma once

#include "platform/base/Secrets.h"

#include <QString>

#include <stdexcept>

// The one exception type for failures of outside components (automation server, database,
// file layer). It ends the running operation; the window whose handler ran it shows its message
// through the general error report (runReportingErrors) and the program goes on. Known passwords in the message
// become "***" (Secrets), whoever wrote the text.
class TamblinError : public std::runtime_error
{
public:
    explicit TamblinError(const QString &message) : TamblinError(Secrets::scrub(message), 0) {}
    QString message() const { return m_message; }

private:
    TamblinError(const QString &scrubbed, int)
        : std::runtime_error(scrubbed.toStdString()), m_message(scrubbed) {}
    QString m_message;
};
