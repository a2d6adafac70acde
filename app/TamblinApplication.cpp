#include "app/TamblinApplication.h"

#include "platform/base/Secrets.h"
#include "platform/base/TamblinError.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"

#include <QMessageBox>

TamblinApplication::TamblinApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

void TamblinApplication::setErrorReport(Interaction *ui, const LanguageTable *lang)
{
    m_ui = ui;
    m_lang = lang;
}

bool TamblinApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const TamblinError &e) {
        report(e.message());
    } catch (const std::exception &e) {
        report(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void TamblinApplication::report(const QString &text)
{
    // Errors of any origin, not only ours, may carry a password a component echoed.
    const QString message = Secrets::scrub(text);
    // A failure while the report itself is shown must not recurse.
    if (m_reporting)
        return;
    m_reporting = true;
    if (m_ui && m_lang) {
        showErrorReport(*m_ui, *m_lang, message);
    } else {
        QMessageBox::critical(nullptr, QString(), message);
    }
    m_reporting = false;
}
