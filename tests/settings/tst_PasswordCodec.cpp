#include "settings/PasswordCodec.h"

#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(PasswordKeyBits)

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
    void keyBits_data();
    void keyBits();
    void roundTripWithKeyBits_data();
    void roundTripWithKeyBits();
    void parseKeyBits_data();
    void parseKeyBits();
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

void TestPasswordCodec::keyBits_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<PasswordKeyBits>("bits");
    QTest::addColumn<QString>("plain");

    // Made outside this program by the two CryptoAPI derivations (SHA-1 of the default pass
    // phrase; 40-bit: first 5 digest bytes and 11 zero bytes of salt; 128-bit: first 16 bytes).
    const auto base40 = PasswordKeyBits::Bits40;
    const auto strong = PasswordKeyBits::Bits128;
    const auto aut = PasswordKeyBits::Auto;
    QTest::newRow("40: one character") << u"9D65"_qs << base40 << u"x"_qs;
    QTest::newRow("40: one digit") << u"D62A"_qs << base40 << u"7"_qs;
    QTest::newRow("40: tab inside") << u"F46D230C5327A9676CCF"_qs << base40 << u"pass\tword"_qs;
    QTest::newRow("40: leading tab") << u"57143A"_qs << base40 << u"\tx"_qs;
    QTest::newRow("40: cyrillic") << u"60CDD1AF9EFE65D8A07BDDD37AEB934D09"_qs << base40
                                  << u"Головбух"_qs;
    const QString longPlain = u"Довгий пароль бухгалтера, 2016 рік; ще 40+"_qs;
    QTest::newRow("40: long")
        << u"C5CDD6AF9EFE6CD8AD7BD7D3721AC0235C9624D3E0AAC957C588F3B71E5CB4C8DFEC9D0E0367C17D3945E3"
           "11DAAEBADD5DC397CC77E8137CAE6898227B92A1F842ABE6F62927"_qs
        << base40 << longPlain;
    QTest::newRow("40: secret1") << u"866E271C524BAA39"_qs << base40 << u"secret1"_qs;

    const struct { const char *name; QString stored; QString plain; } values128[] = {
        {"one character", u"167D"_qs, u"x"_qs},
        {"one digit", u"5D32"_qs, u"7"_qs},
        {"tab inside", u"7F759AFF1F2C91C83F08"_qs, u"pass\tword"_qs},
        {"leading tab", u"DC0C83"_qs, u"\tx"_qs},
        {"cyrillic", u"EBD5685CD2F55D77F3BC7D306F33412B01"_qs, u"Головбух"_qs},
        {"long",
         u"4ED56F5CD2F55477FEBC773067C21245543A42E2872197C29BD94D33160DEF3977FA7A4B0AD933566A782B20"
         "18B97AF08D788FABDC15A12FAB55276C75D112A2B57415D7A39D"_qs,
         longPlain},
    };
    for (const auto &v : values128) {
        QTest::addRow("128: %s", v.name) << v.stored << strong << v.plain;
        QTest::addRow("auto: %s", v.name) << v.stored << aut << v.plain;
    }
    // Auto falls back to 40 bits when the 128-bit reading is not text; a tab is text.
    QTest::newRow("auto: 40-bit tab inside") << u"F46D230C5327A9676CCF"_qs << aut
                                             << u"pass\tword"_qs;
    QTest::newRow("auto: 40-bit cyrillic") << u"60CDD1AF9EFE65D8A07BDDD37AEB934D09"_qs << aut
                                           << u"Головбух"_qs;
}

void TestPasswordCodec::keyBits()
{
    QFETCH(QString, stored);
    QFETCH(PasswordKeyBits, bits);
    QFETCH(QString, plain);
    QCOMPARE(DecryptSetting(stored, defaultPhrase, bits), plain);
}

void TestPasswordCodec::roundTripWithKeyBits_data()
{
    QTest::addColumn<PasswordKeyBits>("bits");
    QTest::addColumn<PasswordKeyBits>("readBits");
    QTest::addColumn<bool>("sameText");

    QTest::newRow("40 read with 40") << PasswordKeyBits::Bits40 << PasswordKeyBits::Bits40 << true;
    QTest::newRow("128 read with 128") << PasswordKeyBits::Bits128 << PasswordKeyBits::Bits128 << true;
    QTest::newRow("auto writes 128") << PasswordKeyBits::Auto << PasswordKeyBits::Bits128 << true;
    QTest::newRow("40 is not 128") << PasswordKeyBits::Bits40 << PasswordKeyBits::Bits128 << false;
    QTest::newRow("128 is not 40") << PasswordKeyBits::Bits128 << PasswordKeyBits::Bits40 << false;
}

void TestPasswordCodec::roundTripWithKeyBits()
{
    QFETCH(PasswordKeyBits, bits);
    QFETCH(PasswordKeyBits, readBits);
    QFETCH(bool, sameText);
    const QString plain = u"Пароль\tз табом"_qs;
    const QString stored = EncryptSetting(plain, defaultPhrase, bits);
    QCOMPARE(DecryptSetting(stored, defaultPhrase, readBits) == plain, sameText);
}

void TestPasswordCodec::parseKeyBits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");  // -1: not a key length

    QTest::newRow("128") << u"128"_qs << int(PasswordKeyBits::Bits128);
    QTest::newRow("40") << u"40"_qs << int(PasswordKeyBits::Bits40);
    QTest::newRow("auto") << u"auto"_qs << int(PasswordKeyBits::Auto);
    QTest::newRow("AUTO with blanks") << u" AUTO "_qs << int(PasswordKeyBits::Auto);
    QTest::newRow("56") << u"56"_qs << -1;
    QTest::newRow("0128") << u"0128"_qs << -1;
    QTest::newRow("empty") << QString() << -1;
}

void TestPasswordCodec::parseKeyBits()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const std::optional<PasswordKeyBits> bits = parsePasswordKeyBits(text);
    QCOMPARE(bits ? int(*bits) : -1, expected);
}

QTEST_GUILESS_MAIN(TestPasswordCodec)
#include "tst_PasswordCodec.moc"
