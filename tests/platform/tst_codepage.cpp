#include "platform/base/CodePage.h"
#include "platform/base/CodePageBackend.h"

#include <QStringDecoder>
#include <QTest>

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void init() { CodePage::setCodePage(QStringLiteral("windows-1251")); }
    void cleanup() { CodePage::setCodePage(QString()); }

    void defaultIs1251();
    void knownBytes_data();
    void knownBytes();
    void roundTrip_data();
    void roundTrip();
    void missingCharacters_data();
    void missingCharacters();
    void everyByteDecodes();
    void builtinTableMatchesSystem();
    void builtinEncodesMissingAsQuestionMark();
    void otherCodePage();
    void unknownNameFallsBack_data();
    void unknownNameFallsBack();
};

void TestCodePage::defaultIs1251()
{
    CodePage::setCodePage(QString());
    QCOMPARE(CodePage::codePageName(), QStringLiteral("windows-1251"));
    // The system converters must know it, or every conversion runs on the built-in table.
    QVERIFY(CodePage::backend::exists(QStringLiteral("windows-1251")));
}

void TestCodePage::knownBytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QStringLiteral("EDRPOU 12345678") << QByteArray("EDRPOU 12345678");
    QTest::newRow("ukrainian") << QStringLiteral("Привіт") << QByteArray::fromHex("cff0e8e2b3f2");
    QTest::newRow("ukrainian letters") << QStringLiteral("ЄєЇїІіҐґ") << QByteArray::fromHex("aabaafbfb2b3a5b4");
    QTest::newRow("numero and quotes") << QStringLiteral("№«»") << QByteArray::fromHex("b9abbb");
    QTest::newRow("yo") << QStringLiteral("Ёё") << QByteArray::fromHex("a8b8");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestCodePage::knownBytes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(CodePage::fromUnicode(text), bytes);
    QCOMPARE(CodePage::toUnicode(bytes), text);
}

void TestCodePage::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("query title") << QStringLiteral("Запит по контрагентам");
    QTest::newRow("russian") << QStringLiteral("Закрывать M.E.Doc автоматически; ъЪ эЭ ыЫ");
    QTest::newRow("alphabet") << QStringLiteral("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя");
    QTest::newRow("line breaks and tabs") << QStringLiteral("рядок 1\r\nрядок\t2\n");
}

void TestCodePage::roundTrip()
{
    QFETCH(QString, text);
    const QByteArray bytes = CodePage::fromUnicode(text);
    QCOMPARE(bytes.size(), text.size());
    QVERIFY(!bytes.contains('?'));
    QCOMPARE(CodePage::toUnicode(bytes), text);
}

void TestCodePage::missingCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("e acute") << QStringLiteral("é") << QByteArray("?");
    QTest::newRow("inside a word") << QStringLiteral("Caf\u00e9 Кафе") << QByteArray("Caf? \xca\xe0\xf4\xe5");
    QTest::newRow("cjk") << QStringLiteral("日本") << QByteArray("??");
    QTest::newRow("surrogate pair is one character")
        << QString::fromUtf8("a\xF0\x9F\x98\x80" "b") << QByteArray("a?b");
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QLatin1Char('x') << QByteArray("?x");
}

void TestCodePage::missingCharacters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(CodePage::fromUnicode(text), bytes);
}

void TestCodePage::everyByteDecodes()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = CodePage::toUnicode(all);
    // 0x98 is undefined in Windows-1251: it must still give exactly one character.
    QCOMPARE(text.size(), 256);
    QCOMPARE(CodePage::toUnicode(QByteArray("\x98")).size(), 1);
    QCOMPARE(CodePage::toUnicode(QByteArray("a\x98\xc0")).right(1), QStringLiteral("А"));
    // Every defined byte comes back unchanged.
    const QByteArray back = CodePage::fromUnicode(text);
    QCOMPARE(back.size(), 256);
    for (int b = 0; b < 256; ++b) {
        if (b != 0x98)
            QCOMPARE(static_cast<unsigned char>(back.at(b)), static_cast<unsigned char>(b));
    }
}

void TestCodePage::builtinTableMatchesSystem()
{
    const QString name = QStringLiteral("windows-1251");
    QVERIFY(CodePage::backend::exists(name));
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98)
            continue;
        const QByteArray byte(1, static_cast<char>(b));
        const QString expected = CodePage::backend::decode(name, byte).value_or(QString());
        QCOMPARE(CodePage::detail::decodeBuiltin1251(byte), expected);
        QCOMPARE(CodePage::detail::encodeBuiltin1251(expected), byte);
    }
    QCOMPARE(CodePage::detail::decodeBuiltin1251(QByteArray("\x98")).size(), 1);
}

void TestCodePage::builtinEncodesMissingAsQuestionMark()
{
    QCOMPARE(CodePage::detail::encodeBuiltin1251(QStringLiteral("é日")), QByteArray("??"));
    QCOMPARE(CodePage::detail::encodeBuiltin1251(QString::fromUtf8("\xF0\x9F\x98\x80")), QByteArray("?"));
    QCOMPARE(CodePage::detail::encodeBuiltin1251(QStringLiteral("Київ")), QByteArray("\xca\xe8\xbf\xe2"));
}

void TestCodePage::otherCodePage()
{
    CodePage::setCodePage(QStringLiteral("KOI8-U"));
    QCOMPARE(CodePage::codePageName(), QStringLiteral("KOI8-U"));
    // In KOI8 the capital Pe sits at 0xF0, unlike 0xCF in Windows-1251.
    QCOMPARE(CodePage::fromUnicode(QStringLiteral("П")), QByteArray("\xf0"));
    QCOMPARE(CodePage::toUnicode(QByteArray("\xf0")), QStringLiteral("П"));
}

void TestCodePage::unknownNameFallsBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("unknown") << QStringLiteral("no-such-code-page");
    QTest::newRow("blank") << QStringLiteral("   ");
    QTest::newRow("control characters") << QStringLiteral("\u0416\u0001");
}

void TestCodePage::unknownNameFallsBack()
{
    QFETCH(QString, name);
    CodePage::setCodePage(QStringLiteral("KOI8-U"));
    CodePage::setCodePage(name);
    QCOMPARE(CodePage::codePageName(), QStringLiteral("windows-1251"));
    QCOMPARE(CodePage::fromUnicode(QStringLiteral("П")), QByteArray("\xcf"));
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
