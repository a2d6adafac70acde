#include "platform/base/CodePage.h"

#include <QTest>

class BenchCodePage : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
};

void BenchCodePage::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("1 MB of Cyrillic") << QByteArray(1 << 20, '\xcf');
    QTest::newRow("1 MB of ASCII") << QByteArray(1 << 20, 'a');
}

void BenchCodePage::decode()
{
    QFETCH(QByteArray, bytes);
    QString text;
    QBENCHMARK {
        text = CodePage::toUnicode(bytes);
    }
    QCOMPARE(text.size(), bytes.size());
}

void BenchCodePage::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("1 M characters, all in the code page") << QString(1 << 20, QChar(0x041F));
    // Worst case: every character is missing, so each takes the slow road.
    QTest::newRow("100 k characters, none in the code page") << QString(100000, QChar(0x00E9));
    QTest::newRow("1 M characters, one missing") << QString(1 << 20, QChar(0x041F)) + QChar(0x00E9);
}

void BenchCodePage::encode()
{
    QFETCH(QString, text);
    QByteArray bytes;
    QBENCHMARK {
        bytes = CodePage::fromUnicode(text);
    }
    QCOMPARE(bytes.size(), text.size());
}

QTEST_GUILESS_MAIN(BenchCodePage)
#include "bench_codepage.moc"
