// WaitFileFree: when the result file of a script counts as written. On Windows (run under wine)
// also against a writer in another process that keeps the file open, with every sharing it may
// allow: the file is busy until the writer closes it.
#include "support/FakeInteraction.h"
#include "onec/OneCLink.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestWaitFileFree : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("Передан\r\n") < 0)
            return {};
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Attempts are 100 ms apart: tries + 1 attempts on a missing file, one when tries is 0.
    void missingOrFreeFile_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<unsigned>("tries");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QList<int>>("sleeps");
        QTest::newRow("missing, 10 tries") << false << 10u << false << QList<int>(10, 100);
        QTest::newRow("missing, 0 tries") << false << 0u << false << QList<int>{};
        QTest::newRow("free, 10 tries") << true << 10u << true << QList<int>{};
        QTest::newRow("free, 0 tries") << true << 0u << true << QList<int>{};
    }

    void missingOrFreeFile()
    {
        QFETCH(bool, exists);
        QFETCH(unsigned, tries);
        QFETCH(bool, expected);
        QFETCH(QList<int>, sleeps);
        const QString path = exists ? writeFile(QStringLiteral("free.txt")) : m_dir.filePath(QStringLiteral("none.txt"));
        QVERIFY(!path.isEmpty());
        FakeInteraction ui;
        QCOMPARE(WaitFileFree(path, tries, ui), expected);
        QCOMPARE(ui.sleeps, sleeps);
        QCOMPARE(QFile::exists(path), exists);
    }

    // The file turns up during the wait: the next attempt takes it.
    void fileAppearsDuringTheWait()
    {
        const QString path = m_dir.filePath(QStringLiteral("late.txt"));
        FakeInteraction ui;
        ui.onSleep = [&](int) {
            if (ui.sleeps.size() == 3)
                QVERIFY(!writeFile(QStringLiteral("late.txt")).isEmpty());
        };
        QVERIFY(WaitFileFree(path, 10, ui));
        QCOMPARE(ui.sleeps.size(), 3);
    }

#ifdef Q_OS_WIN
    // Another process holds the file open for writing, allowing others the sharing given: busy
    // on every attempt. Once it closes the file (here during the second wait) the next attempt
    // takes it.
    void heldOpenByAnotherProcess_data()
    {
        QTest::addColumn<QString>("sharing");
        for (const char *sharing : {"none", "read", "readwrite", "all"})
            QTest::newRow(sharing) << QString::fromLatin1(sharing);
    }

    void heldOpenByAnotherProcess()
    {
        QFETCH(QString, sharing);
        const QString path = m_dir.filePath(QStringLiteral("held-%1.txt").arg(sharing));
        QProcess holder;
        holder.start(QStringLiteral(TAMBLIN_FILE_HOLDER), {path, sharing});
        QVERIFY2(holder.waitForStarted(30000), "the file holder did not start within 30 s");
        QVERIFY2(holder.waitForReadyRead(30000), "the file holder did not open the file within 30 s");
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("open"));
        QVERIFY(QFile::exists(path));

        FakeInteraction ui;
        QVERIFY(!WaitFileFree(path, 2, ui));
        QCOMPARE(ui.sleeps, QList<int>(2, 100));

        FakeInteraction released;
        released.onSleep = [&](int) {
            if (released.sleeps.size() != 2)
                return;
            holder.closeWriteChannel();
            QVERIFY2(holder.waitForFinished(30000), "the file holder did not close the file within 30 s");
        };
        QVERIFY(WaitFileFree(path, 10, released));
        QCOMPARE(released.sleeps.size(), 2);
        QCOMPARE(holder.exitCode(), 0);
    }
#endif
};

QTEST_GUILESS_MAIN(TestWaitFileFree)
#include "tst_waitfilefree.moc"
