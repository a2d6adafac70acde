#pragma once

#include <QString>
#include <QStringList>

// The command-line run: "-k" joined to a firm file's name, "-f" joined to a rows file's name.
struct AutomaticRunParameters
{
    bool valid = false;
    QString firmFile;
    QString rowsFile;
};

// parameters: the command line without the program name.
AutomaticRunParameters parseAutomaticRunParameters(const QStringList &parameters);

// First line of the firm file (UTF-8, else the system code page); empty when the file is missing,
// unreadable or its first line is empty (the caller then stops without deleting anything).
QString readFirmFileName(const QString &firmFile);
