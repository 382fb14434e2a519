#pragma once
// Replays the fuzz targets' seeds and every input that once broke a property through the same
// checks, so a fault the fuzzer found stays fixed. A broken property throws instead of aborting.
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#define BRISCA_FUZZ_FAIL(what) throw std::runtime_error(what)

namespace brisca::test {

using FuzzOne = int (*)(const uint8_t *, size_t);

// Runs every file of fuzz/seeds/<target> and tests/data/fuzz-regressions/<target>; returns
// how many files were replayed.
inline int ReplayFuzzInputs(const QString &target, FuzzOne one)
{
    int replayed = 0;
    const QStringList folders = {QStringLiteral(BRISCA_SOURCE_DIR "/fuzz/seeds/") + target,
                                 QStringLiteral(BRISCA_SOURCE_DIR "/tests/data/fuzz-regressions/") + target};
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) {
                ADD_FAILURE() << "cannot read " << f.fileName().toStdString();
                continue;
            }
            const QByteArray bytes = f.readAll();
            try {
                one(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            } catch (const std::exception &e) {
                ADD_FAILURE() << f.fileName().toStdString() << ": property failed: " << e.what();
            }
            ++replayed;
        }
    }
    return replayed;
}

} // namespace brisca::test
