#pragma once

#include <QApplication>

class Interaction;
struct LanguageTable;

// The application object. Windows report their handlers' failures themselves
// (runReportingErrors); notify() is the last resort for an error that still escapes an event
// handler: it shows the general error report, after which the program goes on.
class TamblinApplication : public QApplication
{
public:
    TamblinApplication(int &argc, char **argv);

    void setErrorReport(Interaction *ui, const LanguageTable *lang);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void report(const QString &message);

    Interaction *m_ui = nullptr;
    const LanguageTable *m_lang = nullptr;
    bool m_reporting = false;
};
