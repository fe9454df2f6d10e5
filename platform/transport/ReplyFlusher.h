// Writes out the replies that a peer's socket could not take at once.
//
// A reply is written from the thread that answers the message, often a
// window's. When the peer's socket is full (the peer is slow to read, or
// never reads), that thread must not wait: the connection keeps what is
// left and is handed here, where one thread of its own waits until the
// socket takes more. A connection that takes nothing for kStallLimit is cut.
// The thread starts with the first connection that needs it.
#ifndef _KITS_REPLY_FLUSHER_H
#define _KITS_REPLY_FLUSHER_H

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <OS.h>

#include "InheritingMutex.h"

namespace kits {

class ServerConnection;

class ReplyFlusher {
public:
	// A connection that writes nothing for this long does not read.
	static const bigtime_t kStallLimit = 2000000;

	static ReplyFlusher& Default();

	// Takes on the connection until what it keeps back is written (or it
	// is cut).
	void Hold(std::shared_ptr<ServerConnection> connection);

private:
	ReplyFlusher();
	// madeInBackground: the thread that made this one serves in the
	// background, so this one inherited SCHED_IDLE, which it sheds.
	void Run(bool madeInBackground);
	// Writes what each held connection can take now; lets go of those that
	// are done or cut. The time of the nearest stall limit, or
	// B_INFINITE_TIMEOUT when nothing is held.
	bigtime_t FlushAll(const std::vector<short>& ready);

	InheritingMutex fLock;
	std::vector<std::shared_ptr<ServerConnection>> fHeld;
	int fWake = -1;
	bool fRunning = false;
};

}	// namespace kits

#endif // _KITS_REPLY_FLUSHER_H
