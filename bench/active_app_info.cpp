// BRoster::GetActiveAppInfo, read from the registrar's shared page, against
// the cheapest system call (getppid) in the same run. The target: the
// roster's answer at most a tenth of the system call.
#include <cstdio>

#include <sys/syscall.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <Roster.h>

#include "RegistrarGuard.h"
#include "SessionLink.h"
#include "TestEnvironment.h"

namespace {

double sActiveAppInfoTime = 0;
double sSystemCallTime = 0;


void
BM_GetppidSystemCall(benchmark::State& state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(syscall(SYS_getppid));
}


void
BM_GetActiveAppInfo(benchmark::State& state)
{
	app_info info;
	for (auto _ : state) {
		status_t status = be_roster->GetActiveAppInfo(&info);
		benchmark::DoNotOptimize(status);
		benchmark::DoNotOptimize(info);
		if (status != B_OK) {
			state.SkipWithError("no active application");
			return;
		}
	}
}


// Keeps the time per iteration of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
	RatioReporter()
		:
		ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
	{
	}

	void ReportRuns(const std::vector<Run>& runs) override
	{
		for (const Run& run : runs) {
			if (run.run_type != Run::RT_Iteration || run.error_occurred)
				continue;
			double time = run.GetAdjustedRealTime();
			if (run.benchmark_name().find("GetActiveAppInfo") != std::string::npos)
				sActiveAppInfoTime = time;
			else if (run.benchmark_name().find("Getppid") != std::string::npos)
				sSystemCallTime = time;
		}
		ConsoleReporter::ReportRuns(runs);
	}
};

}	// namespace

BENCHMARK(BM_GetppidSystemCall);
BENCHMARK(BM_GetActiveAppInfo);


int
main(int argc, char** argv)
{
	// A private session: this process registers, is made the active
	// application, and has the registrar's page mapped.
	TestEnvironment environment;
	environment.Apply();
	if (kits::SessionLink::Default().Begin(
			"application/x-vnd.kits-bench-roster", nullptr) != B_OK
		|| be_roster->ActivateApp(getpid()) != B_OK) {
		fprintf(stderr, "active_app_info: no registrar (build the registrar"
			" next to this program)\n");
		return 1;
	}

	benchmark::Initialize(&argc, argv);
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	if (sActiveAppInfoTime > 0 && sSystemCallTime > 0) {
		printf("\nGetActiveAppInfo %.1f ns, getppid %.1f ns, ratio %.3f"
			" (target at most 0.100)\n", sActiveAppInfoTime, sSystemCallTime,
			sActiveAppInfoTime / sSystemCallTime);
	}

	kits::SessionLink::Default().End();
	// The session's registrar ends a few seconds after this process; it is
	// told to end now, before its folder goes.
	RegistrarGuard(environment).Stop();
	return 0;
}
