// The cooperative side of suspend_thread and kill_thread, for the kits.
//
// A thread made by spawn_thread stops only at safe points. Platform code that
// may block (waiting for a reply, for a lock on a queue, for a socket) wraps
// the wait in a BlockingWait: while inside it the thread counts as stopped for
// kill_thread, and on the way out it passes a safe point, so a thread that was
// suspended or killed meanwhile stops there before it touches anything of its
// caller's again. Threads the platform did not spawn (the main thread) pass
// safe points without effect.
//
// Two rules for the code that uses these:
// - Call safe_point() and make or end a BlockingWait outside every lock of
//   your own: a thread parks where it stands, and would keep the lock.
//   So the lock goes inside the scope:
//       kits::BlockingWait wait;
//       { std::unique_lock<std::mutex> lock(fLock); fCondition.wait(lock, ...); }
// - Inside a BlockingWait the owner of the thread may already be destroying
//   what the thread's caller handed in (kill_thread has returned). Code in
//   the scope touches only state that outlives such a teardown (its own wait
//   record, kept alive by shared ownership), never the caller's objects.
#ifndef _KITS_SAFE_POINT_H
#define _KITS_SAFE_POINT_H

namespace kits {

class ThreadRecord;

// If the calling thread has been asked to suspend, it waits here until it is
// resumed; if it has been killed, it never returns.
void safe_point();

// True when the calling thread was made by spawn_thread.
bool is_spawned_thread();

// Scopes may nest; the thread counts as waiting until the outermost one ends.
class BlockingWait {
public:
	BlockingWait();		// passes a safe point, then marks the thread as waiting
	~BlockingWait();	// unmarks it, then passes a safe point

	BlockingWait(const BlockingWait&) = delete;
	BlockingWait& operator=(const BlockingWait&) = delete;

private:
	ThreadRecord* fThread;	// the calling thread's record; NULL when not spawned
};

}	// namespace kits

#endif // _KITS_SAFE_POINT_H
