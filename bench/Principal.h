#pragma once

// The main of the screen benchmarks (apart from Bancada.h, which programs that are not benchmarks
// include too).
#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace bancada {

// The program of a screen benchmark: an off-screen application unless a platform is named, and the
// bench `B` made once for all its benchmarks and freed before the application.
template <class B>
int principal(int argc, char **argv, std::unique_ptr<B> &bancada)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bancada = std::make_unique<B>();
    benchmark::RunSpecifiedBenchmarks();
    bancada.reset();
    benchmark::Shutdown();
    return 0;
}

} // namespace bancada
