#pragma once

#include <QString>

// Settings of the firm selected in the main window; passwords already decoded, in memory only.
struct TConnect
{
    QString FirmName;
    QString EDRPOU;
    QString Filiya_Medoc;
    QString Path_Medoc;
    QString Login_Medoc;
    QString Pass_Medoc;
    QString Typ_1C;
    QString Server_1c;
    QString Baza_1c;
    QString Path_1c;
    QString Login_1c;
    QString Pass_1c;
    QString Medoc_baza;
    QString Medoc_server;
    bool AutoCloseMedoc = true;
};
