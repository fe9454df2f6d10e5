#include "RegistrarServer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <AppDefs.h>

#include "RegistrarProcess.h"
#include "RegistrarProtocol.h"
#include "SocketAddress.h"
#include "SocketWait.h"

namespace kits {

namespace {

// The team of a "team-<pid>" socket's name; -1 for any other name.
team_id
TeamOfSocketName(const std::string& name)
{
	std::string prefix = team_socket_name(0);
	prefix.pop_back();
	if (name.compare(0, prefix.size(), prefix) != 0
		|| name.size() == prefix.size() || name.size() > prefix.size() + 10
		|| name[prefix.size()] == '0')
		return -1;
	char* end;
	long team = strtol(name.c_str() + prefix.size(), &end, 10);
	return *end == '\0' && team > 0 ? (team_id)team : -1;
}


// A socket of the folder that nobody listens on any more.
bool
NobodyListens(const std::string& folder, const std::string& name)
{
	SocketAddress address;
	int fd;
	if (address.SetTo(folder, name) != B_OK || open_unix_socket(&fd) != B_OK)
		return false;
	status_t status = address.Connect(fd, system_time());
	close(fd);
	return status == B_ENTRY_NOT_FOUND;
}


// Removes the team's socket when its process is gone and nothing listens
// on it: a process that serves it now, or one that is binding it this
// moment, keeps it.
void
RemoveIfStale(const std::string& folder, team_id team)
{
	std::string name = team_socket_name(team);
	if (NobodyListens(folder, name))
		unlink((folder + "/" + name).c_str());
}


// A descriptor that becomes readable once the process has ended.
int
OpenProcess(pid_t pid)
{
	return (int)syscall(SYS_pidfd_open, pid, 0);
}


bool
IsReadable(int fd)
{
	pollfd entry = { fd, POLLIN, 0 };
	return poll(&entry, 1, 0) == 1;
}


int
MillisecondsUntil(bigtime_t when)
{
	bigtime_t left = when - system_time();
	return left <= 0 ? 0 : (int)std::min<bigtime_t>((left + 999) / 1000,
		1 << 30);
}

}	// namespace


RegistrarServer::~RegistrarServer()
{
	Close();
}


status_t
RegistrarServer::Listen(const std::string& folder)
{
	fFolder = folder;
	status_t status = fListener.Listen(kRegistrarSocketName);
	if (status != B_OK)
		return status;
	// Without the folder's news, the folder is looked through again as
	// teams end.
	fFolderWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	if (fFolderWatch >= 0
		&& inotify_add_watch(fFolderWatch, folder.c_str(), IN_CREATE) < 0) {
		close(fFolderWatch);
		fFolderWatch = -1;
	}
	return B_OK;
}


void
RegistrarServer::Close()
{
	for (auto& entry : fClients) {
		if (entry.second->process >= 0)
			close(entry.second->process);
	}
	fClients.clear();
	for (auto& entry : fEnding)
		close(entry.first);
	fEnding.clear();
	fWatchedTeams.clear();
	if (fFolderWatch >= 0)
		close(fFolderWatch);
	fFolderWatch = -1;
	fListener.Close();
}


void
RegistrarServer::RemoveStaleTeamSockets()
{
	DIR* folder = opendir(fFolder.c_str());
	if (folder == nullptr)
		return;
	std::vector<team_id> teams;
	while (dirent* entry = readdir(folder)) {
		team_id team = TeamOfSocketName(entry->d_name);
		if (team > 0)
			teams.push_back(team);
	}
	closedir(folder);
	for (team_id team : teams) {
		// Served by a process that has gone unless someone listens.
		if (team >= kFirstServedTeam)
			RemoveIfStale(fFolder, team);
		else
			WatchTeam(team);
	}
}


void
RegistrarServer::WatchTeam(team_id team)
{
	// A team that another process serves has no process of its own: its
	// socket goes with that process's connection.
	if (team >= kFirstServedTeam || fWatchedTeams.count(team) != 0)
		return;
	int process = OpenProcess(team);
	if (process < 0) {
		if (errno == ESRCH)
			RemoveIfStale(fFolder, team);
		return;
	}
	fEnding[process] = team;
	fWatchedTeams.insert(team);
}


void
RegistrarServer::FolderChanged()
{
	alignas(inotify_event) char buffer[4096];
	while (true) {
		ssize_t got = read(fFolderWatch, buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return;
		for (ssize_t at = 0; at < got;) {
			const inotify_event* event = (const inotify_event*)(buffer + at);
			if (event->len > 0) {
				team_id team = TeamOfSocketName(event->name);
				if (team > 0)
					WatchTeam(team);
			}
			at += (ssize_t)(sizeof(inotify_event) + event->len);
		}
	}
}


void
RegistrarServer::Run(const RegistrarProcess& process)
{
	std::vector<pollfd> entries;
	while (true) {
		int timeout;
		if (!process.IdleWait(&timeout))
			break;
		bigtime_t nextCut = CutUnregistered();
		bool listening = system_time() >= fListenerRestsUntil;
		bigtime_t wakeAt = listening ? nextCut
			: std::min(nextCut, fListenerRestsUntil);
		if (wakeAt != B_INFINITE_TIMEOUT) {
			int until = MillisecondsUntil(wakeAt);
			timeout = timeout < 0 ? until : std::min(timeout, until);
		}

		entries.clear();
		entries.push_back({ process.SignalFD(), POLLIN, 0 });
		// While it rests, the listener stays out of the set: it would be
		// readable all along.
		entries.push_back({ listening ? fListener.FD() : -1, POLLIN, 0 });
		entries.push_back({ fFolderWatch, POLLIN, 0 });
		for (auto& entry : fEnding)
			entries.push_back({ entry.first, POLLIN, 0 });
		size_t firstClient = entries.size();
		for (auto& entry : fClients)
			entries.push_back({ entry.first, POLLIN, 0 });
		int result = poll(entries.data(), entries.size(), timeout);
		if (result < 0 && errno != EINTR)
			break;
		if (result <= 0)
			continue;
		if (entries[0].revents != 0)
			break;
		if (entries[1].revents != 0)
			AcceptAll();
		if (entries[2].revents != 0)
			FolderChanged();
		for (size_t i = 3; i < firstClient; i++) {
			if (entries[i].revents != 0)
				TeamEnded(entries[i].fd);
		}
		for (size_t i = firstClient; i < entries.size(); i++) {
			if (entries[i].revents == 0)
				continue;
			auto found = fClients.find(entries[i].fd);
			if (found != fClients.end() && !Serve(*found->second))
				Drop(entries[i].fd);
		}
	}
}


void
RegistrarServer::AcceptAll()
{
	int fd;
	PeerCredentials peer;
	status_t status;
	while ((status = fListener.Accept(&fd, &peer)) == B_OK)
		fClients[fd] = std::make_unique<Client>(fd, peer.pid);
	if (status != B_WOULD_BLOCK) {
		// Out of descriptors (or memory): the connections that wait are
		// taken once some have gone, at the latest as unregistered ones are
		// cut.
		fListenerRestsUntil = system_time() + kAcceptPause;
	}
}


bool
RegistrarServer::Serve(Client& client)
{
	bool drained;
	status_t status = client.socket.Receive(&drained);
	if (status != B_OK)
		return status == B_WOULD_BLOCK;

	FrameReader& reader = client.socket.Reader();
	FrameHeader header;
	while ((status = reader.Peek(&header)) == B_OK) {
		BMessage request;
		if (reader.Take(&request) != B_OK)
			return false;
		BMessage reply((uint32)B_REPLY);
		int descriptor = fRoster.Handle(client.roster, request, &reply);
		if (client.roster.registered && client.process < 0) {
			// Watched from now on, so that its socket goes once it has
			// ended, however it ends.
			client.process = OpenProcess(client.roster.peer);
		}
		if ((header.flags & kFrameWantsReply) != 0
			&& client.socket.Reply(header.serial, reply,
				deadline_after(kReplyWriteTimeout), descriptor) != B_OK)
			return false;
	}
	return status == B_WOULD_BLOCK;
}


void
RegistrarServer::Drop(int fd)
{
	auto found = fClients.find(fd);
	if (found == fClients.end())
		return;
	Client& client = *found->second;
	std::set<team_id> served = client.roster.served;
	fRoster.ClientGone(client.roster);
	// Those of a serving process that was killed; a process that serves
	// them still keeps them.
	for (team_id team : served)
		RemoveIfStale(fFolder, team);
	if (client.process >= 0 && fWatchedTeams.count(client.roster.peer) != 0) {
		// Its socket's making has had it watched already.
		close(client.process);
	} else if (client.process >= 0) {
		fEnding[client.process] = client.roster.peer;
		fWatchedTeams.insert(client.roster.peer);
		// Most often the connection closed because the process ended.
		if (IsReadable(client.process))
			TeamEnded(client.process);
	}
	fClients.erase(found);
}


bigtime_t
RegistrarServer::CutUnregistered()
{
	bigtime_t now = system_time();
	bigtime_t next = B_INFINITE_TIMEOUT;
	std::vector<int> late;
	for (auto& entry : fClients) {
		Client& client = *entry.second;
		if (client.roster.registered || client.roster.servesTeams
			|| !client.roster.served.empty() || client.process >= 0)
			continue;
		bigtime_t deadline = client.accepted + kRegisterDeadline;
		if (deadline <= now)
			late.push_back(entry.first);
		else
			next = std::min(next, deadline);
	}
	for (int fd : late)
		Drop(fd);
	return next;
}


void
RegistrarServer::TeamEnded(int process)
{
	auto found = fEnding.find(process);
	if (found == fEnding.end())
		return;
	// The team's own process removes its socket when it ends in order; this
	// is for one that was killed or crashed.
	RemoveIfStale(fFolder, found->second);
	close(process);
	fWatchedTeams.erase(found->second);
	fEnding.erase(found);
	// Without the folder's news, a team killed before it registered is
	// known only from the folder.
	if (fFolderWatch < 0)
		RemoveStaleTeamSockets();
}

}	// namespace kits
