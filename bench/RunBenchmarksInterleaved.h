// Runs the benchmarks of the program with their repetitions in a random
// order of turns, unless the command line says otherwise, so that a change
// of the machine's load during the run falls on the thing measured and on
// its baseline alike.
#ifndef RUN_BENCHMARKS_INTERLEAVED_H
#define RUN_BENCHMARKS_INTERLEAVED_H

#include <vector>

#include <benchmark/benchmark.h>

inline void
RunBenchmarksInterleaved(int argc, char** argv)
{
	std::vector<char*> arguments(argv, argv + argc);
	char interleave[] = "--benchmark_enable_random_interleaving=true";
	arguments.insert(arguments.begin() + 1, interleave);
	argc = (int)arguments.size();
	benchmark::Initialize(&argc, arguments.data());
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
}

#endif // RUN_BENCHMARKS_INTERLEAVED_H
