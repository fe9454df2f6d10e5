// How fast the watcher closes a nag window: from the moment it opens in the
// active, listed stand-in browser (ten ordinary windows open already) to the
// moment its quit request arrives there, both read on the stand-in's
// monotonic clock. The baseline, measured in the same run, is the raw round
// trip of one byte over a Unix socket between two threads: the floor under
// every request of a scan.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <benchmark/benchmark.h>

#include <OS.h>

#include "BrowserSim.h"
#include "ScriptingRequests.h"
#include "Statistics.h"
#include "TestSession.h"
#include "TobrelProgram.h"

namespace {

const int kOrdinaryWindows = 10;


// A socket pair between this thread and one that sends back every byte it
// reads: the raw round trip.
class EchoPair {
public:
	EchoPair()
	{
		if (socketpair(AF_UNIX, SOCK_STREAM, 0, fPair) != 0)
			return;
		fEcho = std::thread([this] {
			char byte;
			while (read(fPair[1], &byte, 1) == 1) {
				if (write(fPair[1], &byte, 1) != 1)
					break;
			}
		});
	}

	~EchoPair()
	{
		if (!fEcho.joinable())
			return;
		shutdown(fPair[0], SHUT_RDWR);
		close(fPair[0]);
		fEcho.join();
		close(fPair[1]);
	}

	bool IsValid() const { return fEcho.joinable(); }

	bool RoundTrip()
	{
		char byte = 'x';
		return write(fPair[0], &byte, 1) == 1 && read(fPair[0], &byte, 1) == 1;
	}

private:
	int fPair[2] = {-1, -1};
	std::thread fEcho;
};


// Median of many one-byte round trips over a socket pair, in microseconds.
double
MedianSocketRoundTrip(int rounds)
{
	EchoPair pair;
	if (!pair.IsValid())
		return 0;
	std::vector<double> times;
	for (int i = 0; i < rounds; i++) {
		bigtime_t start = system_time();
		if (!pair.RoundTrip())
			break;
		times.push_back((double)(system_time() - start));
	}
	return Percentile(times, 0.5);
}


// Follows the stand-in's log (lines "TIME CODE SPECIFIERS FIELDS").
class LogFollower {
public:
	explicit LogFollower(const std::string& path) : fPath(path) {}

	// The time of the first quit request for the window index that
	// arrived at or after since; waits at most a few seconds.
	bigtime_t QuitRequestTime(int32 index, bigtime_t since)
	{
		std::string wanted = "_QRQ Window[" + std::to_string(index) + "]";
		bigtime_t deadline = system_time() + 10000000;
		while (system_time() < deadline) {
			std::string line;
			while (NextLine(&line)) {
				long long time = atoll(line.c_str());
				if (time >= since && line.find(wanted) != std::string::npos)
					return time;
			}
			snooze(200);
		}
		return -1;
	}

private:
	bool NextLine(std::string* line)
	{
		std::ifstream in(fPath, std::ios::binary);
		in.seekg(fOffset);
		if (!std::getline(in, *line) || in.eof())
			return false;
		fOffset += (std::streamoff)line->size() + 1;
		return true;
	}

	std::string fPath;
	std::streamoff fOffset = 0;
};


void
BM_RawSocketRoundTrip(benchmark::State& state)
{
	EchoPair pair;
	if (!pair.IsValid()) {
		state.SkipWithError("no socket pair");
		return;
	}
	for (auto _ : state) {
		if (!pair.RoundTrip())
			break;
	}
}
BENCHMARK(BM_RawSocketRoundTrip)->Unit(benchmark::kMicrosecond);


void
BM_NagWindowReaction(benchmark::State& state)
{
	TestSession session("application/x-vnd.tobrel-watcher-bench");
	std::unique_ptr<TobrelProgram> watcher = StartWatchingTheBrowser(session);
	if (watcher == nullptr) {
		state.SkipWithError("the watcher program did not start");
		return;
	}

	std::vector<std::string> arguments = {"--log-times"};
	for (int i = 0; i < kOrdinaryWindows; i++) {
		std::vector<std::string> window = {"--window",
			"Page " + std::to_string(i + 1), "0", "0", "640", "480"};
		arguments.insert(arguments.end(), window.begin(), window.end());
	}
	std::unique_ptr<BrowserSim> browser = StartActiveBrowser(session, arguments,
		kOrdinaryWindows, BrowserSim::Log::kKept);
	if (browser == nullptr) {
		state.SkipWithError("the stand-in browser did not start");
		return;
	}

	double roundTrip = MedianSocketRoundTrip(20000);
	LogFollower log(browser->LogPath());
	std::vector<double> reactions;
	for (auto _ : state) {
		BMessage open('bsop');
		open.AddString("title", "Special offer");
		open.AddRect("frame", BRect(100, 100, 500, 400));
		BMessage reply;
		bigtime_t shown = -1;
		int32 index = -1;
		if (Script(kBrowserSignature, open, &reply) != B_OK
			|| reply.FindInt64("shown", &shown) != B_OK
			|| reply.FindInt32("index", &index) != B_OK) {
			state.SkipWithError("the stand-in did not open a window");
			return;
		}
		bigtime_t quit = log.QuitRequestTime(index, shown);
		if (quit < 0) {
			state.SkipWithError("the nag window was not closed");
			return;
		}
		double reaction = (double)(quit - shown);
		reactions.push_back(reaction);
		state.SetIterationTime(reaction / 1e6);
		// Gone before the next one opens.
		WaitUntil([] {
			return CountWindows(kBrowserSignature) == kOrdinaryWindows;
		}, 10.0);
	}

	double median = Percentile(reactions, 0.5);
	double p99 = Percentile(reactions, 0.99);
	state.counters["median_us"] = median;
	state.counters["p99_us"] = p99;
	state.counters["socket_round_trip_us"] = roundTrip;
	state.counters["median_in_round_trips"] = roundTrip > 0 ? median / roundTrip : 0;
	state.counters["p99_in_round_trips"] = roundTrip > 0 ? p99 / roundTrip : 0;
}
BENCHMARK(BM_NagWindowReaction)->Iterations(300)->UseManualTime()
	->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
