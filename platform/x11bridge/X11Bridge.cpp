#include "X11Bridge.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "DisplayModel.h"
#include "DisplayTracker.h"

namespace kits {

namespace {

// Events handled before the copy is brought up to date, so that a flood of
// events cannot keep a change from being published.
const int kEventBatch = 512;

// Clients found in both copies are struck from the map, so what is left in it at the end has
// vanished.
void
Diff(const DisplaySnapshot& before, const DisplaySnapshot& after,
	DisplayChange& change)
{
	std::unordered_map<ClientKey, const BridgedClient*> old;
	for (const auto& client : before.clients)
		old[client->key] = client.get();
	for (const auto& client : after.clients) {
		auto found = old.find(client->key);
		if (found == old.end())
			change.appeared.push_back(client->key);
		else {
			// The same object in both copies cannot have changed; different objects count as
			// changed only when their revisions differ.
			if (found->second != client.get()
				&& found->second->revision != client->revision)
				change.changed.push_back(client->key);
			old.erase(found);
		}
	}
	for (const auto& client : before.clients) {
		if (old.count(client->key) > 0)
			change.vanished.push_back(client->key);
	}
	change.activeChanged = before.activeClient != after.activeClient
		|| before.activeWindow != after.activeWindow
		|| before.activePlatformTeam != after.activePlatformTeam;
}

}	// namespace


// All three start as one empty copy, so Snapshot has something to return before Run, and Notify
// stays quiet until another copy takes its place.
X11Bridge::X11Bridge()
	:
	fFull(std::make_shared<DisplaySnapshot>()),
	fSnapshot(fFull),
	fNotified(fFull)
{
	fWakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}


X11Bridge::~X11Bridge()
{
	if (fConnection != NULL)
		xcb_disconnect(fConnection);
	if (fWakeFd >= 0)
		close(fWakeFd);
}


status_t
X11Bridge::Connect(const char* display)
{
	if (fConnection != NULL)
		return B_NOT_ALLOWED;
	if (fWakeFd < 0)
		return B_ERROR;
	int screenNumber = 0;
	xcb_connection_t* connection = xcb_connect(display, &screenNumber);
	// xcb_connect returns an object even when it fails, and xcb_disconnect has to free that one
	// too.
	if (xcb_connection_has_error(connection)) {
		xcb_disconnect(connection);
		return B_ERROR;
	}
	xcb_screen_iterator_t screens
		= xcb_setup_roots_iterator(xcb_get_setup(connection));
	for (int i = 0; i < screenNumber && screens.rem > 0; i++)
		xcb_screen_next(&screens);
	if (screens.rem == 0 || !fAtoms.Intern(connection)) {
		xcb_disconnect(connection);
		return B_ERROR;
	}
	fConnection = connection;
	fScreen = screens.data;
	return B_OK;
}


std::shared_ptr<const DisplaySnapshot>
X11Bridge::Snapshot() const
{
	std::lock_guard<InheritingMutex> guard(fLock);
	return fSnapshot;
}


void
X11Bridge::Stop()
{
	// Set before the wake: in the other order the loop could wake, see no stop and sleep again.
	fStopping = true;
	Wake();
}


void
X11Bridge::Wake()
{
	uint64_t one = 1;
	ssize_t written = write(fWakeFd, &one, sizeof(one));
	(void)written;	// a full counter wakes the thread as well
}


status_t
X11Bridge::Run()
{
	if (fConnection == NULL)
		return B_NO_INIT;
	if (fRan.exchange(true))
		return B_NOT_ALLOWED;

	DisplayModel model(kMaxWindows);
	DisplayTracker tracker(fConnection, fScreen, fAtoms, model);
	tracker.Scan();
	if (xcb_connection_has_error(fConnection))
		return kDisplayLost;
	Publish(model.MakeSnapshot(true));
	Notify(0, system_time(), 0, 0);

	int xcbFd = xcb_get_file_descriptor(fConnection);
	while (!fStopping) {
		int handled = 0;
		while (handled < kEventBatch) {
			xcb_generic_event_t* event = xcb_poll_for_event(fConnection);
			if (event == NULL)
				break;
			Handle(tracker, event);
			free(event);
			handled++;
		}
		if (xcb_connection_has_error(fConnection))
			return kDisplayLost;
		if (tracker.HasPendingWork())
			tracker.Refresh();
		if (xcb_connection_has_error(fConnection))
			return kDisplayLost;
		fServerTime = tracker.LastServerTime();

		if (model.Dirty())
			Publish(model.MakeSnapshot(true));
		SendDeletes();
		ReleaseHolds();
		DisplayTracker::Cause cause = tracker.TakeCause();
		DisplayTracker::Cause active = tracker.TakeActiveCause();
		Notify(cause.time, cause.received, active.time, active.received);

		if (handled == kEventBatch || tracker.HasPendingWork())
			continue;
		// Replies may have brought events along: they are read before
		// the thread waits.
		if (xcb_generic_event_t* queued = xcb_poll_for_queued_event(fConnection)) {
			Handle(tracker, queued);
			free(queued);
			continue;
		}
		struct pollfd waits[2] = {
			{ xcbFd, POLLIN, 0 },
			{ fWakeFd, POLLIN, 0 }
		};
		int ready = poll(waits, 2, PollTimeout());
		if (ready < 0 && errno != EINTR)
			return kDisplayLost;
		if (waits[1].revents & POLLIN) {
			uint64_t count;
			ssize_t got = read(fWakeFd, &count, sizeof(count));
			(void)got;
		}
		if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
			// Whatever the server said last is still read; the broken
			// connection shows at the next turn.
		}
	}
	return B_OK;
}


void
X11Bridge::Handle(DisplayTracker& tracker, const xcb_generic_event_t* event)
{
	if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY) {
		// In the order of the events: a window made later with the same id
		// is a new one.
		std::lock_guard<InheritingMutex> guard(fLock);
		fHolds.Forget(((const xcb_destroy_notify_event_t*)event)->window);
		fGeneration++;
	}
	tracker.Handle(event, system_time());
}


int
X11Bridge::PollTimeout() const
{
	bigtime_t next;
	{
		std::lock_guard<InheritingMutex> guard(fLock);
		next = fHolds.NextRelease();
	}
	if (next == B_INFINITE_TIMEOUT)
		return -1;
	bigtime_t wait = next - system_time();
	if (wait <= 0)
		return 0;
	return (int)((wait + 999) / 1000);
}


void
X11Bridge::Publish(const std::shared_ptr<const DisplaySnapshot>& full)
{
	std::lock_guard<InheritingMutex> guard(fLock);
	fFull = full;
	fSnapshot = fHolds.Compose(full, system_time());
	fGeneration++;
}


bool
X11Bridge::ReleaseHolds()
{
	std::lock_guard<InheritingMutex> guard(fLock);
	bigtime_t now = system_time();
	if (!fHolds.Release(now))
		return false;
	fSnapshot = fHolds.Compose(fFull, now);
	fGeneration++;
	return true;
}


void
X11Bridge::Notify(uint32 eventTime, bigtime_t eventReceived,
	uint32 activeTime, bigtime_t activeReceived)
{
	std::shared_ptr<const DisplaySnapshot> current = Snapshot();
	if (current == fNotified)
		return;
	DisplayChange change;
	change.before = fNotified;
	change.after = current;
	Diff(*fNotified, *current, change);
	// Moved forward even when the listener is not called, so the next difference is measured from
	// this copy.
	fNotified = current;
	if (change.activeChanged && activeReceived != 0) {
		change.eventTime = activeTime;
		change.eventReceived = activeReceived;
	} else {
		change.eventTime = eventTime;
		change.eventReceived = eventReceived;
	}
	if (change.eventReceived == 0)
		change.eventReceived = system_time();	// a close asked or taken back
	if (fListener != nullptr && (change.activeChanged || !change.appeared.empty()
			|| !change.vanished.empty() || !change.changed.empty()
			|| change.before->scanned != change.after->scanned
			|| change.before->windowManager != change.after->windowManager))
		fListener->DisplayChanged(change);
}


status_t
X11Bridge::Close(uint32 window)
{
	if (fConnection == NULL)
		return B_NO_INIT;
	if (xcb_connection_has_error(fConnection))
		return kDisplayLost;
	// The caller may be a thread of the lowest priority, which must hold
	// nothing the bridge's thread waits for longer than it takes to swap a
	// pointer: the window is looked up and the new copy made outside the
	// lock, and put in place if nothing changed meanwhile (else again, and
	// after a few rounds under the lock). The X request itself is sent by
	// the bridge's thread.
	for (int attempt = 0; ; attempt++) {
		bool underLock = attempt >= kOptimisticCloses;
		std::unique_lock<InheritingMutex> lock(fLock);
		std::shared_ptr<const DisplaySnapshot> full = fFull;
		CloseHolds holds = fHolds;
		uint64 generation = fGeneration;
		if (!underLock)
			lock.unlock();
		bigtime_t now = system_time();
		const BridgedWindow* listed = nullptr;
		if (full->FindWindow(window, &listed) == nullptr
			|| !holds.Hold(window, now))
			return B_BAD_INDEX;
		if (!listed->deletable)
			return B_NOT_ALLOWED;
		std::shared_ptr<const DisplaySnapshot> composed
			= holds.Compose(full, now);
		if (!underLock)
			lock.lock();
		if (fGeneration != generation)
			continue;
		fHolds = std::move(holds);
		fSnapshot = std::move(composed);
		fGeneration++;
		fDeletes.push_back(window);
		break;
	}
	Wake();
	return B_OK;
}


void
X11Bridge::SendDeletes()
{
	std::vector<uint32> windows;
	{
		std::lock_guard<InheritingMutex> guard(fLock);
		windows.swap(fDeletes);
	}
	for (uint32 window : windows)
		SendDelete(window);
	if (!windows.empty())
		xcb_flush(fConnection);
}


void
X11Bridge::SendDelete(uint32 window)
{
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = window;
	message.type = fAtoms.wmProtocols;
	message.data.data32[0] = fAtoms.wmDeleteWindow;
	message.data.data32[1] = fServerTime;
	// To the window's own client alone (an empty event mask), as the
	// window's protocols want it.
	xcb_send_event(fConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
		(const char*)&message);
}

}	// namespace kits
