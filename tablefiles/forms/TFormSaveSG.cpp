#include "tablefiles/forms/TFormSaveSG.h"

#include <QFileDialog>

TFormSaveSG::TFormSaveSG(QWidget *dialogParent)
    : m_dialogParent(dialogParent)
{
    setObjectName(QStringLiteral("FormSaveSG"));
}

QFileDialog *TFormSaveSG::saveDialog1()
{
    // Made on first use: building a file dialog asks the icon theme for a dozen pictures, which
    // the program's start should not wait for. It then lives for the run, so the folder it last
    // showed carries over.
    if (SaveDialog1)
        return SaveDialog1;
    SaveDialog1 = new QFileDialog(m_dialogParent);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    // An existing file is replaced without a question; no extension is added by the dialog.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite, true);
    return SaveDialog1;
}

std::optional<SaveChoice> TFormSaveSG::execute(const QList<ExportEntry> &entries, const QString &startFolder)
{
    QStringList filters;
    for (const ExportEntry &e : entries)
        filters.append(QStringLiteral("%1 (%2)").arg(e.title, e.pattern));
    saveDialog1();
    SaveDialog1->setNameFilters(filters);
    for (const ExportEntry &e : entries)
        if (e.title == m_lastEntryTitle)
            SaveDialog1->selectNameFilter(QStringLiteral("%1 (%2)").arg(e.title, e.pattern));
    if (!startFolder.isEmpty())
        SaveDialog1->setDirectory(startFolder);
    SaveDialog1->selectFile(QString());
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return std::nullopt;
    const qsizetype entry = filters.indexOf(SaveDialog1->selectedNameFilter());
    if (entry < 0)
        return std::nullopt;
    m_lastEntryTitle = entries.at(entry).title;
    return SaveChoice{SaveDialog1->selectedFiles().constFirst(), int(entry) + 1};
}

SaveDialog TFormSaveSG::saveDialog()
{
    return [this](const QList<ExportEntry> &entries, const QString &startFolder) {
        return execute(entries, startFolder);
    };
}
