#include "app/TamblinApplication.h"
#include "platform/TamblinError.h"
#include "support/FakeInteraction.h"
#include "ui/LanguageTable.h"

#include <QPushButton>
#include <QTest>

namespace {
// A handler that fails the way an outside component does.
class Failing : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw TamblinError(QStringLiteral("Файл \"x.csv\" не відкривається"));
        return QObject::event(e);
    }
};
} // namespace

// The error of an outside component ends the handler that met it, reaches the user as one
// message, and the program goes on handling events.
class TestErrorReport : public QObject
{
    Q_OBJECT

private slots:
    void errorBecomesOneMessageAndTheProgramGoesOn()
    {
        auto *app = static_cast<TamblinApplication *>(QCoreApplication::instance());
        FakeInteraction ui;
        LanguageTable lang;
        lang.load(QStringLiteral("uk"));
        app->setErrorReport(&ui, &lang);
        ui.showMarquee(QStringLiteral("busy"));

        Failing failing;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&failing, &event);
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.at(0).caption, QStringLiteral("Помилка"));
        QCOMPARE(ui.dialogs.at(0).text, QStringLiteral("Файл \"x.csv\" не відкривається"));
        QCOMPARE(ui.dialogs.at(0).kind, DialogKind::Error);
        QVERIFY(!ui.marqueeVisible);

        // A click handler that throws is reported the same way, and later clicks still work.
        QPushButton button;
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&clicks] {
            if (++clicks == 1)
                throw TamblinError(QStringLiteral("перша"));
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(ui.dialogs.size(), 2);
        QCOMPARE(ui.dialogs.at(1).text, QStringLiteral("перша"));
        app->setErrorReport(nullptr, nullptr);
    }
};

int main(int argc, char *argv[])
{
    TamblinApplication app(argc, argv);
    TestErrorReport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errorreport.moc"
