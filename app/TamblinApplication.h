#pragma once

#include <QApplication>

class Interaction;
struct LanguageTable;

// The application object; its notify() is the one place that catches the errors of outside
// components and shows them as the general error report, after which the program goes on.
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
