#include "OfficeFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <array>

#ifdef _WIN32
#include "platform/base/TamblinError.h"
#include "sandbox/excel/LinuxOffice.h"
#endif

QString ConvertWithOffice(const QString &sourceFile, const QString &targetFormat,
                          const QString &outFolder, const QString &inputFilter, QString *error,
                          int timeoutMs)
{
#ifdef _WIN32
    // Under wine the same office, Debian's, started through the Linux shell.
    try {
        return LinuxOffice::convert(sourceFile, targetFormat, outFolder, inputFilter, timeoutMs);
    } catch (const TamblinError &e) {
        *error = e.message();
        return {};
    }
#endif
    static QTemporaryDir profile;   // one per test process, removed when it ends
    // Fixtures are made as an accountant's office makes them: in the Ukrainian locale.
    const QString settings = QDir(profile.path()).filePath(QStringLiteral("user/registrymodifications.xcu"));
    if (!QFileInfo::exists(settings)) {
        QDir().mkpath(QFileInfo(settings).absolutePath());
        QFile f(settings);
        const QByteArray text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" oor:op=\"fuse\">"
            "<value>uk-UA</value></prop></item>\n</oor:items>\n";
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush()) {
            *error = QStringLiteral("cannot write the fixture office's settings ") + settings;
            return {};
        }
    }
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        *error = QStringLiteral("soffice is not installed (scripts/setup-debian.sh)");
        return {};
    }
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore")};
    if (!inputFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inputFilter;
    args << QStringLiteral("--convert-to") << targetFormat << QStringLiteral("--outdir") << outFolder << sourceFile;
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(soffice, args);
    const QString what = QStringLiteral("soffice --convert-to %1 %2").arg(targetFormat, QFileInfo(sourceFile).fileName());
    if (!office.waitForStarted(10000)) {
        *error = what + QStringLiteral(" did not start");
        return {};
    }
    if (!office.waitForFinished(timeoutMs)) {
        office.kill();
        office.waitForFinished(5000);
        *error = what + QStringLiteral(" hung for %1 s and was killed").arg(timeoutMs / 1000);
        return {};
    }
    const QString extension = targetFormat.section(QLatin1Char(':'), 0, 0);
    const QString target = QDir(outFolder).filePath(QFileInfo(sourceFile).completeBaseName() + QLatin1Char('.') + extension);
    if (office.exitCode() != 0 || !QFileInfo::exists(target)) {
        *error = what + QStringLiteral(" failed: ") + QString::fromLocal8Bit(office.readAll());
        return {};
    }
    return target;
}

namespace {

quint32 crc32Of(const QByteArray &data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

}

bool WriteWorkbookPackage(const QString &fileName, const QList<QPair<QString, QByteArray>> &parts, QString *error)
{
    QList<PackageEntry> entries;
    for (const auto &[name, data] : parts)
        entries.append(PackageEntry{name, data});
    return WritePackage(fileName, entries, error);
}

bool WritePackage(const QString &fileName, const QList<PackageEntry> &entries, QString *error)
{
    // A zip archive: local headers with the data, the central directory, its end.
    constexpr quint16 version = 20;
    constexpr quint16 dosTime = 0;
    constexpr quint16 dosDate = (2016 - 1980) << 9 | 2 << 5 | 1;
    QByteArray archive;
    QByteArray directory;
    for (const PackageEntry &entry : entries) {
        const QByteArray path = entry.name.toUtf8();
        const quint32 crc = crc32Of(entry.data);
        // Raw deflate: qCompress's zlib stream without its length, header and checksum.
        const QByteArray packed = entry.deflate ? qCompress(entry.data, 9).mid(6).chopped(4) : entry.data;
        const quint32 claimed = quint32(entry.claimedSize >= 0 ? entry.claimedSize : entry.data.size());
        const quint32 offset = quint32(archive.size());
        for (QByteArray *header : {&archive, &directory}) {
            const bool central = header == &directory;
            put32(*header, central ? 0x02014b50u : 0x04034b50u);
            if (central)
                put16(*header, version);
            put16(*header, version);
            put16(*header, 0x0800);   // names in UTF-8
            put16(*header, entry.deflate ? 8 : 0);
            put16(*header, dosTime);
            put16(*header, dosDate);
            put32(*header, crc);
            put32(*header, quint32(packed.size()));
            put32(*header, claimed);
            put16(*header, quint16(path.size()));
            put16(*header, 0);
            if (central) {
                put16(*header, 0);
                put16(*header, 0);
                put16(*header, 0);
                put32(*header, 0);
                put32(*header, offset);
            }
            header->append(path);
        }
        archive.append(packed);
    }
    const quint32 directoryOffset = quint32(archive.size());
    archive.append(directory);
    put32(archive, 0x06054b50u);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, quint16(entries.size()));
    put16(archive, quint16(entries.size()));
    put32(archive, quint32(directory.size()));
    put32(archive, directoryOffset);
    put16(archive, 0);
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(archive) != archive.size() || !f.flush()) {
        *error = QStringLiteral("cannot write ") + fileName + QStringLiteral(": ") + f.errorString();
        return false;
    }
    return true;
}

QByteArray SheetWithFarMark(int rows, int columns, const QString &first, const QString &last)
{
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
               "<office:body><office:spreadsheet><table:table table:name=\"Аркуш1\">"
               "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>")
        + first.toHtmlEscaped().toUtf8()
        + "</text:p></table:table-cell></table:table-row><table:table-row table:number-rows-repeated=\""
        + QByteArray::number(rows - 2) + "\"><table:table-cell/></table:table-row>"
        + "<table:table-row><table:table-cell table:number-columns-repeated=\"" + QByteArray::number(columns - 1)
        + "\"/><table:table-cell office:value-type=\"string\"><text:p>" + last.toHtmlEscaped().toUtf8()
        + "</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet></office:body>"
          "</office:document>\n";
}

QList<qint64> ProcessesNaming(const QString &folder)
{
    QList<qint64> found;
#ifdef Q_OS_LINUX
    const QByteArray name = QDir::cleanPath(folder).toLocal8Bit();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains(name))
            continue;
        // A process that has ended but was not yet reaped runs no more.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        if (close < 0 || text.mid(close + 2, 1) != "Z")
            found.append(pid);
    }
#else
    Q_UNUSED(folder);
#endif
    return found;
}
