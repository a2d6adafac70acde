#include "ui/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {
std::unique_ptr<QTranslator> &current()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

QStringList qtTranslationFolders()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool loadQtTranslations(const QString &languageCode)
{
    std::unique_ptr<QTranslator> &translator = current();
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    auto next = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qtbase_") + languageCode.trimmed().toLower();
    for (const QString &folder : qtTranslationFolders()) {
        if (next->load(name, folder)) {
            QCoreApplication::installTranslator(next.get());
            translator = std::move(next);
            return true;
        }
    }
    return false;
}
