#pragma once

#include <QString>
#include <QStringList>

// Splits an isql script into the statements a driver can run one by one: comments and the
// isql-only commands (SET ..., COMMIT, CREATE DATABASE, CONNECT) are left out, "SET TERM"
// changes the terminator, and terminators inside quotes do not count.
class SqlScript
{
public:
    static QStringList statements(const QString &script);
};
