// The registrar's serving loop: its socket (a UnixListener, as every
// team's) and the connection of every application (a FramedSocket), all
// served on one thread. Each request is handed to the roster, and its reply
// written within kReplyWriteTimeout; a connection that closes is the end of
// the application registered on it.
//
// It holds its own against its descriptor limit: a connection that has not
// registered kRegisterDeadline after it came is cut (an application
// registers at once, a process that serves teams says so at once with
// kServeTeams; a tool asks and goes), and when no descriptor is left
// to accept with, the listener rests for kAcceptPause instead of waking the
// loop again and again.
//
// It also clears away what dead teams leave: it watches the process of
// every team whose socket is in the runtime folder (a pidfd), whether the
// socket was there as it started or made later (the folder's news, by
// inotify) and whether the team registers or not, and once that process
// has ended, removes the team's socket. A socket that someone listens on
// always stays.
#ifndef _KITS_REGISTRAR_SERVER_H
#define _KITS_REGISTRAR_SERVER_H

#include <map>
#include <memory>
#include <set>
#include <string>

#include "FramedSocket.h"
#include "RosterService.h"
#include "UnixListener.h"

namespace kits {

class RegistrarProcess;

class RegistrarServer {
public:
	explicit RegistrarServer(RosterService& roster) : fRoster(roster) {}
	~RegistrarServer();

	// Listens on <folder>/registrar, folder being the runtime folder.
	// Whatever stands at that name was left by a registrar that died: the
	// caller holds the lock.
	status_t Listen(const std::string& folder);
	// Removes the socket, so nobody new reaches this registrar.
	void StopListening() { fListener.Unlink(); }
	// Closes every connection and the listener.
	void Close();

	// Removes the "team-<pid>" sockets of the runtime folder whose processes
	// do not exist, and watches the processes of the others.
	void RemoveStaleTeamSockets();

	// Serves until the process is to end: a signal came (its SignalFD), or
	// it has been idle long enough (its IdleWait).
	void Run(const RegistrarProcess& process);

	// A client that does not take its reply this long is cut off. A client
	// asks one thing at a time and its socket holds many replies, so a
	// socket that stays full belongs to a client that asks without reading;
	// the limit is short because everyone is served on one thread.
	static const bigtime_t kReplyWriteTimeout = 100000;
	// How long a connection may stay without registering.
	static const bigtime_t kRegisterDeadline = 2000000;
	// How long the listener rests when no descriptor is left.
	static const bigtime_t kAcceptPause = 250000;

private:
	struct Client {
		Client(int fd, pid_t peer)
			: socket(fd, frame_kind_bit(kFrameRequest)), roster(peer),
				accepted(system_time()) {}

		FramedSocket socket;
		RosterClient roster;
		bigtime_t accepted;
		// The registered team's process, once it registered.
		int process = -1;
	};

	void AcceptAll();
	// Reads what the client sent and answers its requests. False when it is
	// to be dropped.
	bool Serve(Client& client);
	void Drop(int fd);
	// Cuts the connections that outstayed kRegisterDeadline without
	// registering; the time of the next such deadline, or
	// B_INFINITE_TIMEOUT.
	bigtime_t CutUnregistered();
	// Watches the team's process until it ends; removes its socket at once
	// when it has ended already.
	void WatchTeam(team_id team);
	// Watches the teams whose sockets were made in the folder meanwhile.
	void FolderChanged();
	// Removes the socket of the team whose process the pidfd watched.
	void TeamEnded(int process);

	RosterService& fRoster;
	UnixListener fListener;
	std::string fFolder;
	std::map<int, std::unique_ptr<Client>> fClients;
	// The processes of teams watched until they have ended: pidfd -> team;
	// and the teams among them.
	std::map<int, team_id> fEnding;
	std::set<team_id> fWatchedTeams;
	// Readable when a socket was made in the runtime folder; -1 without.
	int fFolderWatch = -1;
	bigtime_t fListenerRestsUntil = 0;
};

}	// namespace kits

#endif // _KITS_REGISTRAR_SERVER_H
