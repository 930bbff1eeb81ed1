#pragma once

// The main() of benchmarks that make widgets: an offscreen platform unless
// one is set, the application made before the benchmarks and kept until
// they end.

#include <QApplication>

#include <benchmark/benchmark.h>

namespace scopix::bench {

inline int &OffscreenUnlessSet(int &argc)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

class WidgetBenchmarks
{
public:
    WidgetBenchmarks(int &argc, char **argv) : m_app(OffscreenUnlessSet(argc), argv)
    {
        benchmark::Initialize(&argc, argv);
    }
    int Run()
    {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }

private:
    QApplication m_app;
};

} // namespace scopix::bench
