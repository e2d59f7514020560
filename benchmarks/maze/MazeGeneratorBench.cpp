// Time to generate one maze (walks, acceptance tests, coverage loop) for grid sizes 15, 50, 100
// and 150, with the attempts it took and the coverage reached. Each iteration draws from its
// own seed, so the figures average over many mazes. Drawing and point codes are left out: they
// are one pass over the picture.
#include "secondline/core/MazeGenerator.h"

#include <benchmark/benchmark.h>

namespace {

void generate(benchmark::State& state)
{
    const int n = int(state.range(0));
    quint32 seed = 1;
    double attempts = 0, loops = 0, coverage = 0;
    int mazes = 0;
    for (auto _ : state) {
        const zub::maze::Maze m = zub::maze::generate(zub::maze::seededUniform(seed++), n, 0);
        benchmark::DoNotOptimize(m.mazePoints.size());
        attempts += m.attempts;
        loops += m.loops;
        coverage += m.coverage;
        ++mazes;
    }
    state.counters["attempts"] = attempts / mazes;
    state.counters["loops"] = loops / mazes;
    state.counters["coverage"] = coverage / mazes;
}

} // namespace

BENCHMARK(generate)->Arg(15)->Arg(50)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
