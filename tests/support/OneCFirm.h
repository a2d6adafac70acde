#pragma once

#include "settings/TConnect.h"

#include <QString>

// A firm's 1C keys for the 1C kind given (Typ_1C as the settings list names it), every other
// 1C key filled, with texts a script must carry intact: Cyrillic and a backslash path.
inline TConnect oneCFirm(const QString &typ)
{
    TConnect c;
    c.Typ_1C = typ;
    c.Path_1c = QStringLiteral("D:\\Бази\\Торг");
    c.Login_1c = QStringLiteral("Бухгалтер");
    c.Pass_1c = QStringLiteral("pw1");
    c.Server_1c = QStringLiteral("srv1c");
    c.Baza_1c = QStringLiteral("trade");
    return c;
}
