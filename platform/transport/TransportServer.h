// The serving half of the transport: this team's listening socket and the
// connections it accepted, in one epoll set served by a small pool of
// threads.
//
// Every connection is registered with EPOLLONESHOT, so one thread at a time
// reads it and its messages are delivered in order. A thread that takes a
// frame delivers the message itself (kits::deliver_incoming_message may run
// the handler right there). Since a handler may block, the pool keeps one
// thread waiting in epoll: when the last idle one takes work it starts
// another, up to kMaxThreads.
#ifndef _KITS_TRANSPORT_SERVER_H
#define _KITS_TRANSPORT_SERVER_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ServerConnection.h"
#include "SocketAddress.h"

namespace kits {

class TransportServer {
public:
	static TransportServer& Default();

	// Listens on <runtime folder>/team-<pid> and starts serving; the hello
	// frame tells signature to every peer. B_OK when it already serves.
	status_t Start(const std::string& signature);
	// Wakes and joins every serving thread, closes every connection and
	// removes the socket. A serving thread that calls it is left to end on
	// its own.
	void Stop();

	bool IsServing();

private:
	TransportServer() = default;

	void Serve();
	// Takes what the listening socket has; refuses peers of another user.
	void AcceptAll();
	// Reads and delivers what the connection has. False when it is to be
	// dropped (closed, cut, or malformed).
	bool ServeConnection(ServerConnection* connection);
	void Deliver(ServerConnection* connection, const FrameHeader& header,
		BMessage* message);
	void Rearm(int fd, void* data);
	void Drop(ServerConnection* connection);
	void AddThreadIfNeeded();
	void CloseAll();

	static const int kInitialThreads = 2;
	static const int kMaxThreads = 16;

	std::mutex fLock;		// guards everything below but fIdle
	bool fServing = false;
	bool fStopping = false;
	int fEpoll = -1;
	int fListener = -1;
	int fWake = -1;
	SocketAddress fAddress;
	std::string fHello;
	std::unordered_map<ServerConnection*, std::shared_ptr<ServerConnection>>
		fConnections;
	std::vector<std::thread> fThreads;
	std::atomic<int> fIdle{0};

	// epoll data of the two descriptors that are no connection.
	char fListenerTag = 0;
	char fWakeTag = 0;
};

}	// namespace kits

#endif // _KITS_TRANSPORT_SERVER_H
