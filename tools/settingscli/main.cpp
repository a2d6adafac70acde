#include "settings/PasswordCodec.h"
#include "settings/ProgramFolder.h"
#include "settings/ProgramSettings.h"

#include "platform/base/TamblinError.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <cstdio>
#include <optional>

namespace {

const char usage[] =
    "usage: tamblin-settings [--key-bits 128|40] encrypt        reads one line of plain text\n"
    "                                           from standard input and prints its stored form\n"
    "       tamblin-settings [--key-bits 128|40] decrypt VALUE  prints the text a stored value\n"
    "                                                           decodes to\n"
    "The pass phrase is \"PassPhrase\" in section \"Form1\" of SETTINGS.INI in the program\n"
    "folder (or in TAMBLIN_PROGRAM_FOLDER), else the built-in default. The key length is\n"
    "\"PasswordKeyBits\" of the same section (128, 40 or auto; auto encrypts with 128 bits)\n"
    "unless --key-bits is given.\n";

// Straight to the descriptor, so that a failed write (a full disk, a closed pipe) shows here and
// not in a buffer flushed at exit.
[[nodiscard]] bool writeTo(FILE *stream, const QByteArray &bytes)
{
    QFile out;
    return out.open(fileno(stream), QIODevice::WriteOnly | QIODevice::Unbuffered) && out.write(bytes) == bytes.size()
        && out.flush();
}

// The answer on standard output; a caller that gets no answer must not see success.
int answer(const QByteArray &bytes)
{
    if (writeTo(stdout, bytes))
        return 0;
    // Nothing more can be done when standard error fails as well.
    (void)writeTo(stderr, "tamblin-settings: cannot write to standard output\n");
    return 1;
}

int fail(const QString &message, bool showUsage)
{
    QByteArray text = "tamblin-settings: " + message.toUtf8() + '\n';
    if (showUsage)
        text += usage;
    // Nothing more can be done when standard error itself fails: the exit code still says it.
    (void)writeTo(stderr, text);
    return 2;
}

int encrypt(const QString &passPhrase, PasswordKeyBits bits)
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read standard input"), false);
    QByteArray line = in.readLine();
    if (line.isEmpty())
        return fail(QStringLiteral("no input line: give the plain text on standard input"),
                    false);
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString plain = decoder.decode(line);
    if (decoder.hasError())
        return fail(QStringLiteral("the input line is not valid UTF-8"), false);
    return answer(EncryptSetting(plain, passPhrase, bits).toUtf8() + '\n');
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (!args.isEmpty() && (args.first() == u"-h" || args.first() == u"--help")) {
        return answer(usage);
    }
    // The key length given on the command line wins over the settings file.
    std::optional<PasswordKeyBits> keyBits;
    for (qsizetype i = 0; i < args.size();) {
        QString value;
        if (args.at(i) == u"--key-bits") {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("--key-bits needs a value: 128 or 40"), true);
            value = args.at(i + 1);
            args.remove(i, 2);
        } else if (args.at(i).startsWith(u"--key-bits=")) {
            value = args.at(i).mid(11);
            args.remove(i);
        } else {
            ++i;
            continue;
        }
        if (value != u"128" && value != u"40")
            return fail(QStringLiteral("--key-bits takes 128 or 40, not \"%1\"").arg(value), true);
        keyBits = parsePasswordKeyBits(value);
    }
    if (args.isEmpty())
        return fail(QStringLiteral("no command given"), true);
    const QString verb = args.first();
    try {
        if (verb == u"encrypt" || verb == u"decrypt") {
            const ProgramSettings settings = readProgramSettings(programFolderPath());
            const PasswordKeyBits bits = keyBits.value_or(settings.passwordKeyBits);
            if (verb == u"encrypt") {
                // The plain text never goes on the command line, where other users can see it.
                if (args.size() != 1)
                    return fail(QStringLiteral("encrypt takes no arguments; give the plain text "
                                               "on standard input"),
                                true);
                return encrypt(settings.passPhrase, bits);
            }
            if (args.size() != 2)
                return fail(QStringLiteral("decrypt takes exactly one stored value"), true);
            return answer(DecryptSetting(args.at(1), settings.passPhrase, bits).toUtf8() + '\n');
        }
    } catch (const TamblinError &e) {
        return fail(e.message(), false);
    }
    return fail(QStringLiteral("unknown command \"%1\"").arg(verb), true);
}
