#include "settings/IniFile.h"
#include "shell/AutomaticRun.h"
#include "shell/MainWindowState.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestMainWindowState : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString write(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("SETTINGS.INI"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }

private slots:
    void missingFileGivesDefaults()
    {
        const IniFile ini(m_dir.filePath(QStringLiteral("none.ini")));
        const MainWindowState s = readMainWindowState(ini, 5, 5);
        QVERIFY(!s.geometrySaved);
        QCOMPARE(s.language, QStringLiteral("uk"));
        QCOMPARE(s.startDate, QStringLiteral("__.__.____"));
        QCOMPARE(s.sg1ColWidths, QList<int>(5, 80));
        QVERIFY(s.rb1);
        QVERIFY(!s.rb2);
        QVERIFY(s.noDebug);
        QCOMPARE(s.selectMons, 0);
    }

    void leftMinusOneReadsNothingElse()
    {
        const IniFile ini(write("[FormGovQry]\nLeft=-1\nTop=50\nNoDebug=0\nSelectMons=4\n"
                                "[Form1]\nLanguage=ru\nAvtoNomno=1\nfirm_name=X\n"));
        const MainWindowState s = readMainWindowState(ini, 5, 5);
        QVERIFY(!s.geometrySaved);
        QCOMPARE(s.geometry, QRect(0, 0, 10, 10));
        QVERIFY(s.noDebug);
        QCOMPARE(s.selectMons, 0);
        QCOMPARE(s.language, QStringLiteral("uk"));
        QVERIFY(!s.avtoNomno);
        QVERIFY(s.firmName.isEmpty());
    }

    void savedStateIsRead()
    {
        const IniFile ini(write("[FormGovQry]\nLeft=12\nTop=34\nNoDebug=0\nsg1ColWidths2=150\n"
                                "sg2ColWidths0=abc\nStartDate=01.02.2016\nRB1=0\nRB2=1\nSelectMons=11\n"
                                "[Form1]\nLanguage=ru\nAvtoNomno=1\nfirm_name=Фірма\n"));
        const MainWindowState s = readMainWindowState(ini, 5, 5);
        QVERIFY(s.geometrySaved);
        // Height and Width missing: the window gets 10.
        QCOMPARE(s.geometry, QRect(12, 34, 10, 10));
        QVERIFY(!s.noDebug);
        QCOMPARE(s.sg1ColWidths, QList<int>({80, 80, 150, 80, 80}));
        QCOMPARE(s.sg2ColWidths.at(0), 80);
        QCOMPARE(s.startDate, QStringLiteral("01.02.2016"));
        QCOMPARE(s.finishDate, QStringLiteral("__.__.____"));
        QVERIFY(!s.rb1);
        QVERIFY(s.rb2);
        QCOMPARE(s.selectMons, 11);
        QCOMPARE(s.language, QStringLiteral("ru"));
        QVERIFY(s.avtoNomno);
        // No firm in the window's own section: the program-wide one.
        QCOMPARE(s.firmName, QStringLiteral("Фірма"));
    }

    void fullScreenKeepsSavedGeometry()
    {
        const QString path = write("; admin note\n[FormGovQry]\nLeft=5\nTop=6\nHeight=300\nWidth=400\n");
        IniFile ini(path);
        MainWindowState s;
        s.fullScreen = true;
        s.geometry.moveLeft(99);
        s.sg1ColWidths = {81, 82, 83, 84, 85};
        writeMainWindowState(ini, s);
        QVERIFY(ini.save());
        const IniFile back(path);
        QVERIFY(back.readBool(QStringLiteral("FormGovQry"), QStringLiteral("FullScreen"), false));
        QCOMPARE(back.readInteger(QStringLiteral("FormGovQry"), QStringLiteral("Left"), 0), 5);
        QCOMPARE(back.readInteger(QStringLiteral("FormGovQry"), QStringLiteral("Width"), 0), 400);
        QCOMPARE(back.readInteger(QStringLiteral("FormGovQry"), QStringLiteral("sg1ColWidths4"), 0), 85);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("; admin note"));
    }

    // No saved month: the certificates tab opens on January; a saved one wins.
    void startMonth_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("month");
        QTest::newRow("no file") << "" << 0;
        QTest::newRow("geometry but no month") << "[FormGovQry]\nLeft=5\n" << 0;
        QTest::newRow("saved January") << "[FormGovQry]\nLeft=5\nSelectMons=0\n" << 0;
        QTest::newRow("saved June") << "[FormGovQry]\nLeft=5\nSelectMons=5\n" << 5;
        QTest::newRow("month not read without geometry") << "[FormGovQry]\nLeft=-1\nSelectMons=5\n" << 0;
    }

    void startMonth()
    {
        QFETCH(QString, file);
        QFETCH(int, month);
        const IniFile ini(file.isEmpty() ? m_dir.filePath(QStringLiteral("none.ini")) : write(file.toUtf8()));
        QCOMPARE(readMainWindowState(ini, 5, 5).selectMons, month);
    }

    void yearList()
    {
        QCOMPARE(::yearList(2016), QStringList({"2016", "2015", "2014", "2013"}));
    }

    void automaticRunParameters_data()
    {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("firm");
        QTest::addColumn<QString>("rows");
        QTest::newRow("both") << QStringList{"-k/tmp/firm.txt", "-f/tmp/rows.txt"} << true << "/tmp/firm.txt" << "/tmp/rows.txt";
        QTest::newRow("extra ignored") << QStringList{"-ka", "-fb", "-x"} << true << "a" << "b";
        QTest::newRow("one") << QStringList{"-k/tmp/firm.txt"} << false << "" << "";
        QTest::newRow("swapped") << QStringList{"-f/a", "-k/b"} << false << "" << "";
        QTest::newRow("capital") << QStringList{"-K/a", "-f/b"} << false << "" << "";
        QTest::newRow("none") << QStringList{} << false << "" << "";
    }

    void automaticRunParameters()
    {
        QFETCH(QStringList, parameters);
        const AutomaticRunParameters p = parseAutomaticRunParameters(parameters);
        QTEST(p.valid, "valid");
        QTEST(p.firmFile, "firm");
        QTEST(p.rowsFile, "rows");
    }

    void firmFileFirstLine_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("firm");
        QTest::newRow("utf8 crlf") << QByteArray("ТОВ \"Ромашка\"\r\nignored\r\n") << QStringLiteral("ТОВ \"Ромашка\"");
        QTest::newRow("cp1251") << QByteArray("\xD2\xCE\xC2\n") << QStringLiteral("ТОВ");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("empty first line") << QByteArray("\nFirm\n") << QString();
    }

    void firmFileFirstLine()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(QStringLiteral("firm.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        QTEST(readFirmFileName(path), "firm");
        QVERIFY(readFirmFileName(m_dir.filePath(QStringLiteral("missing.txt"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMainWindowState)
#include "tst_mainwindowstate.moc"
