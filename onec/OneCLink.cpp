#include "onec/OneCLink.h"

#include "platform/base/CodePage.h"
#include "platform/base/ExclusiveOpen.h"
#include "platform/automation/ScriptHost.h"
#include "platform/base/TamblinError.h"
#include "settings/TConnect.h"
#include "ui/Interaction.h"
#include "ui/LanguageTable.h"
#include "ui/Waits.h"
#include "ui/WindowSearch.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

const QString ScriptFileName = QStringLiteral("FOREXEMPL.vbs");
const QString ResultFileName = QStringLiteral("base_temp.txt");

void inform(const OneCContext &c, const QString &caption, const QString &text, DialogKind kind)
{
    c.ui.hideMarquee();
    c.ui.showMyDialog(caption, text, kind, buttonBit(DialogButton::OK));
}

// Both work files go in every outcome: the script holds the 1C password in clear text.
struct WorkFiles
{
    QString script;
    QString result;
    ~WorkFiles()
    {
        QFile::remove(script);
        QFile::remove(result);
    }
};

} // namespace

bool WaitFileFree(const QString &path, unsigned tries, Interaction &ui)
{
    for (unsigned attempt = 0;; ++attempt) {
        // No sharing: while the script still writes the file, the open fails.
        if (canOpenExclusively(path))
            return true;
        if (tries == 0 || attempt >= tries)
            return false;
        ui.sleep(Waits::fileFreePauseMs);
    }
}

bool may1CRun(const OneCContext &c, bool hideMarquee)
{
    if (!OneC::Is1C77(c.firm.Typ_1C) || !IF_Run_Prog(QStringLiteral("1С:Предприятие")))
        return true;
    if (hideMarquee)
        c.ui.hideMarquee();
    c.ui.showMyDialog(c.lng.lngWarning, c.lng.lngClose1C, DialogKind::Information, buttonBit(DialogButton::OK));
    return false;
}

void SelectDokum1C(const QString &kindText, const QString &startDate, const QString &endDate, TSelectDokum &rows,
                   const OneCContext &c, int timeoutMs)
{
    c.ui.processEvents();
    if (!may1CRun(c, true))
        return;
    c.ui.processEvents();
    const int kind = OneC::documentKindIndex(kindText, c.lng);
    if (kind < 0) {
        inform(c, c.lng.lngTitle, c.lng.lngOneCUnknownKind.arg(kindText), DialogKind::Error);
        return;
    }
    QString end = endDate;
    if (OneC::Is1C8(c.firm.Typ_1C)) {
        end = OneC::shiftEndDate(endDate);
        if (end.isEmpty()) {
            inform(c, c.lng.lngTitle, c.lng.lngOneCBadDate.arg(endDate), DialogKind::Error);
            return;
        }
    }
    if (const QString missing = c.host.unavailableReason(); !missing.isEmpty()) {
        inform(c, c.lng.lngTitle, c.lng.lngOneCUnavailable.arg(missing), DialogKind::Error);
        return;
    }
    const QString script = OneC::joinSelectScript(OneC::selectScriptLines(c.firm, kind, startDate, end, c.lng));
    c.host.startFunction(script, QStringLiteral("Square"), {startDate, end});
    c.ui.processEvents();
    // The script runs in a process of its own: a 1C that does not answer is given up by Esc or
    // by the time limit, and the host ends the script's process with it.
    QElapsedTimer waited;
    waited.start();
    while (!c.host.wait(50)) {
        c.ui.processEvents();
        const bool cancelled = c.ui.cancelRequested();
        if (cancelled || waited.hasExpired(timeoutMs)) {
            c.host.stop();
            inform(c, c.lng.lngWarning,
                   cancelled ? c.lng.lngOneCReadCancelled : c.lng.lngOneCReadTimedOut.arg((timeoutMs + 999) / 1000),
                   DialogKind::Warning);
            return;
        }
    }
    QString result;
    if (!c.host.error().isEmpty())
        inform(c, c.lng.lngTitle, c.host.error(), DialogKind::Error);
    else
        result = c.host.result();
    c.ui.processEvents();
    QElapsedTimer sincePump;
    for (const TTSelectDokum &row : OneC::decodeRecords(result)) {
        pumpWhenDue(sincePump, c.ui);
        rows.append(row);
    }
    c.ui.hideMarquee();
    c.ui.processEvents();
}

PostInnOutcome PostINN1C(const QList<OneC::InnRow> &rows, const OneCContext &c, int timeoutMs)
{
    using Kind = PostInnOutcome::Kind;
    PostInnOutcome outcome;
    if (!may1CRun(c, false))
        return {Kind::Blocked, 0};
    if (const QString missing = c.host.unavailableReason(); !missing.isEmpty()) {
        inform(c, c.lng.lngTitle, c.lng.lngOneCUnavailable.arg(missing), DialogKind::Error);
        return {Kind::Unavailable, 0};
    }
    c.ui.showMarquee(c.lng.lngTransferringTo1C);
    c.ui.processEvents();

    WorkFiles files{c.workFolder + QLatin1Char('/') + ScriptFileName, c.workFolder + QLatin1Char('/') + ResultFileName};
    const QStringList lines = OneC::postInnScriptLines(c.firm, c.host.scriptPath(c.workFolder), rows, c.lng);
    QByteArray text;
    for (const QString &line : lines)
        text += CodePage::fromUnicode(line) + "\r\n";
    QFile::remove(files.result);
    QFile::remove(files.script);
    QFile script(files.script);
    // Readable by the user only: the script holds the 1C password.
    if (!script.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || script.write(text) != text.size() || !script.flush()) {
        c.ui.hideMarquee();
        throw TamblinError(c.lng.lngCannotWriteFile + files.script + QStringLiteral(": ") + script.errorString());
    }
    script.close();
    c.ui.processEvents();

    c.host.startFile(files.script);
    QElapsedTimer waited;
    waited.start();
    // The host ends with the script (wine) or at once (the shell); the result file is complete
    // when the script has closed it.
    for (;;) {
        if (c.host.wait(Waits::scriptHostPollMs) && WaitFileFree(files.result, Waits::resultFileTries, c.ui))
            break;
        c.ui.processEvents();
        if (c.ui.cancelRequested()) {
            c.host.stop();
            outcome.kind = Kind::Cancelled;
            inform(c, c.lng.lngWarning, c.lng.lngOneCCancelled, DialogKind::Warning);
            return outcome;
        }
        if (waited.hasExpired(timeoutMs)) {
            c.host.stop();
            outcome.kind = Kind::TimedOut;
            inform(c, c.lng.lngWarning, c.lng.lngOneCNoAnswer, DialogKind::Warning);
            return outcome;
        }
        c.ui.sleep(Waits::scriptHostPollMs);
    }
    QFile result(files.result);
    QStringList answer;
    if (result.open(QIODevice::ReadOnly))
        answer = CodePage::toUnicode(result.readAll()).split(QStringLiteral("\r\n"));
    result.close();
    c.ui.processEvents();
    if (answer.value(0) == QStringView(OneC::OutcomeDone)) {
        outcome = {Kind::Written, answer.value(1).trimmed().toInt()};
        inform(c, c.lng.lngInformation, c.lng.lngInnWritten.arg(outcome.written).arg(rows.size()), DialogKind::Information);
    } else if (answer.value(0).startsWith(QLatin1String("NOT "))) {
        outcome.kind = Kind::NotConnected;
        inform(c, c.lng.lngError, c.lng.lngOneCNotConnected, DialogKind::Error);
    } else {
        outcome.kind = Kind::NoResult;
        inform(c, c.lng.lngError, c.lng.lngOneCNoAnswer, DialogKind::Error);
    }
    return outcome;
}
