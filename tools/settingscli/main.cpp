#include "settings/PasswordCodec.h"
#include "settings/ProgramFolder.h"
#include "settings/ProgramSettings.h"

#include "platform/TamblinError.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <cstdio>

namespace {

const char usage[] =
    "usage: tamblin-settings encrypt        reads one line of plain text from standard input\n"
    "                                       and prints its stored form\n"
    "       tamblin-settings decrypt VALUE  prints the text a stored value decodes to\n"
    "The pass phrase is \"PassPhrase\" in section \"Form1\" of SETTINGS.INI in the program\n"
    "folder (or in TAMBLIN_PROGRAM_FOLDER), else the built-in default.\n";

void writeTo(FILE *stream, const QByteArray &bytes)
{
    QFile out;
    if (out.open(stream, QIODevice::WriteOnly | QIODevice::Unbuffered))
        out.write(bytes);
}

int fail(const QString &message, bool showUsage)
{
    QByteArray text = "tamblin-settings: " + message.toUtf8() + '\n';
    if (showUsage)
        text += usage;
    writeTo(stderr, text);
    return 2;
}

int encrypt(const QString &passPhrase)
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
    writeTo(stdout, EncryptSetting(plain, passPhrase).toUtf8() + '\n');
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return fail(QStringLiteral("no command given"), true);
    const QString verb = args.first();
    if (verb == u"-h" || verb == u"--help") {
        writeTo(stdout, usage);
        return 0;
    }
    try {
        if (verb == u"encrypt") {
            // The plain text never goes on the command line, where other users can see it.
            if (args.size() != 1)
                return fail(QStringLiteral("encrypt takes no arguments; give the plain text on "
                                           "standard input"),
                            true);
            return encrypt(ReadProgramSettings(ProgramFolderPath()).passPhrase);
        }
        if (verb == u"decrypt") {
            if (args.size() != 2)
                return fail(QStringLiteral("decrypt takes exactly one stored value"), true);
            const QString passPhrase = ReadProgramSettings(ProgramFolderPath()).passPhrase;
            writeTo(stdout, DecryptSetting(args.at(1), passPhrase).toUtf8() + '\n');
            return 0;
        }
    } catch (const TamblinError &e) {
        return fail(e.message(), false);
    }
    return fail(QStringLiteral("unknown command \"%1\"").arg(verb), true);
}
