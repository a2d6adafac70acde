#include "sandbox/medoc/SandboxWindow.h"

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"
#include "sandbox/medoc/SandboxDatabase.h"
#include "sandbox/medoc/SandboxJournal.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTableWidget>

SandboxWindow::SandboxWindow(SandboxDatabase *database, SandboxJournal *journal, QWidget *parent)
    : QMainWindow(parent), m_database(database), m_journal(journal)
{
    setObjectName(QStringLiteral("SandboxWindow"));
    setWindowTitle(QStringLiteral("M.E.DOC IS - sandbox"));
    m_documents = new QTableWidget(this);
    m_documents->setObjectName(QStringLiteral("documentList"));
    m_documents->setColumnCount(7);
    m_documents->setHorizontalHeaderLabels({QStringLiteral("CODE"), QStringLiteral("CHARCODE"),
                                            QStringLiteral("IDPARENT"), QStringLiteral("CRTDATE"),
                                            QStringLiteral("PERDATE"), QStringLiteral("EDRPOU"),
                                            QStringLiteral("Rows")});
    m_documents->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_documents->setSelectionMode(QAbstractItemView::SingleSelection);
    m_documents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_documents->horizontalHeader()->setStretchLastSection(true);
    setCentralWidget(m_documents);

    QMenu *service = menuBar()->addMenu(QStringLiteral("Податкова"));
    QAction *answer = service->addAction(QStringLiteral("Відповісти на запит"));
    answer->setObjectName(QStringLiteral("actionAnswerQuery"));
    connect(answer, &QAction::triggered, this, &SandboxWindow::answerSelected);
    QAction *quit = menuBar()->addMenu(QStringLiteral("Файл"))->addAction(QStringLiteral("Вихід"));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    m_status = new QLabel(this);
    statusBar()->addWidget(m_status, 1);
    resize(900, 500);

    connect(m_database, &SandboxDatabase::documentsChanged, this, &SandboxWindow::refresh);
    refresh();
}

void SandboxWindow::setStatus(const QString &text)
{
    m_status->setText(text);
}

void SandboxWindow::refresh()
{
    QList<QVariantMap> rows;
    try {
        rows = m_database->allDocuments();
    } catch (const TamblinError &e) {
        setStatus(e.message());
    }
    m_documents->setRowCount(int(rows.size()));
    const char *keys[] = {"CODE", "CHARCODE", "IDPARENT", "CRTDATE", "PERDATE", "FIRM_EDRPOU", "ROWSCOUNT"};
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 7; ++c)
            m_documents->setItem(r, c, new QTableWidgetItem(Automation::toText(rows.at(r).value(QLatin1String(keys[c])))));
    }
}

int SandboxWindow::answerQuery(int queryCode)
{
    try {
        const int code = queryCode ? queryCode : m_database->latestUnansweredQuery();
        if (!code) {
            setStatus(QStringLiteral("No query to answer."));
            return 0;
        }
        const int answer = m_database->answerQuery(code);
        m_journal->write({{QStringLiteral("event"), QStringLiteral("answer")},
                          {QStringLiteral("query"), code},
                          {QStringLiteral("answer"), answer}});
        setStatus(QStringLiteral("Query %1 answered by document %2.").arg(code).arg(answer));
        return answer;
    } catch (const TamblinError &e) {
        m_journal->write({{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), e.message()}});
        setStatus(e.message());
        return 0;
    }
}

void SandboxWindow::answerSelected()
{
    int code = 0;
    const auto selected = m_documents->selectionModel()->selectedRows();
    if (!selected.isEmpty())
        code = m_documents->item(selected.first().row(), 0)->text().toInt();
    answerQuery(code);
}
