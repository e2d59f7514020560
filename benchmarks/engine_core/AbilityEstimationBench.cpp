// Time per ability estimate for test lengths of 20, 60 and 200 items, under the two- and
// three-parameter models and the graded model. The windows estimate after every answer, so
// the figure for the longest test bounds the pause before the next item.
#include "tests/engine/core/AbilityEstimation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

struct Items {
    QString responses;
    QString categories;
    QVector<double> a{0.0}, b{0.0}, c{0.0};
    QStringList thresholds{QString()};
};

// Mixed answers of a middling test taker against items spread over the scale.
Items makeItems(int n)
{
    std::mt19937 engine(1234u + unsigned(n));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Items items;
    for (int i = 1; i <= n; ++i) {
        const double difficulty = 4.0 * i / n - 2.0;
        items.a.append(0.6 + unit(engine));
        items.b.append(difficulty);
        items.c.append(0.125);
        items.thresholds.append(QStringLiteral("%1#%2#%3#%4")
                                    .arg(difficulty - 1.5)
                                    .arg(difficulty - 0.5)
                                    .arg(difficulty + 0.5)
                                    .arg(difficulty + 1.5));
        const double pRight = 1.0 / (1.0 + std::exp(difficulty));
        items.responses.append(unit(engine) < pRight ? u'1' : u'0');
        items.categories.append(QChar(u'0' + int(unit(engine) * 4.999)));
    }
    return items;
}

void twoParameter(benchmark::State& state)
{
    const Items items = makeItems(int(state.range(0)));
    const QVector<double> noGuessing{0.0};
    double theta = 0, information = 0, se = 0;
    for (auto _ : state) {
        const bool ok = qemtest::GetTheta(items.responses, items.a, items.b, noGuessing, theta, information, se);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(theta);
    }
    state.counters["theta"] = theta;
}

void threeParameter(benchmark::State& state)
{
    const Items items = makeItems(int(state.range(0)));
    double theta = 0, information = 0, se = 0;
    for (auto _ : state) {
        const bool ok = qemtest::GetTheta(items.responses, items.a, items.b, items.c, theta, information, se);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(theta);
    }
    state.counters["theta"] = theta;
}

void graded(benchmark::State& state)
{
    const Items items = makeItems(int(state.range(0)));
    double theta = 0, information = 0, se = 0;
    for (auto _ : state) {
        const bool ok = qemtest::GetThetaGRM(items.categories, items.a, items.thresholds, theta, information, se);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(theta);
    }
    state.counters["theta"] = theta;
}

} // namespace

BENCHMARK(twoParameter)->Arg(20)->Arg(60)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(threeParameter)->Arg(20)->Arg(60)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(graded)->Arg(20)->Arg(60)->Arg(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
