#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QStringList>

// fuzz_replay_X [DIR...]          runs the seeds, then every file in each DIR
// fuzz_replay_X --write-seeds DIR writes the seeds as files, the fuzzer's starting corpus
int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QList<QByteArray> seeds = fuzzSeeds();
    if (args.size() == 2 && args.first() == QLatin1String("--write-seeds")) {
        if (!QDir().mkpath(args.at(1)))
            return 2;
        for (int i = 0; i < seeds.size(); ++i) {
            QFile f(args.at(1) + QStringLiteral("/seed-%1").arg(i, 3, 10, QLatin1Char('0')));
            if (!f.open(QIODevice::WriteOnly) || f.write(seeds.at(i)) != seeds.at(i).size())
                return 2;
        }
        std::printf("%lld seeds written\n", qlonglong(seeds.size()));
        return 0;
    }
    qlonglong runs = 0;
    for (const QByteArray &seed : seeds) {
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(seed.constData()), size_t(seed.size()));
        ++runs;
    }
    for (const QString &dir : std::as_const(args)) {
        const QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
        for (const QString &name : names) {
            QFile f(dir + u'/' + name);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
                return 2;
            }
            const QByteArray input = f.readAll();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
            ++runs;
        }
    }
    std::printf("%lld inputs replayed\n", runs);
    return runs == 0 ? 1 : 0;
}
