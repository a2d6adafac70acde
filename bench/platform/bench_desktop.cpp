// The window walk with many windows open; run under xvfb-run.
#include "platform/desktop/Desktop.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <memory>
#include <vector>

class BenchDesktop : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void walk_data();
    void walk();

private:
    std::vector<std::unique_ptr<QProcess>> m_helpers;
};

void BenchDesktop::cleanup()
{
    for (auto &helper : m_helpers) {
        helper->kill();
        helper->waitForFinished(10000);
    }
    m_helpers.clear();
}

void BenchDesktop::walk_data()
{
    QTest::addColumn<int>("windows");
    QTest::newRow("no helper windows") << 0;
    QTest::newRow("20 helper windows") << 20;
    QTest::newRow("60 helper windows") << 60;
}

void BenchDesktop::walk()
{
    QFETCH(int, windows);
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "run under xvfb-run");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (int i = 0; i < windows; ++i) {
        auto helper = std::make_unique<QProcess>();
        helper->setProcessEnvironment(env);
        helper->start(QStringLiteral(TAMBLIN_WINDOW_HELPER), {QStringLiteral("bench window %1").arg(i)});
        QVERIFY(helper->waitForStarted(30000));
        QVERIFY(helper->waitForReadyRead(30000));
        m_helpers.push_back(std::move(helper));
    }
    qsizetype count = 0;
    QBENCHMARK {
        count = Desktop::topLevelWindows().size();
    }
    QVERIFY(count >= windows);
}

QTEST_GUILESS_MAIN(BenchDesktop)
#include "bench_desktop.moc"
