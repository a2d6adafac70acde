#include "support/TestFiles.h"
#include "settings/PasswordCodec.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(PasswordKeyBits)

namespace {

const QString defaultPhrase = QStringLiteral("copperlanternsdriftnow");

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// folder: value of TAMBLIN_PROGRAM_FOLDER, or null to leave it unset. outputFile: where standard
// output goes instead of the test.
Run runTool(const QString &program, const QStringList &args, const QByteArray &input,
            const QString &folder, const QString &outputFile = QString())
{
    QProcess p;
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"TAMBLIN_PROGRAM_FOLDER"_qs);
    if (!folder.isNull())
        env.insert(u"TAMBLIN_PROGRAM_FOLDER"_qs, folder);
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run run;
    if (!p.waitForStarted(30000))
        return run;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

[[nodiscard]] bool writeBytes(const QString &path, const QByteArray &bytes)
{
    return writeTestFile(path, bytes);
}

} // namespace

class TestSettingsTool : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void decryptWindowsValues_data();
    void decryptWindowsValues();
    void roundTrip_data();
    void roundTrip();
    void onlyFirstLineIsRead();
    void passPhraseFromSettingsFile();
    void passPhraseFromOwnFolder();
    void keyBits_data();
    void keyBits();
    void badUse_data();
    void badUse();
    void answerThatCannotBeWrittenFails_data();
    void answerThatCannotBeWrittenFails();

private:
    QString tool() const { return QStringLiteral(TAMBLIN_SETTINGS_TOOL); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettingsTool::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestSettingsTool::decryptWindowsValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("128-bit key") << u"0D769EEF1E409296"_qs;
    QTest::newRow("40-bit key") << u"866E271C524BAA39"_qs;
}

void TestSettingsTool::decryptWindowsValues()
{
    QFETCH(QString, stored);
    const Run run = runTool(tool(), {u"decrypt"_qs, stored}, QByteArray(), m_dir->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QByteArray("secret1\n"));
    QCOMPARE(run.err, QByteArray());
}

void TestSettingsTool::roundTrip_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("plain");

    QTest::newRow("latin") << QByteArray("secret1\n") << u"secret1"_qs;
    QTest::newRow("cyrillic") << QString(u"Пароль Їжак №7\n"_qs).toUtf8() << u"Пароль Їжак №7"_qs;
    QTest::newRow("crlf line") << QByteArray("secret1\r\n") << u"secret1"_qs;
    QTest::newRow("no line break") << QByteArray("abc") << u"abc"_qs;
    QTest::newRow("blanks kept") << QByteArray("  a b  \n") << u"  a b  "_qs;
    QTest::newRow("empty line") << QByteArray("\n") << QString();
}

void TestSettingsTool::roundTrip()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, plain);

    const Run enc = runTool(tool(), {u"encrypt"_qs}, input, m_dir->path());
    QCOMPARE(enc.exitCode, 0);
    QVERIFY(enc.out.endsWith('\n'));
    const QString stored = QString::fromUtf8(enc.out.chopped(1));
    QCOMPARE(stored.size(), 2 * (plain.toUtf8().size() + 1));
    QCOMPARE(stored, stored.toUpper());
    QCOMPARE(DecryptSetting(stored, defaultPhrase), plain);

    const Run dec = runTool(tool(), {u"decrypt"_qs, stored}, QByteArray(), m_dir->path());
    QCOMPARE(dec.exitCode, 0);
    QCOMPARE(dec.out, plain.toUtf8() + '\n');
}

void TestSettingsTool::onlyFirstLineIsRead()
{
    const Run enc = runTool(tool(), {u"encrypt"_qs}, "first\nsecond\n", m_dir->path());
    QCOMPARE(enc.exitCode, 0);
    QCOMPARE(DecryptSetting(QString::fromUtf8(enc.out.trimmed()), defaultPhrase), u"first"_qs);
}

void TestSettingsTool::passPhraseFromSettingsFile()
{
    const QString phrase = u"quietharborlampsglowed"_qs;
    QVERIFY(writeBytes(m_dir->filePath(u"SETTINGS.INI"_qs),
               "[Form1]\r\nPassPhrase=" + phrase.toUtf8() + "\r\n"));

    const Run enc = runTool(tool(), {u"encrypt"_qs}, "секрет\n", m_dir->path());
    QCOMPARE(enc.exitCode, 0);
    const QString stored = QString::fromUtf8(enc.out.trimmed());
    QCOMPARE(DecryptSetting(stored, phrase), u"секрет"_qs);
    QVERIFY(DecryptSetting(stored, defaultPhrase) != u"секрет"_qs);

    const Run dec = runTool(tool(), {u"decrypt"_qs, u"0D769EEF1E409296"_qs}, QByteArray(),
                            m_dir->path());
    QCOMPARE(dec.exitCode, 0);
    QVERIFY(dec.out != QByteArray("secret1\n"));
}

void TestSettingsTool::passPhraseFromOwnFolder()
{
    // Without the variable the tool reads SETTINGS.INI beside itself.
    const QString copy = m_dir->filePath(u"tamblin-settings"_qs);
    QVERIFY(QFile::copy(tool(), copy));
    QVERIFY(QFile::setPermissions(copy, QFile::permissions(tool())));
    const QString phrase = u"quietharborlampsglowed"_qs;
    QVERIFY(writeBytes(m_dir->filePath(u"SETTINGS.INI"_qs), "[Form1]\nPassPhrase=" + phrase.toUtf8() + "\n"));

    const Run enc = runTool(copy, {u"encrypt"_qs}, "own folder\n", QString());
    QCOMPARE(enc.exitCode, 0);
    QCOMPARE(DecryptSetting(QString::fromUtf8(enc.out.trimmed()), phrase), u"own folder"_qs);
}

void TestSettingsTool::keyBits_data()
{
    QTest::addColumn<QByteArray>("settingsLine");  // in [Form1]; empty: no SETTINGS.INI
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<QString>("stored");            // decodes to "x" with the expected bits
    QTest::addColumn<PasswordKeyBits>("expected");

    // 9D65 is "x" under the Base provider's 40-bit key, 167D under the 128-bit key.
    QTest::newRow("setting 40") << QByteArray("PasswordKeyBits=40") << QStringList()
                                << u"9D65"_qs << PasswordKeyBits::Bits40;
    QTest::newRow("setting 128") << QByteArray("PasswordKeyBits=128") << QStringList()
                                 << u"167D"_qs << PasswordKeyBits::Bits128;
    QTest::newRow("no setting") << QByteArray() << QStringList() << u"167D"_qs
                                << PasswordKeyBits::Auto;
    QTest::newRow("option 40 without setting")
        << QByteArray() << QStringList{u"--key-bits"_qs, u"40"_qs} << u"9D65"_qs
        << PasswordKeyBits::Bits40;
    QTest::newRow("option 128 over setting 40")
        << QByteArray("PasswordKeyBits=40") << QStringList{u"--key-bits=128"_qs} << u"167D"_qs
        << PasswordKeyBits::Bits128;
    QTest::newRow("option 40 over setting 128")
        << QByteArray("PasswordKeyBits=128") << QStringList{u"--key-bits"_qs, u"40"_qs}
        << u"9D65"_qs << PasswordKeyBits::Bits40;
}

void TestSettingsTool::keyBits()
{
    QFETCH(QByteArray, settingsLine);
    QFETCH(QStringList, option);
    QFETCH(QString, stored);
    QFETCH(PasswordKeyBits, expected);
    if (!settingsLine.isEmpty())
        QVERIFY(writeBytes(m_dir->filePath(u"SETTINGS.INI"_qs), "[Form1]\r\n" + settingsLine + "\r\n"));

    const Run dec = runTool(tool(), option + QStringList{u"decrypt"_qs, stored}, QByteArray(),
                            m_dir->path());
    QCOMPARE(dec.exitCode, 0);
    QCOMPARE(dec.out, QByteArray("x\n"));

    // Encrypting goes with the same key length (auto writes 128-bit values).
    const Run enc = runTool(tool(), option + QStringList{u"encrypt"_qs}, "пароль\tз табом\n",
                            m_dir->path());
    QCOMPARE(enc.exitCode, 0);
    const QString written = QString::fromUtf8(enc.out.trimmed());
    const PasswordKeyBits readBits =
        expected == PasswordKeyBits::Bits40 ? PasswordKeyBits::Bits40 : PasswordKeyBits::Bits128;
    QCOMPARE(DecryptSetting(written, defaultPhrase, readBits), u"пароль\tз табом"_qs);
}

void TestSettingsTool::badUse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("no arguments") << QStringList() << QByteArray() << QByteArray("no command");
    QTest::newRow("unknown verb") << QStringList{u"scramble"_qs} << QByteArray("x\n")
                                  << QByteArray("unknown command \"scramble\"");
    QTest::newRow("plain text on the command line")
        << QStringList{u"encrypt"_qs, u"secret1"_qs} << QByteArray("x\n")
        << QByteArray("encrypt takes no arguments");
    QTest::newRow("decrypt without value") << QStringList{u"decrypt"_qs} << QByteArray()
                                           << QByteArray("decrypt takes exactly one");
    QTest::newRow("decrypt with two values")
        << QStringList{u"decrypt"_qs, u"0D"_qs, u"0E"_qs} << QByteArray()
        << QByteArray("decrypt takes exactly one");
    QTest::newRow("no input line") << QStringList{u"encrypt"_qs} << QByteArray()
                                   << QByteArray("no input line");
    QTest::newRow("input not utf-8") << QStringList{u"encrypt"_qs} << QByteArray("\xff\xfe\n")
                                     << QByteArray("not valid UTF-8");
    QTest::newRow("key bits 56") << QStringList{u"--key-bits"_qs, u"56"_qs, u"decrypt"_qs, u"0D"_qs}
                                 << QByteArray() << QByteArray("--key-bits takes 128 or 40");
    QTest::newRow("key bits auto") << QStringList{u"--key-bits=auto"_qs, u"encrypt"_qs}
                                   << QByteArray("x\n") << QByteArray("--key-bits takes 128 or 40");
    QTest::newRow("key bits without value") << QStringList{u"decrypt"_qs, u"0D"_qs, u"--key-bits"_qs}
                                            << QByteArray() << QByteArray("--key-bits needs a value");
}

void TestSettingsTool::badUse()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, message);
    const Run run = runTool(tool(), args, input, m_dir->path());
    QVERIFY2(run.exitCode > 0, qPrintable(QString::number(run.exitCode)));
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains(message), run.err.constData());
}

void TestSettingsTool::answerThatCannotBeWrittenFails_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("decrypt") << QStringList{u"decrypt"_qs, u"0D769EEF1E409296"_qs} << QByteArray();
    QTest::newRow("encrypt") << QStringList{u"encrypt"_qs} << QByteArray("secret1\n");
    QTest::newRow("help") << QStringList{u"--help"_qs} << QByteArray();
}

// A full device takes no answer, whoever runs the tool: a script must not take the silence for
// an empty result.
void TestSettingsTool::answerThatCannotBeWrittenFails()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    const Run run = runTool(tool(), args, input, m_dir->path(), u"/dev/full"_qs);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("cannot write to standard output"), run.err.constData());
}

QTEST_GUILESS_MAIN(TestSettingsTool)
#include "tst_SettingsTool.moc"
