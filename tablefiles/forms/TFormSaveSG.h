#pragma once

#include "tablefiles/TableExport.h"

#include <QObject>

class QFileDialog;
class QWidget;

// Holds the export's save dialog for the whole run, so the folder it last showed and the entry
// last chosen carry over from one export to the next. Never shown itself.
class TFormSaveSG : public QObject
{
    Q_OBJECT

public:
    explicit TFormSaveSG(QWidget *dialogParent);

    std::optional<SaveChoice> execute(const QList<ExportEntry> &entries, const QString &startFolder);
    SaveDialog saveDialog();

    // The dialog, made on first use (a child of the window given at construction).
    QFileDialog *saveDialog1();

private:
    QWidget *m_dialogParent;
    QFileDialog *SaveDialog1 = nullptr;
    QString m_lastEntryTitle;
};
