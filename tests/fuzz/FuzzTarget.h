#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Every fuzz target defines the libFuzzer entry point and its seed inputs. The same source is
// built twice: against libFuzzer (clang, sanitizers; scripts/fuzz.sh) and against FuzzReplay.cpp
// (any compiler; CTest replays the seeds and the saved regressions).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
QList<QByteArray> fuzzSeeds();

// A broken property is a crash, so the fuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                    \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                        \
        }                                                                                        \
    } while (false)

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A file for targets that go through the file system: in memory where the machine has
// /dev/shm, since a disk write per execution would cost most of the run.
inline QString fuzzScratchPath(const QString &name)
{
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tamblin-fuzz-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/tamblin-fuzz-XXXXXX"));
    return dir.filePath(name);
}
