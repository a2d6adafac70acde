#pragma once

#include <QMainWindow>

class QLabel;
class QTableWidget;
class SandboxDatabase;
class SandboxJournal;

// The stand-in's one window, titled "M.E.DOC IS - sandbox": the documents of its database and
// the tax-service action. Closing it ends the program.
class SandboxWindow : public QMainWindow
{
    Q_OBJECT

public:
    SandboxWindow(SandboxDatabase *database, SandboxJournal *journal, QWidget *parent = nullptr);

    void refresh();
    void setStatus(const QString &text);
    // Answers the chosen query, else the latest unanswered one; returns the answer's code or 0.
    int answerQuery(int queryCode);

private:
    void answerSelected();

    SandboxDatabase *m_database;
    SandboxJournal *m_journal;
    QTableWidget *m_documents;
    QLabel *m_status;
};
