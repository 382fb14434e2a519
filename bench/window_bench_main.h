#pragma once
// The main of a benchmark of windows: offscreen unless a platform is named, with the
// application the widgets need, then Google Benchmark's own run.
#include <QApplication>

#include <benchmark/benchmark.h>

inline int RunWindowBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
