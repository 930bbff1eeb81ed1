// Reading the registry file must stay linear in its size: a key path of many
// levels or many keys and values cost in proportion to their text.
#include "registry.h"

#include <QStringList>

#include <benchmark/benchmark.h>

using namespace scopix;

namespace {

// One key n levels deep with one value.
QString deepKey(int levels)
{
    QStringList parts;
    for (int i = 0; i < levels; ++i)
        parts << QStringLiteral("level%1").arg(i);
    return QStringLiteral("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\") +
           parts.join(QLatin1Char('\\')) + QStringLiteral("]\n\"A\"=dword:00000001\n");
}

// n keys of ten values each.
QString manyKeys(int keys)
{
    QString text = QStringLiteral("Windows Registry Editor Version 5.00\n");
    for (int k = 0; k < keys; ++k) {
        text += QStringLiteral("\n[HKEY_CURRENT_USER\\Software\\QRM\\Key%1]\n").arg(k);
        for (int v = 0; v < 10; ++v)
            text += QStringLiteral("\"Value%1\"=\"text %2\"\n").arg(v).arg(k);
    }
    return text;
}

void BM_RegistryDeepKey(benchmark::State &state)
{
    const QString text = deepKey(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(scopix::Registry::rewrite(text));
    state.SetComplexityN(text.size());
}
BENCHMARK(BM_RegistryDeepKey)->Range(64, scopix::Registry::MaxKeyDepth)->Complexity(benchmark::oN);

void BM_RegistryManyKeys(benchmark::State &state)
{
    const QString text = manyKeys(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(scopix::Registry::rewrite(text));
    state.SetComplexityN(text.size());
}
BENCHMARK(BM_RegistryManyKeys)->Range(100, 10000)->Complexity(benchmark::oN);

} // namespace
