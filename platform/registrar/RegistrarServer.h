// The registrar's serving loop: its socket (a UnixListener, as every
// team's) and the connection of every application (a FramedSocket), all
// served on one thread. Each request is handed to the roster, and its reply
// written within kReplyWriteTimeout; a connection that closes is the end of
// the application registered on it.
#ifndef _KITS_REGISTRAR_SERVER_H
#define _KITS_REGISTRAR_SERVER_H

#include <map>
#include <memory>

#include "FramedSocket.h"
#include "RosterService.h"
#include "UnixListener.h"

namespace kits {

class RegistrarProcess;

class RegistrarServer {
public:
	explicit RegistrarServer(RosterService& roster) : fRoster(roster) {}

	// Listens on <runtime>/registrar. Whatever stands at that name was left
	// by a registrar that died: the caller holds the lock.
	status_t Listen();
	// Removes the socket, so nobody new reaches this registrar.
	void StopListening() { fListener.Unlink(); }
	// Closes every connection and the listener.
	void Close();

	// Serves until the process is to end: a signal came (its SignalFD), or
	// it has been idle long enough (its IdleWait).
	void Run(const RegistrarProcess& process);

	// A client that does not take its reply this long is cut off. A client
	// asks one thing at a time and its socket holds many replies, so a
	// socket that stays full belongs to a client that asks without reading;
	// the limit is short because everyone is served on one thread.
	static const bigtime_t kReplyWriteTimeout = 100000;

private:
	struct Client {
		Client(int fd, pid_t peer)
			: socket(fd, frame_kind_bit(kFrameRequest)), roster(peer) {}

		FramedSocket socket;
		RosterClient roster;
	};

	void AcceptAll();
	// Reads what the client sent and answers its requests. False when it is
	// to be dropped.
	bool Serve(Client& client);
	void Drop(int fd);

	RosterService& fRoster;
	UnixListener fListener;
	std::map<int, std::unique_ptr<Client>> fClients;
};

}	// namespace kits

#endif // _KITS_REGISTRAR_SERVER_H
