// What /proc tells of a process the test started: whether it still runs,
// its threads and the processor time each has spent, and its memory.
#ifndef PROCESS_INFO_H
#define PROCESS_INFO_H

#include <string>
#include <vector>

#include <sys/types.h>

#include <SupportDefs.h>

// The process exists and has not ended (a zombie counts as ended).
bool IsProcessAlive(pid_t pid);

struct ThreadInfo {
	pid_t id;
	std::string name;
};

// The threads of a process, with their names.
std::vector<ThreadInfo> ThreadsOf(pid_t pid);
// The thread of that name; -1 when there is none.
pid_t ThreadNamed(pid_t pid, const std::string& name);
// Nanoseconds the thread has spent on a processor; -1 when it cannot be
// read.
int64 ProcessorTime(pid_t pid, pid_t thread);
// Nanoseconds all the threads the process has now have spent on a
// processor (a thread that has ended no longer counts); -1 when the process
// cannot be read.
int64 ProcessProcessorTime(pid_t pid);
// The thread's state letter ('R' running or ready, 'S' sleeping in a wait,
// ...); 0 when it cannot be read.
char ThreadState(pid_t pid, pid_t thread);

// A process's resident memory (VmRSS) in KiB; -1 when it cannot be read.
long ResidentKiB(pid_t pid);

// What a program's resident memory may gain over a long run after its
// warm-up: 2 MiB; 4 MiB in the address-sanitizer build, whose runtime keeps
// the stack of every new allocation site it meets for good. The program
// keeps nothing from one poll to the next, so what it gains is the
// allocator's ups and downs.
extern const long kMemoryGrowthBoundKiB;

// In the address-sanitizer build, the quarantine of freed blocks that a
// child started from now on keeps is held small (1 MiB: recent frees are
// still caught), so that it does not pass for growth of the program's
// memory. Elsewhere it does nothing.
void KeepQuarantineSmall();

#endif // PROCESS_INFO_H
