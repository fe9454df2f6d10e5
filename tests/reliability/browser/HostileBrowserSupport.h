// Helpers of the tests of the watcher against a hostile or failing browser:
// the program's memory, its counter as a number, the request log of one
// scan, and hey against the status window, timed.
#ifndef HOSTILE_BROWSER_SUPPORT_H
#define HOSTILE_BROWSER_SUPPORT_H

#include <string>
#include <vector>

#include <sys/types.h>

#include "WatcherProgram.h"

// A process's resident memory (VmRSS) in KiB; -1 when it cannot be read.
long ResidentKiB(pid_t pid);

// The number of "N Wuffered Windows"; -1 for any other text.
long CounterNumber(const std::string& text);

// The lines of the first scan in a request log: from its first window
// count up to the line before the next one.
std::vector<std::string> FirstScan(const std::vector<std::string>& lines);

// How many lines are quit requests.
size_t CountQuitRequests(const std::vector<std::string>& lines);

std::vector<std::string> Concat(
	std::initializer_list<std::vector<std::string>> parts);

// hey asking the status window for its button's label, with the time it
// took from start to end.
struct TimedAnswer {
	CommandResult result;
	double seconds = 0;
};
TimedAnswer HeyStatusLabel(const TestSession& session);

// Makes the program's status window, and so the program, the active
// application: the watcher's polls then find nothing listed and send no
// request, so the program's counter and a browser's log hold still.
bool ActivateStatusWindow(const WatcherProgram& program);

// Waits until the watcher, running, has left the browser alone: it spent
// a good while on a processor (50 ms) and sent the browser nothing in that
// time, so its scans are over. Unlike a quiet spell of the log alone, this
// holds when a busy machine keeps the watcher, of the lowest priority, off
// the processors.
bool WatcherLeftBrowserAlone(const WatcherProgram& program,
	const BrowserSim& browser, double seconds);

// Whether the watcher thread sleeps in a wait: off the processor, and not
// just waiting for one, over a short while.
bool WatcherIsBlocked(const WatcherProgram& program);

// What the program's resident memory may gain over a long run after its
// warm-up: 2 MiB; 4 MiB in the address-sanitizer build, whose runtime keeps
// the stack of every new allocation site it meets for good. The program
// keeps nothing from one poll to the next, so what it gains is the
// allocator's ups and downs.
extern const long kMemoryGrowthBoundKiB;

// In the address-sanitizer build, the quarantine of freed blocks that a
// child started from now on keeps is held small (1 MiB: recent frees are still caught), so
// that it does not pass for growth of the program's memory. Elsewhere it
// does nothing.
void KeepQuarantineSmall();

// A seed for a randomised test: TOBREL_TEST_SEED when set, else one from
// the clock. The test prints it so that a failure can be replayed.
unsigned TestSeed();

#endif // HOSTILE_BROWSER_SUPPORT_H
