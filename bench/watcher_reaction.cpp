// How fast the watcher closes a nag window, with 10, 100 and 1,000 windows
// open in the active, listed stand-in browser (the nag window the last of
// them). Both times are read on the stand-in's monotonic clock, from its
// log of the window counts and the quit requests:
// - the reaction: from the moment the nag window is shown to the moment
//   its quit request arrives;
// - the scan: from the window count that began the scan which closed it to
//   that quit request. A scan of N windows is 1 + 3N requests (the count,
//   then the suites, title and frame of each window), so it is held against
//   1 + 3N raw cross-process round trips in a row: a 64-byte request and
//   answer over a SOCK_SEQPACKET socket pair between this process and a
//   child, timed as a whole between the nag windows of the same size, where
//   tobrel and the stand-in run. (The raw scan runs at normal priority: the
//   watcher goes on polling meanwhile, and under SCHED_IDLE the raw scan
//   would share the processor with it.)
// Where the processes run decides much of a round trip's time (a wake-up on
// another processor costs far more than one on the same), so the nag
// windows take turns between two placements: every process where the
// system puts it, and tobrel, the stand-in and both ends of the raw scan on
// one processor (the quietest when the run starts).
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <OS.h>

#include "BrowserSim.h"
#include "Processors.h"
#include "RegistrarGuard.h"
#include "ScriptingRequests.h"
#include "Statistics.h"
#include "TestSession.h"
#include "TobrelProgram.h"

namespace {

struct Size {
	int windows;		// in all, the nag window among them
	int nagWindows;		// how many are opened and closed
};
const Size kSizes[] = { { 10, 400 }, { 100, 80 }, { 1000, 20 } };


// A child process that answers every 64 bytes with 64 bytes: the raw round
// trip.
class EchoProcess {
public:
	EchoProcess()
	{
		int pair[2];
		if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
			return;
		fPid = fork();
		if (fPid == 0) {
			close(pair[0]);
			char buffer[64];
			while (read(pair[1], buffer, sizeof(buffer)) == sizeof(buffer)) {
				if (write(pair[1], buffer, sizeof(buffer)) != sizeof(buffer))
					break;
			}
			_exit(0);
		}
		close(pair[1]);
		fSocket = pair[0];
	}

	~EchoProcess()
	{
		if (fSocket >= 0)
			close(fSocket);
		if (fPid > 0)
			waitpid(fPid, nullptr, 0);
	}

	bool IsValid() const { return fPid > 0 && fSocket >= 0; }
	pid_t Pid() const { return fPid; }

	// The microseconds that count round trips in a row take, on a thread on
	// the processors given; -1 when one failed.
	double TimeScan(int count, const std::vector<int>& processors)
	{
		double elapsed = -1;
		std::thread([&] {
			PinThread(0, processors);
			char buffer[64] = "request";
			auto start = std::chrono::steady_clock::now();
			for (int i = 0; i < count; i++) {
				if (write(fSocket, buffer, sizeof(buffer)) != sizeof(buffer)
					|| read(fSocket, buffer, sizeof(buffer)) != sizeof(buffer))
					return;
			}
			elapsed = std::chrono::duration<double, std::micro>(
				std::chrono::steady_clock::now() - start).count();
		}).join();
		return elapsed;
	}

private:
	pid_t fPid = -1;
	int fSocket = -1;
};


// Follows the stand-in's log of window counts and quit requests (lines
// "TIME CODE SPECIFIERS FIELDS").
class LogFollower {
public:
	explicit LogFollower(const std::string& path) : fPath(path) {}

	// The quit request for the window index that arrived at or after since,
	// and the window count that began its scan; waits at most ten seconds.
	// False when none came.
	bool FindQuit(int32 index, bigtime_t since, bigtime_t* scanStart,
		bigtime_t* quit)
	{
		std::string wanted = "_QRQ Window[" + std::to_string(index) + "]";
		bigtime_t deadline = system_time() + 10000000;
		while (system_time() < deadline) {
			std::string line;
			while (NextLine(&line)) {
				long long time = atoll(line.c_str());
				if (line.find(" PCNT ") != std::string::npos)
					fLastCount = time;
				else if (time >= since && line.find(wanted) != std::string::npos) {
					*scanStart = fLastCount;
					*quit = time;
					return true;
				}
			}
			snooze(200);
		}
		return false;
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
	bigtime_t fLastCount = -1;
};


enum Placement { kUnpinned = 0, kOneCore = 1, kPlacements = 2 };
const char* const kPlacementNames[] = { "unpinned", "one core" };

struct Figures {
	std::vector<double> reactions;
	std::vector<double> scans;
	std::vector<double> rawScans;		// 1 + 3N raw round trips
};


struct Places {
	pid_t tobrel;
	std::vector<int> allowed;
	int core;

	// Pins the processes as the placement says; the thread that runs the
	// raw scans pins itself (RawPlace).
	void Put(Placement placement, pid_t browser, const EchoProcess& echo) const
	{
		std::vector<int> where = RawPlace(placement);
		for (pid_t pid : { tobrel, browser, echo.Pid() })
			PinProcess(pid, where);
	}

	std::vector<int> RawPlace(Placement placement) const
	{
		return placement == kOneCore ? std::vector<int>{core} : allowed;
	}
};


bool
MeasureSize(const TestSession& session, const Size& size, const Places& places,
	std::array<Figures, kPlacements>* figures)
{
	int ordinary = size.windows - 1;
	std::vector<std::string> arguments = {"--log-times", "--log-codes",
		"PCNT,_QRQ"};
	for (int i = 0; i < ordinary; i++) {
		std::vector<std::string> window = WindowArgs(
			("Page " + std::to_string(i + 1)).c_str(), 640, 480);
		arguments.insert(arguments.end(), window.begin(), window.end());
	}
	BrowserSim browser(session, arguments, ordinary, kBrowserSignature,
		BrowserSim::Log::kKept);
	if (!browser.Started() || !browser.WaitUntilActive()) {
		fprintf(stderr, "watcher_reaction: the stand-in browser with %d"
			" windows did not start\n", ordinary);
		return false;
	}
	EchoProcess echo;
	if (!echo.IsValid())
		return false;
	int rawTrips = 1 + 3 * size.windows;

	LogFollower log(browser.LogPath());
	for (int i = 0; i < size.nagWindows; i++) {
		Placement placement = (Placement)(i % kPlacements);
		places.Put(placement, browser.Pid(), echo);
		Figures& f = (*figures)[placement];

		BMessage open('bsop');
		open.AddString("title", "Special offer");
		open.AddRect("frame", BRect(100, 100, 500, 400));
		BMessage reply;
		bigtime_t shown = -1;
		int32 index = -1;
		if (Script(kBrowserSignature, open, &reply) != B_OK
			|| reply.FindInt64("shown", &shown) != B_OK
			|| reply.FindInt32("index", &index) != B_OK) {
			fprintf(stderr, "watcher_reaction: the stand-in did not open a"
				" window\n");
			return false;
		}
		bigtime_t scanStart;
		bigtime_t quit;
		if (!log.FindQuit(index, shown, &scanStart, &quit)) {
			fprintf(stderr, "watcher_reaction: the nag window was not"
				" closed\n");
			return false;
		}
		f.reactions.push_back((double)(quit - shown));
		if (scanStart >= 0)
			f.scans.push_back((double)(quit - scanStart));
		// Gone before the next one opens.
		WaitUntil([&] { return browser.CountWindows() == ordinary; }, 10.0);
		f.rawScans.push_back(echo.TimeScan(rawTrips, places.RawPlace(placement)));
	}
	places.Put(kUnpinned, browser.Pid(), echo);
	return true;
}

}	// namespace


int
main()
{
	TestSession session("application/x-vnd.tobrel-watcher-bench");
	RegistrarGuard registrar(session.Environment());
	std::unique_ptr<TobrelProgram> watcher = StartWatchingTheBrowser(session);
	if (watcher == nullptr) {
		fprintf(stderr, "watcher_reaction: the watcher program did not start\n");
		return 1;
	}
	Places places{ watcher->Pid(), AllowedProcessors(),
		QuietestProcessors(1).at(0) };
	printf("load before: %s; one core: processor %d\n", LoadAverages().c_str(),
		places.core);

	std::vector<std::array<Figures, kPlacements>> all(std::size(kSizes));
	for (size_t i = 0; i < std::size(kSizes); i++) {
		if (!MeasureSize(session, kSizes[i], places, &all[i]))
			return 1;
	}
	printf("load after: %s\n\n", LoadAverages().c_str());

	printf("%-9s %7s %5s %9s %9s %9s %10s %7s\n", "placement", "windows",
		"nags", "reaction", "p99", "scan", "raw scan", "ratio");
	printf("%-9s %7s %5s %9s %9s %9s %10s %7s\n", "", "", "", "median us",
		"us", "median us", "1+3N, us", "");
	double ratios[std::size(kSizes)][kPlacements];
	for (int placement = 0; placement < kPlacements; placement++) {
		for (size_t i = 0; i < std::size(kSizes); i++) {
			const Figures& f = all[i][placement];
			double scan = Median(f.scans);
			double raw = Median(f.rawScans);
			ratios[i][placement] = raw > 0 ? scan / raw : 0;
			printf("%-9s %7d %5zu %9.0f %9.0f %9.0f %10.0f %7.2f\n",
				kPlacementNames[placement], kSizes[i].windows,
				f.reactions.size(), Median(f.reactions),
				Percentile(f.reactions, 0.99), scan, raw,
				ratios[i][placement]);
		}
	}
	const Figures& ten = all[0][kUnpinned];
	printf("\ngoal figures\n");
	printf("  reaction with 10 windows, unpinned: median %.2f ms (goal at most"
		" 2 ms), 99th percentile %.2f ms (goal at most 16 ms)\n",
		Median(ten.reactions) / 1000, Percentile(ten.reactions, 0.99) / 1000);
	for (int placement = 0; placement < kPlacements; placement++) {
		for (size_t i = 0; i < std::size(kSizes); i++) {
			printf("  %s, the scan that closes the nag with %d windows: %.2f"
				" times 1 + 3N raw round trips (goal at most 1.5)\n",
				kPlacementNames[placement], kSizes[i].windows,
				ratios[i][placement]);
		}
	}
	return 0;
}
