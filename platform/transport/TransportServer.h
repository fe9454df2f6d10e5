// The serving half of the transport: the sockets this process listens on
// (its endpoints, one a team) and the connections they accepted, in one
// epoll set served by a small pool of threads.
//
// An application serves one endpoint, its own team's (Transport::Start). A
// process that answers for other teams as well (a bridge to another window
// system) adds an endpoint for each, with what takes its messages; the
// registrar then has to list this process as serving those teams, or
// senders refuse its sockets (PeerCheck).
//
// Every socket is registered with EPOLLONESHOT, so one thread at a time
// serves it and a connection's messages are delivered in order. A thread
// that takes a request delivers the message itself (the application's
// deliverer may run the handler right there), under the priority of the
// thread that sent it (ServerConnection.h): a request from a thread below
// B_LOW_PRIORITY is served in the background, in every endpoint alike.
// Then the thread waits on the connection itself for a while
// (kWaitForNextRequest) before it hands it back to epoll: a sender that
// waits for every reply sends its next request a moment later, which then
// costs neither a rearm nor a wake-up through epoll, and a sender in the
// background is waited for in the background. Since a handler may block
// and a thread may wait on a connection, the pool keeps one thread waiting
// in epoll: when the last idle one takes work it starts another, up to
// kMaxThreads; a thread waits on a connection only while another one
// waits in epoll, and not for the rest of a frame (a slow sender's).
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
#include "UnixListener.h"

namespace kits {

class ThreadPriority;

class TransportServer {
public:
	// The server of this process's own team (Transport::Start). Serving
	// threads may still run while the process exits: never destroyed.
	static TransportServer& Default();

	TransportServer() = default;
	~TransportServer();

	TransportServer(const TransportServer&) = delete;
	TransportServer& operator=(const TransportServer&) = delete;

	// Listens on the team's socket, <runtime folder>/team-<team>, and
	// serves it: the hello tells every peer the signature, and the messages
	// that come go to deliver. The first endpoint starts the serving
	// threads. B_OK when the team is served already.
	status_t AddEndpoint(team_id team, const std::string& signature,
		MessageDeliverer deliver);
	// Stops serving the team: its socket goes at once, its connections are
	// cut, and the serving threads let go of the rest on their own.
	void RemoveEndpoint(team_id team);
	// Wakes and joins every serving thread, closes every connection and
	// removes every socket. A serving thread that calls it is left to end
	// on its own.
	void Stop();

private:
	struct Endpoint;
	struct Watched;

	status_t StartPool();
	// madeInBackground: the thread that made this one served in the
	// background (this one inherited SCHED_IDLE).
	void Serve(bool madeInBackground);
	void ServeListener(Watched* watched);
	void AcceptAll(const std::shared_ptr<Endpoint>& endpoint);
	void ServeConnection(Watched* watched);
	void Rearm(int fd, Watched* watched);
	void Drop(Watched* watched);
	void AddThreadIfNeeded();
	// Starts one more serving thread, with fLock held; false when no thread
	// can be made.
	bool AddThread();
	void CloseAll();

	static const int kInitialThreads = 2;
	static const int kMaxThreads = 16;
	static constexpr bigtime_t kWaitForNextRequest = 20000;

	std::mutex fLock;		// guards everything below but fIdle
	bool fStopping = false;
	int fEpoll = -1;
	int fWake = -1;
	std::unordered_map<team_id, Watched*> fEndpoints;
	// Every listener and connection in the epoll set, by its epoll data.
	std::unordered_map<Watched*, std::unique_ptr<Watched>> fWatched;
	std::vector<std::thread> fThreads;
	// The serving threads' priority records.
	std::vector<ThreadPriority*> fPriorities;
	std::atomic<int> fIdle{0};

	// epoll data of the wake-up.
	char fWakeTag = 0;
};

}	// namespace kits

#endif // _KITS_TRANSPORT_SERVER_H
