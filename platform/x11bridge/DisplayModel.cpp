/*
 * Keeps the windows of an X display, groups the listable ones into clients and turns the result
 * into immutable snapshots. Changes to root children, the client list or a window's own facts lead
 * to Update, which moves the window between clients through Leave and Join and then settles which
 * client is active. MakeSnapshot reuses the copy of a client in which nothing changed. A caller
 * that writes to a window's record directly has to call Update afterwards, or the grouping stays
 * stale.
 */
#include "DisplayModel.h"

#include "ClientSignature.h"

namespace kits {

namespace {

bool
SameWindows(const std::vector<BridgedWindow>& a,
	const std::vector<BridgedWindow>& b)
{
	if (a.size() != b.size())
		return false;
	// Compared pairwise, so the same windows in another order count as different.
	for (size_t i = 0; i < a.size(); i++) {
		if (a[i].window != b[i].window || a[i].title != b[i].title
			|| a[i].frame != b[i].frame || a[i].active != b[i].active
			|| a[i].deletable != b[i].deletable)
			return false;
	}
	return true;
}

}	// namespace


DisplayModel::DisplayModel(size_t maxWindows)
	:
	fMaxWindows(maxWindows)
{
}


DisplayModel::Window*
DisplayModel::Find(uint32 id)
{
	auto found = fWindows.find(id);
	return found != fWindows.end() ? &found->second : nullptr;
}


const DisplayModel::Window*
DisplayModel::Find(uint32 id) const
{
	auto found = fWindows.find(id);
	return found != fWindows.end() ? &found->second : nullptr;
}


DisplayModel::Window*
DisplayModel::Track(uint32 id)
{
	if (Window* known = Find(id))
		return known;
	if (fWindows.size() >= fMaxWindows)
		return nullptr;
	Window& window = fWindows[id];
	window.id = id;
	// The place is the window's key in its client's map, so it must not change while the window is
	// tracked.
	window.place = ++fNextPlace;
	fDirty = true;
	return &window;
}


void
DisplayModel::Forget(uint32 id)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	// Leave reads the record's client and place, so it has to run before the record is erased.
	Leave(*window);
	fWindows.erase(id);
	fDirty = true;
	if (id == fActiveWindow) {
		// The active client stays what it was while it has windows.
		fActiveWindow = 0;
		fDirty = true;
	}
}


void
DisplayModel::AddRootChild(uint32 id, bool overrideRedirect, bool mapped)
{
	RootChild& child = fRootChildren[id];
	// Numbers start at 1, so 0 marks an entry just made. A child reported again keeps its number
	// and only has its flags refreshed.
	if (child.seen == 0)
		child.seen = ++fNextRootChild;
	child.overrideRedirect = overrideRedirect;
	child.mapped = mapped;
	// While a window manager runs, root children do not decide what is listed. Their state is
	// still recorded, for the time when it stops.
	if (!fWindowManager && Find(id) != nullptr)
		Update(id);
}


void
DisplayModel::RemoveRootChild(uint32 id)
{
	if (fRootChildren.erase(id) > 0 && !fWindowManager && Find(id) != nullptr)
		Update(id);
}


void
DisplayModel::SetMapped(uint32 id, bool mapped)
{
	auto found = fRootChildren.find(id);
	if (found == fRootChildren.end() || found->second.mapped == mapped)
		return;
	found->second.mapped = mapped;
	if (!fWindowManager && Find(id) != nullptr)
		Update(id);
}


void
DisplayModel::SetOverrideRedirect(uint32 id, bool overrideRedirect)
{
	auto found = fRootChildren.find(id);
	if (found == fRootChildren.end()
		|| found->second.overrideRedirect == overrideRedirect)
		return;
	found->second.overrideRedirect = overrideRedirect;
	if (!fWindowManager && Find(id) != nullptr)
		Update(id);
}


bool
DisplayModel::IsRootChild(uint32 id) const
{
	return fRootChildren.count(id) > 0;
}


void
DisplayModel::SetWindowManager(bool running)
{
	if (running == fWindowManager)
		return;
	fWindowManager = running;
	if (!running) {
		// Emptied so that a later window manager does not start with the list of the former one.
		fClientList.clear();
		fClientListOrder.clear();
	}
	// The rule for candidates has just switched, which can affect every tracked window.
	UpdateAll();
}


void
DisplayModel::SetClientList(const std::vector<uint32>& windows)
{
	std::unordered_set<uint32> list(windows.begin(), windows.end());
	// Collects the windows that are in just one of the two lists: going from 1, 2, 3 to 2, 3, 4
	// gives 1 and 4. The others stay candidates and need no update.
	std::vector<uint32> changed;
	for (uint32 id : fClientList) {
		if (list.count(id) == 0)
			changed.push_back(id);
	}
	for (uint32 id : list) {
		if (fClientList.count(id) == 0)
			changed.push_back(id);
	}
	fClientList.swap(list);
	fClientListOrder = windows;
	// The list is kept even so, and counts once SetWindowManager(true) is called.
	if (!fWindowManager)
		return;
	for (uint32 id : changed) {
		if (Find(id) != nullptr)
			Update(id);
	}
}


bool
DisplayModel::IsCandidate(uint32 id) const
{
	if (fWindowManager)
		return fClientList.count(id) > 0;
	auto found = fRootChildren.find(id);
	return found != fRootChildren.end() && found->second.mapped
		&& !found->second.overrideRedirect;
}


std::vector<uint32>
DisplayModel::UntrackedCandidates() const
{
	std::vector<uint32> candidates;
	if (fWindowManager) {
		// Guards against a window that the list names twice.
		std::unordered_set<uint32> added;
		for (uint32 id : fClientListOrder) {
			if (Find(id) == nullptr && added.insert(id).second)
				candidates.push_back(id);
		}
		return candidates;
	}
	// The hash map has no order of its own, so sorting by the seen number restores the order of
	// arrival.
	std::map<uint64, uint32> ordered;
	for (const auto& entry : fRootChildren) {
		if (IsCandidate(entry.first) && Find(entry.first) == nullptr)
			ordered[entry.second.seen] = entry.first;
	}
	for (const auto& entry : ordered)
		candidates.push_back(entry.second);
	return candidates;
}


ClientKey
DisplayModel::KeyOf(const Window& window)
{
	// The process id that the window states goes first, then the one from the server. Windows of
	// one process thus share a client even over several connections; only without any id does the
	// connection decide.
	if (window.netWmPid != 0)
		return MakeClientKey(kGroupedByPid, window.netWmPid);
	if (window.serverPid != 0)
		return MakeClientKey(kGroupedByPid, window.serverPid);
	return MakeClientKey(kGroupedByConnection, window.connectionBase);
}


bool
DisplayModel::IsListable(const Window& window) const
{
	return window.probed && window.platformTeam < 0 && IsCandidate(window.id);
}


void
DisplayModel::Leave(Window& window)
{
	if (window.client == kNoClient)
		return;
	auto found = fClients.find(window.client);
	// Reset before the client is looked up, so the window counts as unlisted on every path from
	// here.
	window.client = kNoClient;
	fDirty = true;
	if (found == fClients.end())
		return;
	Client& client = found->second;
	client.windows.erase(window.place);
	client.dirty = true;
	if (!client.windows.empty())
		return;
	// The last window takes its client with it, so the active client must not go on naming it. If
	// the active window is merely changing clients, Update resolves it again after Join.
	if (client.key == fActiveClient) {
		fActiveClient = kNoClient;
		fActivePlatformTeam = -1;
	}
	// The sequence is read through a reference into fClients, so this entry has to go first.
	fClientOrder.erase(client.sequence);
	fClients.erase(found);
}


void
DisplayModel::Join(Window& window, ClientKey key)
{
	auto found = fClients.find(key);
	if (found == fClients.end()) {
		Client& client = fClients[key];
		client.key = key;
		// A client that lost all its windows and comes back gets a new number, and so moves to the
		// end of the order.
		client.sequence = ++fNextSequence;
		fClientOrder[client.sequence] = key;
		found = fClients.find(key);
	}
	found->second.windows[window.place] = window.id;
	found->second.dirty = true;
	window.client = key;
	fDirty = true;
}


void
DisplayModel::MarkDirty(ClientKey key)
{
	auto found = fClients.find(key);
	if (found != fClients.end())
		found->second.dirty = true;
	fDirty = true;
}


void
DisplayModel::MarkWindowDirty(uint32 id)
{
	if (const Window* window = Find(id)) {
		if (window->client != kNoClient)
			MarkDirty(window->client);
	}
}


void
DisplayModel::Update(uint32 id)
{
	Window* window = Find(id);
	if (window == nullptr)
		return;
	bool listable = IsListable(*window);
	ClientKey key = listable ? KeyOf(*window) : kNoClient;
	// A window that stays in its client still marks it dirty, since its title, frame or other
	// facts may have changed. One that was and remains unlisted touches no client.
	if (key != window->client) {
		Leave(*window);
		if (key != kNoClient)
			Join(*window, key);
	} else if (key != kNoClient)
		MarkDirty(key);
	// Joining another client, or having just been probed, can change which client is active.
	if (id == fActiveWindow)
		ResolveActive();
}


void
DisplayModel::UpdateAll()
{
	std::vector<uint32> ids;
	ids.reserve(fWindows.size());
	for (const auto& entry : fWindows)
		ids.push_back(entry.first);
	for (uint32 id : ids)
		Update(id);
	fDirty = true;
}


void
DisplayModel::SetActiveWindow(uint32 id)
{
	if (id == 0)
		return;
	if (id != fActiveWindow) {
		// Both the old and the new window's clients need fresh copies, because each listed window
		// carries its active flag.
		MarkWindowDirty(fActiveWindow);
		fActiveWindow = id;
		MarkWindowDirty(id);
		fDirty = true;
	}
	// Done for an unchanged id too, as the window may have been tracked or regrouped since.
	ResolveActive();
}


void
DisplayModel::ResolveActive()
{
	const Window* window = Find(fActiveWindow);
	ClientKey client = kNoClient;
	pid_t platformTeam = -1;
	if (window != nullptr && !window->probed)
		return;		// decided once its properties are known
	if (window != nullptr && window->client != kNoClient)
		client = window->client;
	else if (window != nullptr && window->platformTeam >= 0)
		platformTeam = window->platformTeam;
	// An active window that is untracked, or neither listed nor the platform's, leaves both values
	// at none.
	if (client != fActiveClient || platformTeam != fActivePlatformTeam) {
		fActiveClient = client;
		fActivePlatformTeam = platformTeam;
		fDirty = true;
	}
}


std::shared_ptr<const BridgedClient>
DisplayModel::CopyOf(Client& client)
{
	if (!client.dirty && client.copy)
		return client.copy;
	auto copy = std::make_shared<BridgedClient>();
	copy->key = client.key;
	copy->signature = ClientSignature::kUnknown;
	bool signed_ = false;
	for (const auto& entry : client.windows) {
		const Window* window = Find(entry.second);
		if (window == nullptr)
			continue;
		// The first window in place order decides the source. The low 32 bits of a key grouped by
		// pid are the pid itself.
		if (copy->pidSource == kPidUnknown
			&& GroupingOf(client.key) == kGroupedByPid) {
			copy->pid = (pid_t)(uint32)client.key;
			copy->pidSource = window->netWmPid != 0 ? kPidFromWindow
				: kPidFromServer;
		}
		// The client takes its signature from the first window that has a known one, so an early
		// window without a class does not hide it.
		if (!signed_ && window->signature != ClientSignature::kUnknown
			&& !window->signature.empty()) {
			copy->signature = window->signature;
			signed_ = true;
		}
		BridgedWindow listed;
		listed.window = window->id;
		listed.title = window->title;
		listed.frame = window->frame;
		listed.active = window->id == fActiveWindow;
		listed.deletable = window->deletable;
		copy->windows.push_back(std::move(listed));
	}
	client.dirty = false;
	const BridgedClient* last = client.copy.get();
	// When the content came out equal, the former copy is returned with its old revision, so an
	// unchanged client does not look new.
	if (last != nullptr && last->pid == copy->pid
		&& last->pidSource == copy->pidSource
		&& last->signature == copy->signature
		&& SameWindows(last->windows, copy->windows))
		return client.copy;
	copy->revision = NextRevision();
	client.copy = copy;
	return client.copy;
}


std::shared_ptr<const DisplaySnapshot>
DisplayModel::MakeSnapshot(bool scanned)
{
	auto snapshot = std::make_shared<DisplaySnapshot>();
	snapshot->revision = NextRevision();
	snapshot->scanned = scanned;
	snapshot->windowManager = fWindowManager;
	snapshot->trackedWindows = fWindows.size();
	snapshot->clients.reserve(fClientOrder.size());
	// Join and Leave keep fClientOrder and fClients in step, so this lookup finds an existing
	// client and creates none.
	for (const auto& entry : fClientOrder)
		snapshot->clients.push_back(CopyOf(fClients[entry.second]));
	snapshot->activeClient = fActiveClient;
	snapshot->activeWindow = fActiveWindow;
	snapshot->activePlatformTeam = fActivePlatformTeam;
	fDirty = false;
	return snapshot;
}

}	// namespace kits
