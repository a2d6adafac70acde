#include "settings/PasswordCodec.h"

#include <QSet>
#include <QTest>

namespace {
const QString defaultPhrase = QStringLiteral("copperlanternsdriftnow");
}

class TestPasswordCodec : public QObject
{
    Q_OBJECT

private slots:
    void decryptWindowsValues_data();
    void decryptWindowsValues();
    void roundTrip_data();
    void roundTrip();
    void storedFormIsUpperHexOfRandomByteAndText();
    void randomFirstByteVaries();
    void oddLastCharacterIgnored();
    void invalidPairReadsAsBlank_data();
    void invalidPairReadsAsBlank();
    void shortValues_data();
    void shortValues();
    void wrongPassPhraseGivesSomeTextWithoutError();
    void garbageNeverThrows_data();
    void garbageNeverThrows();
};

void TestPasswordCodec::decryptWindowsValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("passPhrase");
    QTest::addColumn<QString>("plain");

    // Written by CryptoAPI with the default (128-bit) and the Base (40-bit) provider.
    QTest::newRow("128-bit secret1") << u"0D769EEF1E409296"_qs << defaultPhrase << u"secret1"_qs;
    QTest::newRow("40-bit secret1") << u"866E271C524BAA39"_qs << defaultPhrase << u"secret1"_qs;
    QTest::newRow("128-bit lower-case hex") << u"0d769eef1e409296"_qs << defaultPhrase
                                            << u"secret1"_qs;
    QTest::newRow("128-bit cyrillic") << u"4BD5445CDCF46677F3BC743152D3"_qs << defaultPhrase
                                      << u"пароль1"_qs;
    QTest::newRow("40-bit cyrillic") << u"C0CDFDAF90FF5ED8A07BD4D2470B"_qs << defaultPhrase
                                     << u"пароль1"_qs;
    QTest::newRow("128-bit with blanks")
        << u"8F559AA84852D6D5294CB889AA8AE289F4EBF00724"_qs << defaultPhrase
        << u"Pa$$w0rd with spaces"_qs;
    QTest::newRow("40-bit with blanks")
        << u"044D235B0459EE7A7A8B186ABF5230EFFC47963643"_qs << defaultPhrase
        << u"Pa$$w0rd with spaces"_qs;
    QTest::newRow("128-bit other phrase")
        << u"CD188707B4C44E5BD66CFA5389B8885A0F359B9F132DB590"_qs << u"quietharborlampsglowed"_qs
        << u"Бухгалтер-2016"_qs;
    QTest::newRow("40-bit other phrase")
        << u"EE0E9E0688148417B298FAB902F6DCC855B6F4F70100BBE7"_qs << u"quietharborlampsglowed"_qs
        << u"Бухгалтер-2016"_qs;
}

void TestPasswordCodec::decryptWindowsValues()
{
    QFETCH(QString, stored);
    QFETCH(QString, passPhrase);
    QFETCH(QString, plain);
    QCOMPARE(DecryptSetting(stored, passPhrase), plain);
}

void TestPasswordCodec::roundTrip_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("passPhrase");

    QTest::newRow("latin") << u"secret1"_qs << defaultPhrase;
    QTest::newRow("cyrillic") << u"Пароль-Їжак №5"_qs << defaultPhrase;
    QTest::newRow("empty") << QString() << defaultPhrase;
    QTest::newRow("one char") << u"x"_qs << defaultPhrase;
    QTest::newRow("blanks kept") << u"  two  blanks  "_qs << defaultPhrase;
    QTest::newRow("ini specials") << u"a=b;[c]#d"_qs << defaultPhrase;
    QTest::newRow("long") << QString(5000, u'ж') << defaultPhrase;
    QTest::newRow("emoji") << u"key 🔑 ok"_qs << defaultPhrase;
    QTest::newRow("other phrase") << u"secret1"_qs << u"quietharborlampsglowed"_qs;
    QTest::newRow("cyrillic phrase") << u"secret1"_qs << u"мідніліхтарі"_qs;
}

void TestPasswordCodec::roundTrip()
{
    QFETCH(QString, plain);
    QFETCH(QString, passPhrase);
    const QString stored = EncryptSetting(plain, passPhrase);
    QCOMPARE(DecryptSetting(stored, passPhrase), plain);
}

void TestPasswordCodec::storedFormIsUpperHexOfRandomByteAndText()
{
    const QString plain = u"Пароль"_qs;
    const QString stored = EncryptSetting(plain, defaultPhrase);
    QCOMPARE(stored.size(), 2 * (plain.toUtf8().size() + 1));
    for (const QChar c : stored)
        QVERIFY2((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'), qPrintable(stored));
    QVERIFY(!stored.contains(QString::fromLatin1(plain.toUtf8().toHex().toUpper())));
}

void TestPasswordCodec::randomFirstByteVaries()
{
    QSet<QString> seen;
    for (int i = 0; i < 16; ++i) {
        const QString stored = EncryptSetting(u"secret1"_qs, defaultPhrase);
        QCOMPARE(DecryptSetting(stored, defaultPhrase), u"secret1"_qs);
        seen.insert(stored);
    }
    // 16 draws of one byte all alike would happen once in 2^120 runs.
    QVERIFY(seen.size() > 1);
}

void TestPasswordCodec::oddLastCharacterIgnored()
{
    QCOMPARE(DecryptSetting(u"0D769EEF1E4092961"_qs, defaultPhrase), u"secret1"_qs);
    QCOMPARE(DecryptSetting(u"0D769EEF1E409296Z"_qs, defaultPhrase), u"secret1"_qs);
    QCOMPARE(DecryptSetting(u"866E271C524BAA39F"_qs, defaultPhrase), u"secret1"_qs);
}

void TestPasswordCodec::invalidPairReadsAsBlank_data()
{
    QTest::addColumn<QString>("bad");

    QTest::newRow("letters beyond F") << u"ZZ"_qs;
    QTest::newRow("half valid") << u"0G"_qs;
    QTest::newRow("blank and digit") << u" 1"_qs;
    QTest::newRow("cyrillic") << u"АБ"_qs;
    QTest::newRow("sign") << u"-1"_qs;
}

void TestPasswordCodec::invalidPairReadsAsBlank()
{
    QFETCH(QString, bad);
    // Replace one byte of the 128-bit secret1 value; an invalid pair must act as 0x20.
    const QString stored = u"0D769EEF1E409296"_qs;
    QString withBad = stored;
    withBad.replace(6, 2, bad);
    QString withBlank = stored;
    withBlank.replace(6, 2, u"20"_qs);
    QCOMPARE(DecryptSetting(withBad, defaultPhrase), DecryptSetting(withBlank, defaultPhrase));
    QVERIFY(DecryptSetting(withBad, defaultPhrase) != u"secret1"_qs);
}

void TestPasswordCodec::shortValues_data()
{
    QTest::addColumn<QString>("stored");

    QTest::newRow("empty") << QString();
    QTest::newRow("one character") << u"0"_qs;
    QTest::newRow("random byte only") << u"0D"_qs;
    QTest::newRow("random byte and odd char") << u"0D7"_qs;
}

void TestPasswordCodec::shortValues()
{
    QFETCH(QString, stored);
    QCOMPARE(DecryptSetting(stored, defaultPhrase), QString());
}

void TestPasswordCodec::wrongPassPhraseGivesSomeTextWithoutError()
{
    const QString stored = EncryptSetting(u"secret1"_qs, defaultPhrase);
    QString result;
    try {
        result = DecryptSetting(stored, u"quietharborlampsglowed"_qs);
    } catch (...) {
        QFAIL("a wrong pass phrase must not raise an error");
    }
    QVERIFY(result != u"secret1"_qs);
}

void TestPasswordCodec::garbageNeverThrows_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("words") << u"not a password at all"_qs;
    QTest::newRow("cyrillic") << u"пароль без шифру"_qs;
    QTest::newRow("long hex") << QString(20000, u'F');
    QTest::newRow("nul chars") << QString(8, QChar(0));
}

void TestPasswordCodec::garbageNeverThrows()
{
    QFETCH(QString, stored);
    try {
        const QString text = DecryptSetting(stored, defaultPhrase);
        // At most one character per remaining byte (invalid UTF-8 becomes one U+FFFD each).
        QVERIFY(text.size() <= stored.size() / 2);
    } catch (...) {
        QFAIL("decoding must not raise an error");
    }
}

QTEST_GUILESS_MAIN(TestPasswordCodec)
#include "tst_PasswordCodec.moc"
