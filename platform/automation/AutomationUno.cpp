#include "platform/automation/AutomationUno.h"

#ifdef TAMBLIN_HAVE_UNO

#include "platform/automation/Automation.h"
#include "platform/base/TamblinError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <com/sun/star/beans/XExactName.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XSingleServiceFactory.hpp>
#include <com/sun/star/reflection/InvocationTargetException.hpp>
#include <com/sun/star/reflection/XIdlClass.hpp>
#include <com/sun/star/reflection/XIdlField2.hpp>
#include <com/sun/star/reflection/XIdlReflection.hpp>
#include <com/sun/star/reflection/theCoreReflection.hpp>
#include <com/sun/star/script/Converter.hpp>
#include <com/sun/star/script/XInvocation2.hpp>
#include <com/sun/star/script/XTypeConverter.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

using namespace css;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace {

constexpr int startTimeoutMs = 90000;   // a first start builds the profile; the cores are shared
constexpr int endTimeoutMs = 10000;
constexpr int restartExitCode = 81;     // the office asks its launcher to start it again
// The accountants' offices run in the Ukrainian locale: dates read "01.02.2016", numbers carry
// a decimal comma. The private office would otherwise take the locale of the environment.
constexpr char officeLocale[] = "uk-UA";

OUString toOU(const QString &s)
{
    return OUString(reinterpret_cast<const sal_Unicode *>(s.utf16()), static_cast<sal_Int32>(s.size()));
}

QString fromOU(const OUString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getStr()), s.getLength());
}

QString exceptionText(const uno::Exception &e)
{
    return fromOU(e.Message);
}

// Kills the office when one call takes longer than allowed, so a hung office never hangs the
// program: the blocked call then fails because the connection is gone.
class Watchdog
{
public:
    ~Watchdog() { stop(); }

    void arm(qint64 pid, int ms)
    {
        std::unique_lock lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_pid = pid;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        m_armed = true;
        m_fired = false;
        m_cv.notify_all();
    }

    // Whether the office was killed while armed.
    bool disarm()
    {
        std::unique_lock lock(m_mutex);
        m_armed = false;
        m_cv.notify_all();
        return m_fired;
    }

    void stop()
    {
        {
            std::unique_lock lock(m_mutex);
            m_quit = true;
            m_cv.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_armed) {
                m_cv.wait(lock);
                continue;
            }
            const auto deadline = m_deadline;
            if (m_cv.wait_until(lock, deadline) == std::cv_status::timeout && m_armed
                && m_deadline == deadline && !m_quit) {
                ::kill(static_cast<pid_t>(m_pid), SIGKILL);
                m_fired = true;
                m_armed = false;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread;
    std::chrono::steady_clock::time_point m_deadline;
    qint64 m_pid = 0;
    bool m_armed = false;
    bool m_fired = false;
    bool m_quit = false;
};

// One call into the office at a time, whichever thread makes it (an import reads on a worker
// while the window keeps working): the watchdog guards one call and the office state is shared.
std::recursive_mutex &unoLock()
{
    static std::recursive_mutex lock;
    return lock;
}

Watchdog &watchdog()
{
    static Watchdog dog;
    return dog;
}

// The local end of UNO: type library and services of the installed office, loaded once.
struct LocalUno
{
    Reference<uno::XComponentContext> context;
    Reference<script::XTypeConverter> converter;
    Reference<reflection::XIdlReflection> reflection;
};

LocalUno &localUno()
{
    static LocalUno local = [] {
        const QString program = QString::fromUtf8(TAMBLIN_LIBREOFFICE_PROGRAM_DIR);
        // The type library of the office (its own types beside the runtime's) comes from its
        // fundamental settings; without them objects of the office could not be passed here.
        rtl::Bootstrap::set(OUString("URE_BOOTSTRAP"),
                            toOU(QStringLiteral("vnd.sun.star.pathname:") + program + QStringLiteral("/fundamentalrc")));
        LocalUno l;
        l.context = cppu::defaultBootstrap_InitialComponentContext(
            toOU(QUrl::fromLocalFile(program + QStringLiteral("/unorc")).toString()));
        l.converter = script::Converter::create(l.context);
        l.reflection = reflection::theCoreReflection::get(l.context);
        return l;
    }();
    return local;
}

QString sofficeBinary()
{
    const QByteArray custom = qgetenv("TAMBLIN_SOFFICE");
    if (!custom.isEmpty())
        return QFileInfo(QString::fromLocal8Bit(custom)).isExecutable() ? QString::fromLocal8Bit(custom) : QString();
    // The launcher script ends in a splash helper that outlives nothing useful; the office
    // binary itself is started so that its process id is the one to watch and to end.
    QStringList candidates;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!onPath.isEmpty())
        candidates << QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath() + QStringLiteral("/soffice.bin");
    candidates << QString::fromUtf8(TAMBLIN_LIBREOFFICE_PROGRAM_DIR) + QStringLiteral("/soffice.bin");
    for (const QString &c : candidates)
        if (QFileInfo(c).isExecutable())
            return c;
    return {};
}

QString scratchFolder;
QString defaultProfileRoot;

struct Office
{
    std::unique_ptr<QProcess> process;
    Reference<uno::XComponentContext> remote;
    Reference<lang::XMultiComponentFactory> serviceManager;
    Reference<lang::XSingleServiceFactory> invocationFactory;
    QString profile;
    bool dead = false;

    bool alive() const { return !dead && process && process->state() == QProcess::Running; }
};

std::shared_ptr<Office> current;

// Marks the office as gone when a call failed because the connection broke.
void noteFailure(Office &office)
{
    if (!office.process || office.process->state() != QProcess::Running)
        office.dead = true;
}

class CallGuard
{
public:
    CallGuard(Office &office, int ms) : m_office(office)
    {
        watchdog().arm(office.process ? office.process->processId() : 0, ms);
    }
    ~CallGuard() { finish(); }
    // True when the office was killed for not answering in time.
    bool finish()
    {
        if (!m_done) {
            m_done = true;
            m_fired = watchdog().disarm();
            if (m_fired)
                m_office.dead = true;
        }
        return m_fired;
    }

private:
    Office &m_office;
    bool m_done = false;
    bool m_fired = false;
};



[[noreturn]] void failCall(const std::shared_ptr<Office> &office, CallGuard &guard, const QString &member,
                           const QString &message)
{
    if (guard.finish())
        throw TamblinError(QStringLiteral("LibreOffice did not answer \"%1\" within %2 s and was ended.")
                               .arg(member).arg(Automation::callTimeout() / 1000));
    noteFailure(*office);
    if (office->dead)
        throw TamblinError(QStringLiteral("LibreOffice ended during \"%1\": %2").arg(member, message));
    throw TamblinError(QStringLiteral("LibreOffice: %1: %2").arg(member, message));
}

AutomationPtr wrapObject(const std::shared_ptr<Office> &office, const Any &target);
QVariant fromAny(const std::shared_ptr<Office> &office, const Any &value);
Any toAny(const std::shared_ptr<Office> &office, const QVariant &value);

// A UNO struct value (Bridge_GetStruct, or a struct an office call returned); its fields are
// read and written by name, whatever the letter case.
class UnoStruct : public AutomationObject
{
public:
    UnoStruct(std::shared_ptr<Office> office, Any value)
        : m_office(std::move(office)), m_value(std::move(value))
    {
        m_class = localUno().reflection->forName(m_value.getValueTypeName());
    }

    const Any &value() const { return m_value; }

    QVariant call(const QString &member, const QVariantList &) override
    {
        throw TamblinError(QStringLiteral("LibreOffice: the record %1 has no method \"%2\".").arg(typeName(), member));
    }

    QVariant get(const QString &property) override
    {
        const std::lock_guard lock(unoLock());
        return fromAny(m_office, field(property)->get(m_value));
    }

    void set(const QString &property, const QVariant &value) override
    {
        const std::lock_guard lock(unoLock());
        const Reference<reflection::XIdlField2> f2 = field(property);
        const Reference<reflection::XIdlClass> type = f2->getType();
        try {
            const Any converted = localUno().converter->convertTo(
                toAny(m_office, value), uno::Type(type->getTypeClass(), type->getName()));
            f2->set(m_value, converted);
        } catch (const uno::Exception &e) {
            throw TamblinError(QStringLiteral("LibreOffice: %1.%2: %3").arg(typeName(), property, exceptionText(e)));
        }
    }

    QString typeName() const override { return fromOU(m_value.getValueTypeName()); }

private:
    Reference<reflection::XIdlField2> field(const QString &name) const
    {
        if (m_class.is()) {
            const Sequence<Reference<reflection::XIdlField>> fields = m_class->getFields();
            for (const Reference<reflection::XIdlField> &f : fields)
                if (fromOU(f->getName()).compare(name, Qt::CaseInsensitive) == 0)
                    return Reference<reflection::XIdlField2>(f, UNO_QUERY_THROW);
        }
        throw TamblinError(QStringLiteral("LibreOffice: the record %1 has no field \"%2\".").arg(typeName(), name));
    }

    std::shared_ptr<Office> m_office;
    Any m_value;
    Reference<reflection::XIdlClass> m_class;
};

// An office object called through the invocation service of the office itself, so a call is
// one round trip and the office converts the arguments to what the member expects.
class UnoObject : public AutomationObject
{
public:
    UnoObject(std::shared_ptr<Office> office, Any target, Reference<script::XInvocation2> invocation)
        : m_office(std::move(office)), m_target(std::move(target)), m_invocation(std::move(invocation))
    {
    }

    const Any &target() const { return m_target; }
    const std::shared_ptr<Office> &office() const { return m_office; }

    QVariant call(const QString &member, const QVariantList &args) override
    {
        const std::lock_guard lock(unoLock());
        if (member.compare(QLatin1String("Bridge_GetStruct"), Qt::CaseInsensitive) == 0)
            return bridgeGetStruct(args);
        checkAlive(member);
        Sequence<Any> params(static_cast<sal_Int32>(args.size()));
        for (qsizetype i = 0; i < args.size(); ++i)
            params.getArray()[i] = toAny(m_office, args.at(i));
        CallGuard guard(*m_office, Automation::callTimeout());
        try {
            const OUString name = exactName(member);
            Sequence<sal_Int16> outIndex;
            Sequence<Any> outValues;
            Any result;
            if (!m_invocation->hasMethod(name) && args.isEmpty() && m_invocation->hasProperty(name))
                result = m_invocation->getValue(name);   // COM lets a property be called
            else
                result = m_invocation->invoke(name, params, outIndex, outValues);
            for (sal_Int32 i = 0; i < outIndex.getLength(); ++i) {
                const int at = outIndex[i];
                if (at >= 0 && at < args.size() && Automation::isByRef(args.at(at)))
                    args.at(at).value<AutomationRef>().setValue(Automation::toText(fromAny(m_office, outValues[i])));
            }
            guard.finish();
            return fromAny(m_office, result);
        } catch (const reflection::InvocationTargetException &e) {
            QString text = exceptionText(e);
            if (e.TargetException.getValueTypeClass() == uno::TypeClass_EXCEPTION)
                text = exceptionText(*static_cast<const uno::Exception *>(e.TargetException.getValue()));
            failCall(m_office, guard, member, text);
        } catch (const uno::Exception &e) {
            failCall(m_office, guard, member, exceptionText(e));
        }
    }

    QVariant get(const QString &property) override
    {
        const std::lock_guard lock(unoLock());
        checkAlive(property);
        CallGuard guard(*m_office, Automation::callTimeout());
        try {
            const OUString name = exactName(property);
            Any result;
            if (m_invocation->hasProperty(name)) {
                result = m_invocation->getValue(name);
            } else {
                // COM reads a parameterless getter as a property; UNO names it getX.
                Sequence<sal_Int16> outIndex;
                Sequence<Any> outValues;
                result = m_invocation->invoke(exactName(QStringLiteral("get") + property), {}, outIndex, outValues);
            }
            guard.finish();
            return fromAny(m_office, result);
        } catch (const uno::Exception &e) {
            failCall(m_office, guard, property, exceptionText(e));
        }
    }

    void set(const QString &property, const QVariant &value) override
    {
        const std::lock_guard lock(unoLock());
        checkAlive(property);
        const Any v = toAny(m_office, value);
        CallGuard guard(*m_office, Automation::callTimeout());
        try {
            m_invocation->setValue(exactName(property), v);
            guard.finish();
        } catch (const uno::Exception &e) {
            failCall(m_office, guard, property, exceptionText(e));
        }
    }

    QString typeName() const override { return fromOU(m_target.getValueTypeName()); }

private:
    void checkAlive(const QString &member) const
    {
        if (!m_office->alive())
            throw TamblinError(QStringLiteral("LibreOffice: \"%1\": the office has ended.").arg(member));
    }

    OUString exactName(const QString &name)
    {
        const auto found = m_names.constFind(name);
        if (found != m_names.constEnd())
            return *found;
        OUString exact;
        const Reference<beans::XExactName> names(m_invocation, UNO_QUERY);
        if (names.is())
            exact = names->getExactName(toOU(name));
        if (exact.isEmpty())
            exact = toOU(name);
        m_names.insert(name, exact);
        return exact;
    }

    QVariant bridgeGetStruct(const QVariantList &args)
    {
        const QString name = args.isEmpty() ? QString() : Automation::toText(args.constFirst());
        const Reference<reflection::XIdlClass> cls = localUno().reflection->forName(toOU(name));
        if (!cls.is() || cls->getTypeClass() != uno::TypeClass_STRUCT)
            throw TamblinError(QStringLiteral("LibreOffice: no record type \"%1\".").arg(name));
        Any value;
        cls->createObject(value);
        return Automation::fromObject(std::make_shared<UnoStruct>(m_office, value));
    }

    std::shared_ptr<Office> m_office;
    Any m_target;
    Reference<script::XInvocation2> m_invocation;
    QHash<QString, OUString> m_names;
};

AutomationPtr wrapObject(const std::shared_ptr<Office> &office, const Any &target)
{
    // The invocation service is a factory: one adapter per object, made in the office.
    if (!office->invocationFactory.is())
        office->invocationFactory.set(office->serviceManager->createInstanceWithContext(
                                          OUString("com.sun.star.script.Invocation"), office->remote),
                                      UNO_QUERY_THROW);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"   // the service offers no other way
    const Reference<script::XInvocation2> invocation(
        office->invocationFactory->createInstanceWithArguments(Sequence<Any>(&target, 1)), UNO_QUERY);
#pragma GCC diagnostic pop
    if (!invocation.is())
        throw TamblinError(QStringLiteral("LibreOffice: the object %1 cannot be called.").arg(fromOU(target.getValueTypeName())));
    return std::make_shared<UnoObject>(office, target, invocation);
}

QVariant fromAny(const std::shared_ptr<Office> &office, const Any &value)
{
    switch (value.getValueTypeClass()) {
    case uno::TypeClass_VOID:
        return {};
    case uno::TypeClass_BOOLEAN:
        return *static_cast<const sal_Bool *>(value.getValue()) != 0;
    case uno::TypeClass_BYTE:
        return int(*static_cast<const sal_Int8 *>(value.getValue()));
    case uno::TypeClass_SHORT:
        return int(*static_cast<const sal_Int16 *>(value.getValue()));
    case uno::TypeClass_UNSIGNED_SHORT:
        return int(*static_cast<const sal_uInt16 *>(value.getValue()));
    case uno::TypeClass_LONG:
    case uno::TypeClass_ENUM:
        return int(*static_cast<const sal_Int32 *>(value.getValue()));
    case uno::TypeClass_UNSIGNED_LONG:
        return qlonglong(*static_cast<const sal_uInt32 *>(value.getValue()));
    case uno::TypeClass_HYPER:
        return qlonglong(*static_cast<const sal_Int64 *>(value.getValue()));
    case uno::TypeClass_UNSIGNED_HYPER:
        return qulonglong(*static_cast<const sal_uInt64 *>(value.getValue()));
    case uno::TypeClass_FLOAT:
        return double(*static_cast<const float *>(value.getValue()));
    case uno::TypeClass_DOUBLE:
        return *static_cast<const double *>(value.getValue());
    case uno::TypeClass_CHAR:
        return QString(QChar(*static_cast<const sal_Unicode *>(value.getValue())));
    case uno::TypeClass_STRING:
        return fromOU(*static_cast<const OUString *>(value.getValue()));
    case uno::TypeClass_TYPE:
        return fromOU(static_cast<const uno::Type *>(value.getValue())->getTypeName());
    case uno::TypeClass_STRUCT:
    case uno::TypeClass_EXCEPTION:
        return Automation::fromObject(std::make_shared<UnoStruct>(office, value));
    case uno::TypeClass_SEQUENCE: {
        const Any items = localUno().converter->convertTo(value, cppu::UnoType<Sequence<Any>>::get());
        const auto *seq = static_cast<const Sequence<Any> *>(items.getValue());
        QVariantList list;
        list.reserve(seq->getLength());
        for (const Any &item : *seq)
            list.append(fromAny(office, item));
        return list;
    }
    case uno::TypeClass_INTERFACE: {
        const auto *ref = static_cast<const Reference<uno::XInterface> *>(value.getValue());
        if (!ref->is())
            return {};
        return Automation::fromObject(wrapObject(office, value));
    }
    default: {
        // An Any inside an Any, or a type this side has no use for.
        return {};
    }
    }
}

Any toAny(const std::shared_ptr<Office> &office, const QVariant &value)
{
    if (Automation::isOmitted(value) || !value.isValid() || value.isNull())
        return {};
    if (Automation::isByRef(value))
        return Any(toOU(value.value<AutomationRef>().value()));
    if (const AutomationPtr object = Automation::toObject(value)) {
        if (auto *s = dynamic_cast<UnoStruct *>(object.get()))
            return s->value();
        auto *o = dynamic_cast<UnoObject *>(object.get());
        if (!o || o->office() != office)
            throw TamblinError(QStringLiteral("LibreOffice: an object of another server cannot be passed."));
        return o->target();
    }
    // UNO has no two-dimensional arrays: a block of cells is a sequence of rows.
    if (Automation::isGrid(value))
        return toAny(office, QVariant(Automation::gridRows(value)));
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Any(bool(value.toBool()));
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Any(sal_Int32(value.toInt()));
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Any(sal_Int64(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Any(value.toDouble());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        Sequence<Any> seq(static_cast<sal_Int32>(list.size()));
        Any *out = seq.getArray();
        for (qsizetype i = 0; i < list.size(); ++i)
            out[i] = toAny(office, list.at(i));
        return Any(seq);
    }
    default:
        return Any(toOU(value.toString()));
    }
}

QString profileFolder()
{
    if (!scratchFolder.isEmpty())
        return QDir(scratchFolder).filePath(QStringLiteral("LibreOffice"));
    // Without a scratch folder (tools, tests) each process keeps its own profile.
    if (defaultProfileRoot.isEmpty())
        defaultProfileRoot = QDir(QDir::tempPath()).filePath(
            QStringLiteral("tamblin-office-%1").arg(QCoreApplication::applicationPid()));
    return defaultProfileRoot;
}

void endOfficeNow(const std::shared_ptr<Office> &office)
{
    if (!office || !office->process)
        return;
    if (office->alive()) {
        CallGuard guard(*office, endTimeoutMs);
        try {
            const Reference<uno::XInterface> desktop = office->serviceManager->createInstanceWithContext(
                OUString("com.sun.star.frame.Desktop"), office->remote);
            const AutomationPtr d = wrapObject(office, Any(desktop));
            d->call(QStringLiteral("terminate"));
        } catch (...) {
            // The office ends its side of the connection while answering; it is waited for below.
        }
    }
    office->remote.clear();
    office->serviceManager.clear();
    office->invocationFactory.clear();
    if (office->process->state() != QProcess::NotRunning && !office->process->waitForFinished(endTimeoutMs)) {
        office->process->kill();
        office->process->waitForFinished(endTimeoutMs);
    }
    office->dead = true;
}

// The profile's user settings name the locale before the office reads them; the rest of an
// existing file (written by an earlier office of this run) is kept.
void seedProfileLocale(const QString &profile)
{
    const QString file = QDir(profile).filePath(QStringLiteral("user/registrymodifications.xcu"));
    const QString item = QStringLiteral("<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" "
                                        "oor:op=\"fuse\"><value>%1</value></prop></item>\n")
                             .arg(QLatin1String(officeLocale));
    const QString end = QStringLiteral("</oor:items>");
    QString text;
    QFile existing(file);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            throw TamblinError(QStringLiteral("LibreOffice: cannot read %1: %2").arg(file, existing.errorString()));
        text = QString::fromUtf8(existing.readAll());
        existing.close();
    }
    static const QRegularExpression earlier(
        QRegularExpression::escape(item.left(item.indexOf(QStringLiteral(" oor:op")))) + QStringLiteral("[^\\n]*?</item>\\n?"));
    text.remove(earlier);
    if (!text.contains(end))
        text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                              "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n")
               + end + QLatin1Char('\n');
    text.insert(text.lastIndexOf(end), item);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        throw TamblinError(QStringLiteral("LibreOffice: cannot write %1: %2").arg(file, out.errorString()));
}

// Starts an office on the profile; started gets its process id as soon as it runs (0 once the
// start is over), so that the program's end can cut a start short.
std::shared_ptr<Office> startOffice(const QString &profile, const std::function<void(qint64)> &started)
{
    const QString binary = sofficeBinary();
    if (binary.isEmpty())
        return nullptr;
    LocalUno &local = localUno();
    static int starts = 0;
    auto office = std::make_shared<Office>();
    office->profile = profile;
    const QString pipe = QStringLiteral("tamblin_%1_%2").arg(QCoreApplication::applicationPid()).arg(++starts);
    const QString connect = QStringLiteral("pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe);
    const auto over = qScopeGuard([&] { started(0); });

    const Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(local.context);
    for (int attempt = 0; attempt < 2; ++attempt) {
        office->process = std::make_unique<QProcess>();
        office->process->setProgram(binary);
        office->process->setArguments({QStringLiteral("--headless"), QStringLiteral("--invisible"),
                                       QStringLiteral("--nologo"), QStringLiteral("--norestore"),
                                       QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                                       QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(office->profile).toString(),
                                       QStringLiteral("--accept=") + connect});
        office->process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        office->process->setStandardOutputFile(QProcess::nullDevice());
        // The office never outlives the program, even when the program is killed.
        office->process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        office->process->start();
        if (!office->process->waitForStarted(endTimeoutMs))
            return nullptr;
        started(office->process->processId());
        const QDeadlineTimer deadline(startTimeoutMs);
        bool restart = false;
        while (!deadline.hasExpired()) {
            try {
                const Reference<uno::XInterface> remote = resolver->resolve(toOU(QStringLiteral("uno:") + connect));
                office->remote.set(remote, UNO_QUERY_THROW);
                office->serviceManager = office->remote->getServiceManager();
                return office;
            } catch (const connection::NoConnectException &) {
            } catch (const uno::Exception &) {
            }
            if (office->process->state() == QProcess::NotRunning
                || office->process->waitForFinished(100)) {
                restart = office->process->exitStatus() == QProcess::NormalExit
                          && office->process->exitCode() == restartExitCode;
                break;
            }
        }
        if (!restart) {
            office->process->kill();
            office->process->waitForFinished(endTimeoutMs);
            return nullptr;
        }
    }
    return nullptr;
}


// Every office is started on this one thread, which lives as long as the program: the office is
// told to die with the thread that started it (the parent-death signal follows the thread, not
// the process), so an office started on an import's worker would end with that worker. A start
// asked for early runs here while the asker goes on; the next caller takes its result.
class Starter : public QThread
{
public:
    struct Result
    {
        std::shared_ptr<Office> office;
        std::exception_ptr failure;
    };

    // Asks for a start unless one runs or its result waits to be taken.
    void request(const QString &profile)
    {
        const std::lock_guard lock(m_mutex);
        if (m_requested || m_running || m_result)
            return;
        m_profile = profile;
        m_requested = true;
        if (!isRunning())
            start();
        m_cv.notify_all();
    }

    // The result of the start asked for, waiting up to ms for it; none when no start was asked.
    std::optional<Result> take(int ms)
    {
        std::unique_lock lock(m_mutex);
        if (!m_requested && !m_running && !m_result)
            return std::nullopt;
        if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_result.has_value(); }))
            throw TamblinError(QStringLiteral("LibreOffice did not start within %1 s.").arg(ms / 1000));
        return std::exchange(m_result, std::nullopt);
    }

    // The office of a start that is over and succeeded; a failure stays for take().
    std::shared_ptr<Office> takeIfStarted()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_result || !m_result->office)
            return nullptr;
        return std::exchange(m_result, std::nullopt)->office;
    }

    // Ends a start: one not yet begun never begins, one under way has its office killed; the
    // result is dropped (an office that came up all the same is ended).
    void cancel()
    {
        std::unique_lock lock(m_mutex);
        m_requested = false;
        const QDeadlineTimer deadline(3 * endTimeoutMs);
        while (m_running && !deadline.hasExpired()) {
            if (m_startingPid > 0)
                ::kill(static_cast<pid_t>(m_startingPid), SIGKILL);
            m_cv.wait_for(lock, std::chrono::milliseconds(50));
        }
        std::optional<Result> result = std::exchange(m_result, std::nullopt);
        lock.unlock();
        if (result && result->office)
            endOfficeNow(result->office);
    }

    // Cancels what runs and ends the thread.
    void stop()
    {
        cancel();
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
            m_cv.notify_all();
        }
        wait(QDeadlineTimer(3 * endTimeoutMs));
    }

protected:
    void run() override
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_cv.wait(lock, [this] { return m_quit || m_requested; });
            if (m_quit)
                return;
            m_requested = false;
            m_running = true;
            const QString profile = m_profile;
            lock.unlock();
            Result result;
            try {
                // A profile that cannot be written is a fault of the scratch folder, reported as
                // such (thrown), not an office that is missing.
                QDir().mkpath(profile);
                seedProfileLocale(profile);
                result.office = startOffice(profile, [this](qint64 pid) {
                    const std::lock_guard inner(m_mutex);
                    m_startingPid = pid;
                });
            } catch (...) {
                result.failure = std::current_exception();
            }
            // Watched from the program's main thread from now on: that is where its end is seen
            // and where it is ended.
            if (result.office && QCoreApplication::instance())
                result.office->process->moveToThread(QCoreApplication::instance()->thread());
            lock.lock();
            m_running = false;
            m_result = std::move(result);
            m_cv.notify_all();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    QString m_profile;
    qint64 m_startingPid = 0;
    bool m_requested = false;
    bool m_running = false;
    bool m_quit = false;
    std::optional<Result> m_result;
};

Starter &starter()
{
    // Never destroyed: it may outlive the application object and must not be torn down while
    // static objects go.
    static Starter *s = new Starter;
    return *s;
}

// The bound of a wait for a start: two attempts, each ended when it overruns.
constexpr int startWaitMs = endTimeoutMs + 2 * (startTimeoutMs + 2 * endTimeoutMs);

void endAtExit()
{
    const std::lock_guard lock(unoLock());
    std::shared_ptr<Office> office = std::move(current);
    endOfficeNow(office);
    starter().stop();
    watchdog().stop();
    if (!defaultProfileRoot.isEmpty())
        QDir(defaultProfileRoot).removeRecursively();
}

bool endRegistered = false;

// Called with unoLock held, before any start.
void registerEnd()
{
    if (!endRegistered && QCoreApplication::instance()) {
        qAddPostRoutine(endAtExit);
        endRegistered = true;
    }
}

// The office started in the background, once its start is over; a failed start leaves none.
void adoptFinishedStart()
{
    if (current)
        return;
    current = starter().takeIfStarted();
}

}

namespace AutomationUno {

AutomationPtr createServiceManager()
{
    const std::lock_guard lock(unoLock());
    registerEnd();
    try {
        if (current && !current->alive()) {
            endOfficeNow(current);
            current.reset();
        }
        if (!current) {
            // A start already under way (begun early) is waited for, not doubled; its failure is
            // this caller's failure.
            starter().request(profileFolder());
            if (std::optional<Starter::Result> started = starter().take(startWaitMs)) {
                if (started->failure)
                    std::rethrow_exception(started->failure);
                current = started->office;
            }
        }
        if (!current)
            return nullptr;
        return wrapObject(current, Any(current->serviceManager));
    } catch (const uno::Exception &) {
        // An office that cannot give its service manager is, for the caller, no office at all.
        if (current)
            endOfficeNow(current);
        current.reset();
        return nullptr;
    } catch (const TamblinError &) {
        if (!current)
            throw;
        endOfficeNow(current);
        current.reset();
        return nullptr;
    }
}

bool startInBackground()
{
    // A caller that holds the office (an import on its worker) has it running or starting.
    const std::unique_lock lock(unoLock(), std::try_to_lock);
    if (!lock.owns_lock())
        return true;
    registerEnd();
    adoptFinishedStart();
    if (current && current->alive())
        return true;
    if (current) {
        endOfficeNow(current);
        current.reset();
    }
    starter().request(profileFolder());
    return true;
}

void setScratchFolder(const QString &folder)
{
    scratchFolder = folder;
}

void endOffice()
{
    const std::lock_guard lock(unoLock());
    starter().cancel();
    std::shared_ptr<Office> office = std::move(current);
    endOfficeNow(office);
}

qint64 officeProcessId()
{
    const std::lock_guard lock(unoLock());
    adoptFinishedStart();
    return current && current->alive() ? current->process->processId() : 0;
}

}

#else

namespace AutomationUno {
AutomationPtr createServiceManager() { return nullptr; }
bool startInBackground() { return false; }
void setScratchFolder(const QString &) {}
void endOffice() {}
qint64 officeProcessId() { return 0; }
}

#endif
