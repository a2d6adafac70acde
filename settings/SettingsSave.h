#pragma once

#include <QString>

class IniFile;
class Interaction;
struct LanguageTable;

// "Не вдалося записати файл " (language table) and the file's path as the system shows it.
QString cannotWriteFileText(const LanguageTable &lng, const QString &path);

// Saves ini. When the file cannot be written (it is then left as it was) the user gets the
// general error report naming the file, and the answer is false.
bool saveOrReport(IniFile &ini, Interaction &ui, const LanguageTable &lng);
