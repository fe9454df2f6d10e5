/*
 * Finishes writes that would otherwise hold up the answering thread. Hold puts a connection in
 * fHeld under fLock and signals an eventfd, and one detached thread polls that eventfd together
 * with the output sockets. After each poll FlushAll writes what it can and drops the connections
 * that are done or cut. Once the thread runs, it alone removes entries, and the index matching in
 * FlushAll depends on that.
 */
#include "ReplyFlusher.h"

#include <cerrno>
#include <ctime>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "ServerConnection.h"
#include "ThreadPriority.h"

namespace kits {

ReplyFlusher&
ReplyFlusher::Default()
{
	// Its thread may still wait while the process exits: never destroyed.
	static ReplyFlusher& flusher = *new ReplyFlusher;
	return flusher;
}


ReplyFlusher::ReplyFlusher()
	:
	fWake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}


void
ReplyFlusher::Hold(std::shared_ptr<ServerConnection> connection)
{
	{
		std::lock_guard<InheritingMutex> lock(fLock);
		fHeld.push_back(std::move(connection));
		if (!fRunning && fWake >= 0) {
			try {
				std::thread(&ReplyFlusher::Run, this,
					ThreadPriority::Current().ServesInBackground()).detach();
				fRunning = true;
			} catch (const std::system_error&) {
				// No thread to hand over to, as without a wake-up.
			}
		}
		if (!fRunning) {
			// What is kept back cannot be written: the connection is cut.
			for (auto& held : fHeld)
				held->Cut();
			fHeld.clear();
			return;
		}
	}
	uint64 one = 1;
	ssize_t ignored = write(fWake, &one, sizeof(one));
	(void)ignored;
}


void
ReplyFlusher::Run(bool madeInBackground)
{
	if (madeInBackground)
		ThreadPriority::ShedInheritedBackground();
	std::vector<short> ready;
	bigtime_t nextLimit = B_INFINITE_TIMEOUT;
	while (true) {
		std::vector<pollfd> entries;
		entries.push_back({ fWake, POLLIN, 0 });
		{
			std::lock_guard<InheritingMutex> lock(fLock);
			// The poll runs without fLock. These descriptors stay open meanwhile because fHeld
			// shares ownership of the connections and entries leave it only on this thread.
			for (auto& held : fHeld)
				entries.push_back({ held->OutputFD(), POLLOUT, 0 });
		}
		int timeout = -1;
		if (nextLimit != B_INFINITE_TIMEOUT) {
			// Rounded up to whole milliseconds: 1500 microseconds left gives 2. Rounding down
			// would wake the thread just short of the limit and make it spin.
			bigtime_t left = nextLimit - system_time();
			timeout = left <= 0 ? 0 : (int)((left + 999) / 1000);
		}
		int result = poll(entries.data(), entries.size(), timeout);
		if (result < 0 && errno != EINTR)
			snooze(10000);
		if (entries[0].revents != 0) {
			uint64 count;
			ssize_t ignored = read(fWake, &count, sizeof(count));
			(void)ignored;
		}
		ready.clear();
		for (size_t i = 1; i < entries.size(); i++)
			ready.push_back(entries[i].revents);
		nextLimit = FlushAll(ready);
	}
}


bigtime_t
ReplyFlusher::FlushAll(const std::vector<short>& ready)
{
	std::lock_guard<InheritingMutex> lock(fLock);
	bigtime_t now = system_time();
	bigtime_t nextLimit = B_INFINITE_TIMEOUT;
	std::vector<std::shared_ptr<ServerConnection>> kept;
	// ready[i] still belongs to fHeld[i], because Hold only appends while the thread runs. With
	// two results and three connections held, index 2 is the newcomer.
	for (size_t i = 0; i < fHeld.size(); i++) {
		std::shared_ptr<ServerConnection>& held = fHeld[i];
		// Connections handed over since the poll began are tried at once.
		bool writable = i >= ready.size() || ready[i] != 0;
		status_t status = writable ? held->Flush() : B_WOULD_BLOCK;
		if (status == B_OK)
			continue;
		if (status != B_WOULD_BLOCK
			|| now - held->LastProgress() >= kStallLimit) {
			held->Cut();
			continue;
		}
		bigtime_t limit = held->LastProgress() + kStallLimit;
		if (limit < nextLimit)
			nextLimit = limit;
		kept.push_back(std::move(held));
	}
	fHeld.swap(kept);
	return nextLimit;
}

}	// namespace kits
