#include "app/TamblinApplication.h"
#include "platform/base/Secrets.h"
#include "platform/base/TamblinError.h"
#include "support/FakeInteraction.h"
#include "ui/LanguageTable.h"

#include <QPushButton>
#include <QTest>

namespace {
// A handler that throws what it is given.
class Thrower : public QObject
{
public:
    std::function<void()> action;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            action();
        return QObject::event(e);
    }
};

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

    // Whatever echoes a password (a driver, a server, a library), the report shows "***".
    void passwordsNeverReachTheReport_data()
    {
        QTest::addColumn<int>("kind");  // 0 TamblinError, 1 another exception
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("our error") << 0 << "login sekret-Пароль1 refused" << "login *** refused";
        QTest::newRow("another exception") << 1 << "bad password 'sekret-Пароль1'" << "bad password '***'";
        QTest::newRow("twice, and a longer one") << 1 << "sekret-Пароль1/sekret-Пароль1 masterkey-2"
                                                 << "***/*** ***";
        QTest::newRow("no password") << 0 << "sekret-Пароль" << "sekret-Пароль";
    }

    void passwordsNeverReachTheReport()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        Secrets::remember(QStringLiteral("sekret-Пароль1"));
        Secrets::remember(QStringLiteral("masterkey-2"));
        Secrets::remember(QStringLiteral("key"));
        auto *app = static_cast<TamblinApplication *>(QCoreApplication::instance());
        FakeInteraction ui;
        LanguageTable lang;
        lang.load(QStringLiteral("uk"));
        app->setErrorReport(&ui, &lang);
        Thrower thrower;
        thrower.action = [kind, text] {
            if (kind == 0)
                throw TamblinError(text);
            throw std::runtime_error(text.toLocal8Bit().toStdString());
        };
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &event);
        app->setErrorReport(nullptr, nullptr);
        // Already hidden in the exception itself, for every other reader of it.
        const TamblinError made(text);
        Secrets::forgetAll();
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.at(0).text, shown);
        QCOMPARE(made.message(), shown);
        QVERIFY(!QByteArray(made.what()).contains(QStringLiteral("sekret-Пароль1").toUtf8()));
    }
};

int main(int argc, char *argv[])
{
    TamblinApplication app(argc, argv);
    TestErrorReport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_errorreport.moc"
