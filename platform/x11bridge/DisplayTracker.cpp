/*
 * Keeps a DisplayModel in step with the X display. Scan() selects events on the root and reads
 * what is there; after that Handle() takes each event and mostly just notes what has become stale,
 * in flags and sets of window ids, without waiting for the server. Refresh() then works those
 * notes off, sending requests in batches before collecting the replies, so many changes to one
 * window cost one read. Adopt() and Gone() begin and end the following of a window, and fLinks and
 * fFrames record, in both directions, which outer windows enclose it.
 */
#include "DisplayTracker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <xcb/res.h>

#include "ClientSignature.h"
#include "PropertyText.h"

namespace kits {

namespace {

// How deep the windows between a tracked window and the root are followed
// (window managers use one to three).
const int kMaxAncestors = 8;
// Windows whose requests are in flight at once.
const size_t kBatchSize = 256;
// Words of a property read at most: a title's bytes (and a little more, to
// see that it was cut), a class, a protocol list.
const uint32 kTitleWords = PropertyText::kMaxBytes / 4 + 1;
// Lengths in property requests count 32-bit words, so this allows 4096 bytes.
const uint32 kClassWords = 1024;
// One atom per word: the search for WM_DELETE_WINDOW covers the first 64 protocols of a window.
const uint32 kProtocolWords = 64;

// Substructure events report creation, mapping, moving and reparenting of the root's children,
// also for windows not tracked yet; property events bring the window manager's announcements.
const uint32 kRootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
	| XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE;
// An X client has one event mask per window and setting it replaces the old one, so this mask
// contains the structure events of kFrameEvents: a tracked window can then serve as another's
// frame as well.
const uint32 kWindowEvents = XCB_EVENT_MASK_PROPERTY_CHANGE
	| XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE;
// Enough to learn that a frame moved, was reparented or was destroyed; its properties are of no
// interest.
const uint32 kFrameEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// The server's word that the window (or drawable) no longer exists.
bool
IsGone(const xcb_generic_error_t* error)
{
	// A lost connection gives no reply and no error either; that does not count as gone, so
	// windows are not dropped because of it.
	return error != NULL && (error->error_code == XCB_WINDOW
		|| error->error_code == XCB_DRAWABLE);
}

// A reply and its error, freed when they go.
template<typename Reply>
class Answer {
public:
	// Copying is forbidden because both copies would free the same reply. Either pointer may stay
	// NULL, which free() accepts.
	Answer() = default;
	~Answer() { free(fReply); free(fError); }
	Answer(const Answer&) = delete;
	Answer& operator=(const Answer&) = delete;

	Reply* Get() const { return fReply; }
	Reply* operator->() const { return fReply; }
	explicit operator bool() const { return fReply != NULL; }
	bool Gone() const { return IsGone(fError); }

	Reply** ReplySlot() { return &fReply; }
	xcb_generic_error_t** ErrorSlot() { return &fError; }

private:
	Reply* fReply = NULL;
	xcb_generic_error_t* fError = NULL;
};

// A macro because every request has its own reply function and type. It overwrites the slots
// without freeing them, so each Answer may be used for one reply, and each cookie must be taken
// exactly once.
#define TAKE(answer, function, connection, cookie) \
	(*(answer).ReplySlot() = function(connection, cookie, (answer).ErrorSlot()))

// The first 32-bit item of a property of the type, or 0.
uint32
FirstCardinal(xcb_get_property_reply_t* reply, xcb_atom_t type)
{
	// The length is in bytes here, so an existing but empty property gives 0 as well. Callers
	// can't tell a missing property from one that holds 0; where that matters, HasValue() is asked
	// too.
	if (reply == NULL || reply->type != type || reply->format != 32
		|| xcb_get_property_value_length(reply) < 4)
		return 0;
	return *(const uint32*)xcb_get_property_value(reply);
}

// The server answers a request for a property that doesn't exist with type None rather than with
// an error.
bool
HasValue(xcb_get_property_reply_t* reply)
{
	return reply != NULL && reply->type != XCB_ATOM_NONE;
}

// Reads from the start of the property and leaves it in place (the delete flag is 0). Sends the
// request without waiting, so that many can be under way together.
xcb_get_property_cookie_t
AskProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
	xcb_atom_t type, uint32 words)
{
	return xcb_get_property(connection, 0, window, name, type, 0, words);
}

}	// namespace


// The requests sent for one window, kept between the two loops of ReadWindowBatch(). A cookie is
// set only if its aspect bit, or geometry for size and position, is set; the others hold no
// meaningful value and must not be taken.
struct DisplayTracker::PendingWindow {
	uint32 id = 0;
	uint32 aspects = 0;
	bool geometry = false;
	xcb_get_property_cookie_t netName, name, windowClass, protocols, pid, mark;
	xcb_get_geometry_cookie_t size;
	xcb_translate_coordinates_cookie_t position;
	xcb_res_query_client_ids_cookie_t client;
};


// Makes no round trip for the window tree and selects no events; Scan() has to run before the
// tracker learns anything.
DisplayTracker::DisplayTracker(xcb_connection_t* connection,
	xcb_screen_t* screen, const BridgeAtoms& atoms, DisplayModel& model)
	:
	fConnection(connection),
	fRoot(screen->root),
	fResourceMask(xcb_get_setup(connection)->resource_id_mask),
	fAtoms(atoms),
	fModel(model)
{
}


void
DisplayTracker::Scan()
{
	// Events first, so that nothing that changes while the display is read
	// goes unseen.
	uint32 rootEvents = kRootEvents;
	xcb_change_window_attributes(fConnection, fRoot, XCB_CW_EVENT_MASK,
		&rootEvents);

	const xcb_query_extension_reply_t* resource
		= xcb_get_extension_data(fConnection, &xcb_res_id);
	// The request for client ids came with version 1.2 of the extension, so 1.1 is turned down
	// while 1.2 and 2.0 pass. Without it ReadWindowBatch() leaves serverPid alone.
	if (resource != NULL && resource->present) {
		Answer<xcb_res_query_version_reply_t> version;
		TAKE(version, xcb_res_query_version_reply, fConnection,
			xcb_res_query_version(fConnection, 1, 2));
		fHasResourceExtension = version && (version->server_major > 1
			|| (version->server_major == 1 && version->server_minor >= 2));
	}

	Answer<xcb_query_tree_reply_t> tree;
	TAKE(tree, xcb_query_tree_reply, fConnection,
		xcb_query_tree(fConnection, fRoot));
	if (tree) {
		xcb_window_t* children = xcb_query_tree_children(tree.Get());
		ReadRootChildren(std::vector<uint32>(children,
			children + xcb_query_tree_children_length(tree.Get())));
	}
	// No property event tells of a window manager that was already running, so the first look is
	// asked for by hand.
	fReadWindowManager = true;
	Refresh();
}


// Can still be true after Refresh(), which stops after four rounds; the caller then has to call it
// again even if no event arrives.
bool
DisplayTracker::HasPendingWork() const
{
	return fReadWindowManager || fReadClientList || fReadActive || fReadFocus
		|| !fNewRootChildren.empty() || !fAncestry.empty()
		|| !fGeometry.empty() || !fAspects.empty();
}


// Hands out the first event since the last call and clears it, so that the next event starts a new
// cause.
DisplayTracker::Cause
DisplayTracker::TakeCause()
{
	Cause cause = fFirstCause;
	fFirstCause = Cause();
	return cause;
}


// Differs from TakeCause() in that it is filled only when ReadActiveWindow() or ReadFocus() really
// finds another active window.
DisplayTracker::Cause
DisplayTracker::TakeActiveCause()
{
	Cause cause = fActiveCause;
	fActiveCause = Cause();
	return cause;
}


void
DisplayTracker::Handle(const xcb_generic_event_t* event, bigtime_t received)
{
	// The top bit marks an event another client sent with SendEvent; masking it lets both kinds
	// reach the same case. HandleConfigure() looks at the bit again.
	uint8 type = event->response_type & 0x7f;
	if (type == 0)
		return;		// the error of a request that wants no reply
	Cause cause;
	cause.received = received;
	if (type == XCB_PROPERTY_NOTIFY) {
		cause.time = ((const xcb_property_notify_event_t*)event)->time;
		fLastServerTime = cause.time;
	}
	// A received time of 0 means no cause is held. Later events don't replace it, so a delay is
	// measured from the oldest one.
	if (fFirstCause.received == 0)
		fFirstCause = cause;

	switch (type) {
		case XCB_CREATE_NOTIFY:
		{
			auto create = (const xcb_create_notify_event_t*)event;
			if (create->parent == fRoot)
				fModel.AddRootChild(create->window, create->override_redirect,
					false);
			break;
		}
		case XCB_DESTROY_NOTIFY:
			HandleDestroy(((const xcb_destroy_notify_event_t*)event)->window);
			break;
		case XCB_MAP_NOTIFY:
		{
			// The same mapping can be reported through the root and through the window itself.
			// Only the root's report proves that the window is a child of the root, and it has to
			// be added before HandleMap(), which ignores windows that aren't.
			auto map = (const xcb_map_notify_event_t*)event;
			if (map->event == fRoot && !fModel.IsRootChild(map->window))
				fModel.AddRootChild(map->window, map->override_redirect, true);
			HandleMap(map->window, true, map->override_redirect);
			break;
		}
		case XCB_UNMAP_NOTIFY:
			HandleMap(((const xcb_unmap_notify_event_t*)event)->window, false,
				false);
			break;
		case XCB_REPARENT_NOTIFY:
			HandleReparent((const xcb_reparent_notify_event_t*)event);
			break;
		case XCB_CONFIGURE_NOTIFY:
			HandleConfigure((const xcb_configure_notify_event_t*)event);
			break;
		case XCB_PROPERTY_NOTIFY:
		{
			auto property = (const xcb_property_notify_event_t*)event;
			if (property->window == fRoot)
				HandleRootProperty(property->atom, cause);
			else
				HandleWindowProperty(property->window, property->atom);
			break;
		}
		case XCB_FOCUS_IN:
		case XCB_FOCUS_OUT:
			HandleFocus((const xcb_focus_in_event_t*)event, cause);
			break;
	}
}


void
DisplayTracker::HandleRootProperty(xcb_atom_t atom, const Cause& cause)
{
	if (atom == fAtoms.netClientList)
		fReadClientList = true;
	else if (atom == fAtoms.netSupportingWmCheck)
		fReadWindowManager = true;
	else if (atom == fAtoms.netActiveWindow) {
		// While a read is already queued, the earlier cause stays: it is the one that has waited
		// longest.
		if (!fReadActive)
			fPendingActiveCause = cause;
		fReadActive = true;
	}
}


void
DisplayTracker::HandleWindowProperty(uint32 window, xcb_atom_t atom)
{
	if (fModel.Find(window) == nullptr)
		return;
	// Both name properties set the same bit, because TitleOf() weighs one against the other and
	// needs both. Bits add up until the next read, so ten title changes in a row cost one.
	uint32 aspect = 0;
	if (atom == fAtoms.netWmName || atom == XCB_ATOM_WM_NAME)
		aspect = kTitle;
	else if (atom == XCB_ATOM_WM_CLASS)
		aspect = kClass;
	else if (atom == fAtoms.wmProtocols)
		aspect = kProtocols;
	else if (atom == fAtoms.netWmPid)
		aspect = kPid;
	else if (atom == fAtoms.kitsTeam)
		aspect = kMark;
	if (aspect != 0)
		fAspects[window] |= aspect;
}


void
DisplayTracker::HandleConfigure(const xcb_configure_notify_event_t* event)
{
	uint32 id = event->window;
	if (fModel.IsRootChild(id))
		fModel.SetOverrideRedirect(id, event->override_redirect);
	if (DisplayModel::Window* window = fModel.Find(id)) {
		bool synthetic = (event->response_type & 0x80) != 0;
		auto links = fLinks.find(id);
		// A window can be a child of the root while its recorded ancestors are still those from
		// before a reparenting; until ReadAncestry() has caught up, the server is asked instead.
		bool topLevel = fModel.IsRootChild(id)
			&& (links == fLinks.end() || links->second.ancestors.empty());
		if (topLevel && !synthetic) {
			// A child of the root tells where it stands itself.
			float left = event->x + event->border_width;
			float top = event->y + event->border_width;
			BRect frame(left, top, left + event->width - 1,
				top + event->height - 1);
			// The event gives the outer corner, and the border is added to reach the client area.
			// At (100, 100) with a border of 2, a 320x240 window gets the frame (102, 102, 421,
			// 341).
			if (frame != window->frame) {
				window->frame = frame;
				fModel.Update(id);
			}
		} else {
			// Inside a frame, or a window manager's synthetic word (which
			// anyone can send): the server tells where it really is.
			fGeometry.insert(id);
		}
	}
	// Not an alternative to the above: a window can be tracked and enclose other tracked windows
	// too.
	if (IsFrame(id))
		FrameMoved(id);
}


void
DisplayTracker::HandleReparent(const xcb_reparent_notify_event_t* event)
{
	uint32 id = event->window;
	if (event->parent == fRoot) {
		fModel.AddRootChild(id, event->override_redirect, false);
		// A window that was mapped is mapped again after the reparenting,
		// but the server says so only for one that is; ask.
		fNewRootChildren.insert(id);
	} else if (fModel.IsRootChild(id))
		fModel.RemoveRootChild(id);
	// Both the way up to the root and the position on it may be different under the new parent.
	if (fModel.Find(id) != nullptr) {
		fAncestry.insert(id);
		fGeometry.insert(id);
	}
	if (IsFrame(id))
		FrameReparented(id);
}


void
DisplayTracker::HandleDestroy(uint32 window)
{
	// Done for every destroyed window, tracked or not, since the model lists root children that
	// were never adopted.
	fModel.RemoveRootChild(window);
	fNewRootChildren.erase(window);
	if (fModel.Find(window) != nullptr)
		Gone(window);
	auto frame = fFrames.find(window);
	if (frame != fFrames.end()) {
		// The list is moved out first, as erasing the entry would destroy it. The windows that
		// were inside are asked about again; if they went with the frame, those reads find out.
		std::vector<uint32> inside = std::move(frame->second);
		fFrames.erase(frame);
		for (uint32 id : inside) {
			fAncestry.insert(id);
			fGeometry.insert(id);
		}
	}
	if (window == fWmCheckWindow) {
		// A window manager that restarts may make its new check window
		// with the same id: whatever is found next is a new one.
		fWmCheckWindow = 0;
		fReadWindowManager = true;
	}
}


void
DisplayTracker::HandleMap(uint32 window, bool mapped, bool overrideRedirect)
{
	// Windows inside a frame are skipped: the mapped state is kept for children of the root.
	if (!fModel.IsRootChild(window))
		return;
	if (mapped)
		fModel.SetOverrideRedirect(window, overrideRedirect);
	fModel.SetMapped(window, mapped);
	// With a window manager running, windows are adopted from its client list instead, in
	// ReadClientList().
	if (mapped && !fModel.HasWindowManager() && fModel.IsCandidate(window)
		&& fModel.Find(window) == nullptr)
		Adopt(window);
}


void
DisplayTracker::HandleFocus(const xcb_focus_in_event_t* event,
	const Cause& cause)
{
	// With a window manager, _NET_ACTIVE_WINDOW decides which window is active, and the focus is
	// not consulted.
	if (fModel.HasWindowManager())
		return;
	// Focus that only follows the pointer, and a grab's coming and going,
	// move nothing.
	if (event->detail == XCB_NOTIFY_DETAIL_POINTER
		|| event->mode == XCB_NOTIFY_MODE_GRAB
		|| event->mode == XCB_NOTIFY_MODE_UNGRAB)
		return;
	if (!fReadFocus)
		fPendingActiveCause = cause;
	fReadFocus = true;
}


bool
DisplayTracker::IsFrame(uint32 window) const
{
	return fFrames.count(window) > 0;
}


void
DisplayTracker::FrameMoved(uint32 frame)
{
	// The server sends a window no ConfigureNotify when just its frame moves, yet its place on the
	// root changes. The index operator would create an entry for an unknown frame, so callers
	// check IsFrame() first.
	for (uint32 id : fFrames[frame])
		fGeometry.insert(id);
}


void
DisplayTracker::FrameReparented(uint32 frame)
{
	for (uint32 id : fFrames[frame]) {
		fAncestry.insert(id);
		fGeometry.insert(id);
	}
}


void
DisplayTracker::SelectWindowEvents(uint32 window)
{
	uint32 events = kWindowEvents;
	xcb_change_window_attributes(fConnection, window, XCB_CW_EVENT_MASK,
		&events);
}


void
DisplayTracker::Adopt(uint32 id)
{
	DisplayModel::Window* window = fModel.Track(id);
	if (window == nullptr)
		return;		// the bound is reached
	// The server gives each client a range of ids, and clearing the bits the client may choose
	// leaves the base of that range. With a mask of 0x1fffff, window 0x2400007 has the base
	// 0x2400000, as have all others of its connection.
	window->connectionBase = id & ~fResourceMask;
	// The selection goes out before the reads, so that a change after a
	// read always brings an event.
	SelectWindowEvents(id);
	// Marks the window as not fully read yet; ReadWindowBatch() takes it out again and sets probed
	// once the first answers are in.
	fProbing.insert(id);
	fAspects[id] |= kAllAspects;
	fAncestry.insert(id);
	fGeometry.insert(id);
}


void
DisplayTracker::AdoptCandidates()
{
	for (uint32 id : fModel.UntrackedCandidates())
		Adopt(id);
}


void
DisplayTracker::Gone(uint32 window)
{
	fModel.Forget(window);
	// Passing no ancestors takes the window out of every frame's list and ends the events of
	// frames left empty. This needs the old links, and it creates an entry where there was none,
	// so fLinks is erased after it.
	SetLinks(window, {});
	fLinks.erase(window);
	fAncestry.erase(window);
	fGeometry.erase(window);
	fAspects.erase(window);
	fProbing.erase(window);
}


// Replaces the recorded ancestors and keeps fFrames, the reverse index, in step. Frames in both
// the old and the new list are left untouched, so their events never pause.
void
DisplayTracker::SetLinks(uint32 window, std::vector<uint32> ancestors)
{
	Links& links = fLinks[window];
	for (uint32 old : links.ancestors) {
		if (std::find(ancestors.begin(), ancestors.end(), old)
				!= ancestors.end())
			continue;
		auto frame = fFrames.find(old);
		// HandleDestroy() removes a destroyed frame from fFrames but not from the links of the
		// windows inside.
		if (frame == fFrames.end())
			continue;
		std::vector<uint32>& inside = frame->second;
		inside.erase(std::remove(inside.begin(), inside.end(), window),
			inside.end());
		if (!inside.empty())
			continue;
		fFrames.erase(frame);
		// No window is left inside, so events from it are no longer wanted. If the frame is itself
		// tracked, its mask belongs to SelectWindowEvents() and clearing it would silence that
		// window.
		if (fModel.Find(old) == nullptr) {
			uint32 none = 0;
			xcb_change_window_attributes(fConnection, old, XCB_CW_EVENT_MASK,
				&none);
		}
	}
	for (uint32 ancestor : ancestors) {
		std::vector<uint32>& inside = fFrames[ancestor];
		if (std::find(inside.begin(), inside.end(), window) != inside.end())
			continue;
		// An empty list means the entry was just made, so events are selected once per frame. A
		// tracked ancestor already has the wider kWindowEvents, which this would narrow.
		if (inside.empty() && fModel.Find(ancestor) == nullptr) {
			uint32 events = kFrameEvents;
			xcb_change_window_attributes(fConnection, ancestor,
				XCB_CW_EVENT_MASK, &events);
		}
		inside.push_back(window);
	}
	links.ancestors = std::move(ancestors);
}


void
DisplayTracker::Refresh()
{
	// Answers can make more work (a window manager found asks for its
	// list, the list names new windows); a few rounds settle it, and what
	// is left waits for the next turn of the event loop.
	for (int round = 0; round < 4 && HasPendingWork(); round++) {
		// Comes first because it decides whether the client list and active window, or the focus,
		// are to be read, and can ask for them in the same round.
		if (fReadWindowManager)
			ReadWindowManager();
		if (fReadClientList)
			ReadClientList();
		if (!fNewRootChildren.empty()) {
			std::vector<uint32> children(fNewRootChildren.begin(),
				fNewRootChildren.end());
			// Cleared before the read, so the set holds just what arrives later.
			fNewRootChildren.clear();
			ReadRootChildren(children);
		}
		if (fReadActive)
			ReadActiveWindow();
		if (fReadFocus)
			ReadFocus();
		if (!fAncestry.empty())
			ReadAncestry();
		// Comes last, so that windows adopted earlier in the round are read in it too.
		ReadWindows();
		// On a broken connection every reply would be missing, and further rounds could achieve
		// nothing.
		if (xcb_connection_has_error(fConnection))
			return;
	}
}


void
DisplayTracker::ReadRootChildren(const std::vector<uint32>& windows)
{
	// Sends up to 256 requests, then takes their replies, so 600 windows need three waits (256,
	// 256 and 88) instead of 600.
	for (size_t start = 0; start < windows.size(); start += kBatchSize) {
		size_t end = std::min(windows.size(), start + kBatchSize);
		std::vector<xcb_get_window_attributes_cookie_t> cookies;
		for (size_t i = start; i < end; i++)
			cookies.push_back(xcb_get_window_attributes(fConnection, windows[i]));
		for (size_t i = start; i < end; i++) {
			Answer<xcb_get_window_attributes_reply_t> attributes;
			TAKE(attributes, xcb_get_window_attributes_reply, fConnection,
				cookies[i - start]);
			if (!attributes)
				continue;	// gone: its DestroyNotify follows
			fModel.AddRootChild(windows[i], attributes->override_redirect,
				attributes->map_state != XCB_MAP_STATE_UNMAPPED);
		}
	}
	if (!fModel.HasWindowManager())
		AdoptCandidates();
}


void
DisplayTracker::ReadWindowManager()
{
	// The flag is cleared before asking, here and in the other reads, so that a request made
	// meanwhile isn't lost.
	fReadWindowManager = false;
	Answer<xcb_get_property_reply_t> rootCheck;
	TAKE(rootCheck, xcb_get_property_reply, fConnection,
		AskProperty(fConnection, fRoot, fAtoms.netSupportingWmCheck,
			XCB_ATOM_WINDOW, 1));
	uint32 check = FirstCardinal(rootCheck.Get(), XCB_ATOM_WINDOW);
	bool running = false;
	if (check != 0) {
		// A window manager that died leaves the root's property behind;
		// only a check window that exists and names itself counts. Its
		// destruction is followed from here on.
		uint32 events = kFrameEvents;
		xcb_change_window_attributes(fConnection, check, XCB_CW_EVENT_MASK,
			&events);
		Answer<xcb_get_property_reply_t> own;
		TAKE(own, xcb_get_property_reply, fConnection,
			AskProperty(fConnection, check, fAtoms.netSupportingWmCheck,
				XCB_ATOM_WINDOW, 1));
		running = FirstCardinal(own.Get(), XCB_ATOM_WINDOW) == check;
	}
	// Comparing with the previous check window keeps a repeated announcement by the same manager
	// from causing new reads. HandleDestroy() sets it to 0, so an id that is used again still
	// counts as new.
	uint32 previous = fWmCheckWindow;
	fWmCheckWindow = running ? check : 0;
	fModel.SetWindowManager(running);
	if (running && check != previous) {
		// A window manager that is new (or new again).
		fReadClientList = true;
		fReadActive = true;
	} else if (!running) {
		// Without a manager there is no client list to wait for: the candidates come from the
		// root's children, and the focus tells which is active.
		AdoptCandidates();
		fReadFocus = true;
	}
}


void
DisplayTracker::ReadClientList()
{
	fReadClientList = false;
	if (!fModel.HasWindowManager())
		return;
	Answer<xcb_get_property_reply_t> list;
	TAKE(list, xcb_get_property_reply, fConnection,
		AskProperty(fConnection, fRoot, fAtoms.netClientList, XCB_ATOM_WINDOW,
			(uint32)65536));
	std::vector<uint32> windows;
	// A missing or malformed list counts as empty and is still passed on, so that entries of an
	// older list don't linger.
	if (list && list->type == XCB_ATOM_WINDOW && list->format == 32) {
		const uint32* ids = (const uint32*)xcb_get_property_value(list.Get());
		windows.assign(ids, ids + xcb_get_property_value_length(list.Get()) / 4);
	}
	fModel.SetClientList(windows);
	AdoptCandidates();
}


void
DisplayTracker::ReadActiveWindow()
{
	fReadActive = false;
	if (!fModel.HasWindowManager())
		return;
	Answer<xcb_get_property_reply_t> active;
	TAKE(active, xcb_get_property_reply, fConnection,
		AskProperty(fConnection, fRoot, fAtoms.netActiveWindow,
			XCB_ATOM_WINDOW, 1));
	uint32 window = FirstCardinal(active.Get(), XCB_ATOM_WINDOW);
	if (window == 0)
		return;		// None: the active client stays
	// Tells a real change from a property written again with the same window; the cause is kept
	// for TakeActiveCause() just in the first case.
	if (window != fModel.ActiveWindow())
		fActiveCause = fPendingActiveCause;
	fModel.SetActiveWindow(window);
}


void
DisplayTracker::ReadFocus()
{
	fReadFocus = false;
	if (fModel.HasWindowManager())
		return;
	Answer<xcb_get_input_focus_reply_t> focus;
	TAKE(focus, xcb_get_input_focus_reply, fConnection,
		xcb_get_input_focus(fConnection));
	if (!focus)
		return;
	uint32 window = focus->focus;
	// These values are not windows of a client, so climbing from them would lead nowhere.
	if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT
		|| window == fRoot)
		return;		// no window has it: the active client stays
	// The top-level window that holds the focus.
	for (int depth = 0; depth < kMaxAncestors && !fModel.IsRootChild(window);
			depth++) {
		Answer<xcb_query_tree_reply_t> tree;
		TAKE(tree, xcb_query_tree_reply, fConnection,
			xcb_query_tree(fConnection, window));
		if (!tree)
			return;
		// A window directly below the root is the top-level one even if the model hasn't listed it
		// yet, so the climb ends with the window itself.
		if (tree->parent == fRoot || tree->parent == XCB_NONE)
			break;
		window = tree->parent;
	}
	if (window != fModel.ActiveWindow())
		fActiveCause = fPendingActiveCause;
	fModel.SetActiveWindow(window);
}


void
DisplayTracker::ReadAncestry()
{
	// One window's climb to the root: window is where it began, at is the window whose parent is
	// asked next, and ancestors lists those passed, innermost first.
	struct Walk {
		uint32 window;
		uint32 at;
		std::vector<uint32> ancestors;
		bool done = false;
		bool gone = false;
	};
	std::vector<Walk> walks;
	for (uint32 id : fAncestry) {
		if (fModel.Find(id) != nullptr)
			walks.push_back({ id, id, {} });
	}
	fAncestry.clear();

	// One level of every walk in one round trip.
	for (int depth = 0; depth <= kMaxAncestors; depth++) {
		// For a window W in a frame F on the root, depth 0 finds F and records it, and depth 1
		// finds the root and ends with the ancestors {F}. A window directly on the root ends at
		// depth 0 with none, which lets HandleConfigure() take its events at their word.
		bool more = false;
		for (size_t start = 0; start < walks.size(); start += kBatchSize) {
			size_t end = std::min(walks.size(), start + kBatchSize);
			std::vector<xcb_query_tree_cookie_t> cookies(end - start);
			for (size_t i = start; i < end; i++) {
				// Finished walks send nothing, and the loop below must skip the same ones, as
				// their cookies belong to no request.
				if (!walks[i].done)
					cookies[i - start] = xcb_query_tree(fConnection, walks[i].at);
			}
			for (size_t i = start; i < end; i++) {
				Walk& walk = walks[i];
				if (walk.done)
					continue;
				Answer<xcb_query_tree_reply_t> tree;
				TAKE(tree, xcb_query_tree_reply, fConnection,
					cookies[i - start]);
				if (!tree) {
					// The window itself gone, or a frame on the way (whose
					// events will ask again).
					walk.gone = walk.at == walk.window && tree.Gone();
					walk.done = true;
					continue;
				}
				uint32 parent = tree->parent;
				// The root itself is never recorded. The extra turn at depth kMaxAncestors records
				// nothing, so at most eight ancestors are kept.
				if (parent == fRoot || parent == XCB_NONE
					|| depth == kMaxAncestors) {
					walk.done = true;
					continue;
				}
				walk.ancestors.push_back(parent);
				walk.at = parent;
				more = true;
			}
		}
		if (!more)
			break;
	}
	// A walk cut short by a vanished frame still stores what it found; only the loss of the window
	// itself ends its tracking.
	for (Walk& walk : walks) {
		if (walk.gone)
			Gone(walk.window);
		else if (fModel.Find(walk.window) != nullptr)
			SetLinks(walk.window, std::move(walk.ancestors));
	}
}


void
DisplayTracker::ReadWindows()
{
	// A window waiting for both properties and geometry is to be read once. The ids are copied
	// because ReadWindowBatch() erases from the two containers walked here.
	std::unordered_set<uint32> ids;
	for (const auto& entry : fAspects)
		ids.insert(entry.first);
	for (uint32 id : fGeometry)
		ids.insert(id);
	std::vector<uint32> windows(ids.begin(), ids.end());
	for (size_t start = 0; start < windows.size(); start += kBatchSize) {
		size_t end = std::min(windows.size(), start + kBatchSize);
		ReadWindowBatch(std::vector<uint32>(windows.begin() + start,
			windows.begin() + end));
	}
}


std::string
DisplayTracker::TitleOf(xcb_get_property_reply_t* netName,
	xcb_get_property_reply_t* name)
{
	// The type decides, not the content: an empty _NET_WM_NAME of type UTF8_STRING still wins over
	// WM_NAME, while one of another type is passed over.
	if (netName != NULL && netName->type == fAtoms.utf8String
		&& netName->format == 8) {
		return PropertyText::FromUtf8(
			(const char*)xcb_get_property_value(netName),
			xcb_get_property_value_length(netName));
	}
	// Text comes in 8-bit items; anything else, or no name at all, gives an empty title.
	if (name == NULL || name->format != 8)
		return std::string();
	const char* bytes = (const char*)xcb_get_property_value(name);
	size_t length = xcb_get_property_value_length(name);
	if (name->type == XCB_ATOM_STRING)
		return PropertyText::FromLatin1(bytes, length);
	if (name->type == fAtoms.compoundText)
		return fCompoundText.Decode(bytes, length);
	if (name->type == fAtoms.utf8String)
		return PropertyText::FromUtf8(bytes, length);
	// Another type of text: UTF-8 where it is that, else Latin-1.
	if (PropertyText::IsValidUtf8(bytes, strnlen(bytes, length)))
		return PropertyText::FromUtf8(bytes, length);
	return PropertyText::FromLatin1(bytes, length);
}


void
DisplayTracker::ReadWindowBatch(const std::vector<uint32>& windows)
{
	// Works in two passes: the first sends every request of the batch, the second collects the
	// replies in the same order. The whole batch then waits about as long as a single window
	// would.
	std::vector<PendingWindow> pending;
	pending.reserve(windows.size());
	for (uint32 id : windows) {
		if (fModel.Find(id) == nullptr)
			continue;
		PendingWindow ask;
		ask.id = id;
		auto aspects = fAspects.find(id);
		ask.aspects = aspects != fAspects.end() ? aspects->second : 0;
		ask.geometry = fGeometry.count(id) > 0;
		if (ask.aspects & kTitle) {
			ask.netName = AskProperty(fConnection, id, fAtoms.netWmName,
				XCB_ATOM_ANY, kTitleWords);
			ask.name = AskProperty(fConnection, id, XCB_ATOM_WM_NAME,
				XCB_ATOM_ANY, kTitleWords);
		}
		if (ask.aspects & kClass)
			ask.windowClass = AskProperty(fConnection, id, XCB_ATOM_WM_CLASS,
				XCB_ATOM_ANY, kClassWords);
		if (ask.aspects & kProtocols)
			ask.protocols = AskProperty(fConnection, id, fAtoms.wmProtocols,
				XCB_ATOM_ATOM, kProtocolWords);
		if (ask.aspects & kPid)
			ask.pid = AskProperty(fConnection, id, fAtoms.netWmPid,
				XCB_ATOM_CARDINAL, 1);
		if (ask.aspects & kMark)
			ask.mark = AskProperty(fConnection, id, fAtoms.kitsTeam,
				XCB_ATOM_CARDINAL, 1);
		// The extension accepts any resource id as a name for the client that owns it, so the
		// window's own id will do. No event asks for this aspect; it can come only from
		// kAllAspects in Adopt().
		if ((ask.aspects & kServerPid) && fHasResourceExtension) {
			xcb_res_client_id_spec_t spec;
			spec.client = id;
			spec.mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID;
			ask.client = xcb_res_query_client_ids(fConnection, 1, &spec);
		}
		if (ask.geometry) {
			ask.size = xcb_get_geometry(fConnection, id);
			ask.position = xcb_translate_coordinates(fConnection, id, fRoot,
				0, 0);
		}
		pending.push_back(ask);
		// What has been asked is no longer pending. A change reported after this marks the window
		// anew and brings another read.
		fAspects.erase(id);
		fGeometry.erase(id);
	}

	for (const PendingWindow& ask : pending) {
		// Every reply is taken, also after the window turned out gone, so
		// that none is left waiting in the connection.
		bool gone = false;
		Answer<xcb_get_property_reply_t> netName, name, windowClass,
			protocols, pid, mark;
		Answer<xcb_res_query_client_ids_reply_t> client;
		Answer<xcb_get_geometry_reply_t> size;
		Answer<xcb_translate_coordinates_reply_t> position;
		if (ask.aspects & kTitle) {
			TAKE(netName, xcb_get_property_reply, fConnection, ask.netName);
			TAKE(name, xcb_get_property_reply, fConnection, ask.name);
			gone |= netName.Gone() || name.Gone();
		}
		if (ask.aspects & kClass) {
			TAKE(windowClass, xcb_get_property_reply, fConnection,
				ask.windowClass);
			gone |= windowClass.Gone();
		}
		if (ask.aspects & kProtocols) {
			TAKE(protocols, xcb_get_property_reply, fConnection, ask.protocols);
			gone |= protocols.Gone();
		}
		if (ask.aspects & kPid) {
			TAKE(pid, xcb_get_property_reply, fConnection, ask.pid);
			gone |= pid.Gone();
		}
		if (ask.aspects & kMark) {
			TAKE(mark, xcb_get_property_reply, fConnection, ask.mark);
			gone |= mark.Gone();
		}
		if ((ask.aspects & kServerPid) && fHasResourceExtension)
			TAKE(client, xcb_res_query_client_ids_reply, fConnection, ask.client);
		if (ask.geometry) {
			TAKE(size, xcb_get_geometry_reply, fConnection, ask.size);
			TAKE(position, xcb_translate_coordinates_reply, fConnection,
				ask.position);
			gone |= size.Gone() || position.Gone();
		}

		// Looked up here rather than kept from the first pass, because Gone() for an earlier
		// window changes the model in between.
		DisplayModel::Window* window = fModel.Find(ask.id);
		if (window == nullptr)
			continue;
		if (gone) {
			Gone(ask.id);
			continue;
		}
		if (ask.aspects & kTitle)
			window->title = TitleOf(netName.Get(), name.Get());
		if (ask.aspects & kClass) {
			// Set before the reply is examined, so that a class that was removed or is malformed
			// doesn't leave the old signature standing.
			window->signature = ClientSignature::kUnknown;
			if (windowClass && windowClass->format == 8) {
				window->signature = ClientSignature::FromClassProperty(
					(const char*)xcb_get_property_value(windowClass.Get()),
					xcb_get_property_value_length(windowClass.Get()));
			}
		}
		if (ask.aspects & kProtocols) {
			window->deletable = false;
			if (protocols && protocols->type == XCB_ATOM_ATOM
				&& protocols->format == 32) {
				const xcb_atom_t* atoms
					= (const xcb_atom_t*)xcb_get_property_value(protocols.Get());
				// The length is in bytes, four to an atom; with an empty list both ends coincide
				// and the search finds nothing.
				int count = xcb_get_property_value_length(protocols.Get()) / 4;
				window->deletable = std::find(atoms, atoms + count,
					fAtoms.wmDeleteWindow) != atoms + count;
			}
		}
		if (ask.aspects & kPid)
			window->netWmPid = FirstCardinal(pid.Get(), XCB_ATOM_CARDINAL);
		if (ask.aspects & kMark) {
			// Keeps a mark that is missing (-1) apart from one that is present but unusable, which
			// gives 0.
			window->platformTeam = HasValue(mark.Get())
				? (pid_t)FirstCardinal(mark.Get(), XCB_ATOM_CARDINAL) : -1;
		}
		// Empty when the question wasn't asked or failed, and serverPid then stays as it was. An
		// answer without a process id resets it to 0.
		if (client) {
			window->serverPid = 0;
			for (auto ids = xcb_res_query_client_ids_ids_iterator(client.Get());
					ids.rem > 0; xcb_res_client_id_value_next(&ids)) {
				if ((ids.data->spec.mask
						& XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0
					&& xcb_res_client_id_value_value_length(ids.data) >= 1) {
					window->serverPid = *xcb_res_client_id_value_value(ids.data);
				}
			}
		}
		// Needs both: the size comes from one reply, the client area's corner in root coordinates
		// from the other. A 320x240 window at (104, 126) gets (104, 126, 423, 365). If either is
		// missing, the old frame stays.
		if (size && position) {
			float left = position->dst_x;
			float top = position->dst_y;
			window->frame = BRect(left, top, left + size->width - 1,
				top + size->height - 1);
		}
		// Adopt() queued everything at once, so the first batch that reaches this point has asked
		// for all of it; probed stays set afterwards.
		if (fProbing.erase(ask.id) > 0)
			window->probed = true;
		// Called once, after every field is written, so the model never works from a half-updated
		// window.
		fModel.Update(ask.id);
	}
}

}	// namespace kits
