// What the script hosts hand to the VBScript engine: the text as written on Windows, without the
// brackets of bracketed names under wine (whose engine cannot read them). Both answers of the
// wine question are given here; under wine the Windows build also checks that it tells wine.
#include "platform/automation/ScriptBrackets.h"

#include <QTest>

#ifdef Q_OS_WIN
#include "platform/base/UnderWine.h"
#include <QSettings>
#endif

namespace {
bool wordChar(wchar_t c)
{
    return QChar(c).isLetterOrNumber();
}
}

class TestScriptBrackets : public QObject
{
    Q_OBJECT

private slots:
    void textForTheEngine_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("underWine");
        QTest::newRow("member names")
            << "set D = Con.[Справочники].[Контрагенты].[НайтиПоРеквизиту](\"КодПоЕДРПОУ\", \"1\")"
            << "set D = Con.Справочники.Контрагенты.НайтиПоРеквизиту(\"КодПоЕДРПОУ\", \"1\")";
        QTest::newRow("digits and underscores") << "x = a.[Рег_2]()" << "x = a.Рег_2()";
        QTest::newRow("inside a string") << "x = \"[Док]\" & a.[Док]" << "x = \"[Док]\" & a.Док";
        QTest::newRow("after a doubled quote") << "x = \"a\"\"[b]\" & a.[b]" << "x = \"a\"\"[b]\" & a.b";
        QTest::newRow("in a comment, then code") << "' a.[Док]\r\nb = a.[Док]" << "' a.[Док]\r\nb = a.Док";
        QTest::newRow("not a plain name") << "x = a.[Док 1] & b.[] & c.[Док" << "x = a.[Док 1] & b.[] & c.[Док";
    }

    void textForTheEngine()
    {
        QFETCH(QString, code);
        QFETCH(QString, underWine);
        const std::wstring text = code.toStdWString();
        QCOMPARE(QString::fromStdWString(scriptTextForEngine(text, false, wordChar)), code);
        QCOMPARE(QString::fromStdWString(scriptTextForEngine(text, true, wordChar)), underWine);
    }

#ifdef Q_OS_WIN
    // wine keeps its own settings under HKLM\Software\Wine; Windows has no such key.
    void tellsWineApart()
    {
        const bool wineKey = QSettings(QStringLiteral("HKEY_LOCAL_MACHINE\\Software"), QSettings::NativeFormat)
                                 .childGroups()
                                 .contains(QStringLiteral("Wine"), Qt::CaseInsensitive);
        QCOMPARE(runningUnderWine(), wineKey);
    }
#endif
};

QTEST_GUILESS_MAIN(TestScriptBrackets)
#include "tst_scriptbrackets.moc"
