#pragma once
// What the map benchmarks share: silent dialogs, the surface size, the Channel view of the
// Europe coastline and where bench/make-coastlines.sh left the coastline files.
#include "ui/dialogs.h"
#include "geo/map_projection.h"

#include <QApplication>
#include <QByteArray>
#include <QSize>
#include <QString>

#include <benchmark/benchmark.h>

namespace brisca::bench {

// No boxes, beeps or pointers while measuring.
class SilentDialogs final : public Dialogs
{
public:
    int message(const QString &, int, const QString &) override { return mb::IdOk; }
    QString input(const QString &, const QString &, const QString &) override { return {}; }
    void beep() override { ++beeps; }
    void setPointer(Pointer) override {}
    void setClipboardText(const QString &) override {}
    int beeps = 0;
};

inline const QSize kSurface(1200, 800);
// The English Channel and southern England: about 29,000 points of the Europe file, so the
// cache (at most 31,760 entries) holds them all.
inline const MapBounds kChannel{52.7, -7, 49, 3};

// A file made by bench/make-coastlines.sh (in BRISCA_COAST_DIR, or /tmp/brisca-coast).
inline QString coastFile(const char *name)
{
    const QByteArray dir = qgetenv("BRISCA_COAST_DIR");
    return (dir.isEmpty() ? QStringLiteral("/tmp/brisca-coast") : QString::fromLocal8Bit(dir)) +
           QLatin1Char('/') + QLatin1String(name);
}

// The benchmarks' main(): an offscreen application with silent dialogs around the runs.
inline int RunMapBenchmarks(int argc, char **argv, SilentDialogs &dialogs)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScopedDialogs silent(&dialogs);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace brisca::bench
