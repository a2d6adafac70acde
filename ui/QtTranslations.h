#pragma once

#include <QString>
#include <QStringList>

// Qt's own texts (file dialogs, standard buttons, edit menus) in the program's language, from
// qtbase_<code>.qm. Replaces the translation loaded before; false when no file was found (Qt then
// speaks English).
bool loadQtTranslations(const QString &languageCode);

// Where the files are looked for, first to last: "translations" beside the program (the Windows
// installation brings its own), then the folder of the Qt the program runs on.
QStringList qtTranslationFolders();
