#include "MedocInstall.h"

#include "medoc/MedocDatabase.h"
#include "platform/desktop/Desktop.h"
#include "platform/base/SystemConventions.h"
#include "platform/base/TamblinError.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"
#include "ui/Waits.h"
#include "ui/WindowSearch.h"

#include <QDir>
#include <QFile>

namespace {

const QString remoteServerSetting = QStringLiteral("<setting name=\"RemoteServer\" serializeAs=\"String\">");
constexpr int titleLength = 127;

qsizetype lastSeparator(const QString &path)
{
    for (qsizetype at = path.size() - 1; at >= 0; --at) {
        if (SystemConventions::isPathSeparator(path.at(at)))
            return at;
    }
    return -1;
}

QString fileNameOf(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

} // namespace

MedocInstallKind medocInstallKind(const QString &pathMedoc, bool remoteSession)
{
    // The program's file name as the system compares it: on Windows EZVIT.EXE is ezvit.exe.
    const QString name = fileNameOf(pathMedoc);
    const auto is = [&name](QLatin1String known) {
        return name.compare(known, SystemConventions::fileNameCase) == 0;
    };
    if (is(QLatin1String("ezvit.exe")))
        return remoteSession ? MedocInstallKind::ServerOrTerminal : MedocInstallKind::Local;
    if (is(QLatin1String("station.exe")))
        return MedocInstallKind::Workstation;
    if (is(QLatin1String("ezvitnet.exe")))
        return MedocInstallKind::ServerOrTerminal;
    return MedocInstallKind::None;
}

QString medocInstallFolder(const QString &pathMedoc)
{
    return pathMedoc.left(lastSeparator(pathMedoc) + 1);
}

QString medocLocalDatabase(const QString &pathMedoc)
{
    return medocInstallFolder(pathMedoc) + QStringLiteral("db") + QDir::separator()
        + QStringLiteral("Zvit.fdb");
}

QString stationConfigHost(const QStringList &lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).contains(remoteServerSetting))
            continue;
        if (i + 1 >= lines.size())
            return {};
        QString value = lines.at(i + 1);
        value = value.mid(value.indexOf(QLatin1Char('>')) + 1);
        const qsizetype colon = value.indexOf(QLatin1Char(':'));
        return colon < 0 ? QString() : value.left(colon);
    }
    return {};
}

QString readStationConfigHost(const QString &installFolder)
{
    const QString path = installFolder + QStringLiteral("station.exe.config");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TamblinError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TamblinError(QStringLiteral("Cannot read file \"%1\": %2").arg(path, file.errorString()));
    QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return stationConfigHost(lines);
}

QString GetComputerNameText()
{
    return Desktop::computerName().left(255);
}

void AutoCloseMedoc(Interaction &ui)
{
    // The desktop lists windows from the bottom up; the walk goes from the top down, and the
    // last match of that walk is the window asked to close.
    const QList<Desktop::TopWindow> windows = Desktop::topLevelWindows();
    QString found;
    bool haveMatch = false;
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        const QString title = it->title.left(titleLength);
        if (title.contains(QLatin1String("M.E.DOC"))) {
            found = title;
            haveMatch = true;
        }
    }
    if (haveMatch) {
        // The window is looked up again by that exact title, the topmost one carrying it.
        for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
            if (it->title.left(titleLength) == found) {
                Desktop::requestClose(it->id);
                break;
            }
        }
    }
    ui.sleep(Waits::medocCloseMs);
}

bool TestMedocConnection(const QString &pathMedoc, const QString &medocBaza,
                         const QString &medocServer, bool autoCloseTicked, MedocDatabase &db,
                         const LanguageTable &lng, Interaction &ui, bool remoteSession)
{
    if (medocInstallKind(pathMedoc, remoteSession) == MedocInstallKind::Local
        && IF_Run_Prog(QStringLiteral("M.E.DOC IS"))) {
        if (!autoCloseTicked) {
            ui.showMyDialog(lng.lngWarning, lng.lngCloseMedoc, DialogKind::Confirmation, buttonBit(DialogButton::OK));
            return false;
        }
        AutoCloseMedoc(ui);
    }
    bool connected = false;
    db.setTarget(medocBaza, medocServer);
    try {
        db.connect();
        connected = true;
    } catch (const TamblinError &e) {
        ui.showMyDialog(lng.lngError, e.message(), DialogKind::Error, buttonBit(DialogButton::OK));
    }
    if (connected)
        ui.showMyDialog(lng.lngInformation, lng.lngConnectionEstablished, DialogKind::Information, buttonBit(DialogButton::OK));
    db.disconnect();
    return connected;
}
