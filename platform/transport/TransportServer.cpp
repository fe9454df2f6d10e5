#include "TransportServer.h"

#include <cerrno>
#include <system_error>

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "FrameWriter.h"
#include "SocketAddress.h"
#include "ThreadPriority.h"

namespace kits {

// A socket this process serves: a team's listener, with its hello and what
// takes the messages of its connections.
struct TransportServer::Endpoint {
	UnixListener listener;
	std::string hello;
	MessageDeliverer deliver;
	// Set by RemoveEndpoint; the thread that next holds the listener lets
	// go of it.
	std::atomic<bool> removed{false};
};


// What one entry of the epoll set names: an endpoint's listener, or a
// connection it accepted.
struct TransportServer::Watched {
	std::shared_ptr<Endpoint> endpoint;
	std::shared_ptr<ServerConnection> connection;	// NULL: the listener
	// Held while the entry is rearmed: a thread that takes the next event
	// at once and drops the entry waits for the rearm to be over before
	// the socket may close.
	std::mutex armLock;

	int FD() const
	{
		return connection != nullptr
			? connection->FD() : endpoint->listener.FD();
	}
};


TransportServer&
TransportServer::Default()
{
	static TransportServer& server = *new TransportServer;
	return server;
}


TransportServer::~TransportServer()
{
	Stop();
}


status_t
TransportServer::AddEndpoint(team_id team, const std::string& signature,
	MessageDeliverer deliver)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fEndpoints.count(team) != 0)
		return B_OK;

	auto endpoint = std::make_shared<Endpoint>();
	endpoint->deliver = std::move(deliver);
	BMessage hello(kHelloCode);
	hello.AddString(kHelloSignatureField, signature.c_str());
	status_t status = FrameWriter::Compose(kFrameHello, 0, 0, 0, hello,
		&endpoint->hello);
	if (status != B_OK)
		return status;

	bool madePool = fEpoll < 0;
	if (madePool) {
		status = StartPool();
		if (status != B_OK)
			return status;
	}
	status = endpoint->listener.Listen(team_socket_name(team));
	auto watched = std::make_unique<Watched>();
	watched->endpoint = endpoint;
	epoll_event event = {};
	event.events = EPOLLIN | EPOLLONESHOT;
	event.data.ptr = watched.get();
	if (status == B_OK
		&& epoll_ctl(fEpoll, EPOLL_CTL_ADD, endpoint->listener.FD(), &event)
			!= 0) {
		status = errno_to_status(errno);
		endpoint->listener.Unlink();
	}
	if (status != B_OK) {
		if (madePool)
			CloseAll();
		return status;
	}

	fEndpoints.emplace(team, watched.get());
	fWatched.emplace(watched.get(), std::move(watched));
	for (size_t i = fThreads.size(); i < (size_t)kInitialThreads; i++) {
		if (!AddThread()) {
			// Not one thread to serve with: nothing of this team can be
			// answered.
			if (fThreads.empty())
				return B_NO_MORE_THREADS;
			break;
		}
	}
	return B_OK;
}


bool
TransportServer::AddThread()
{
	try {
		fThreads.emplace_back(&TransportServer::Serve, this,
			ThreadPriority::Current().ServesInBackground());
	} catch (const std::system_error&) {
		// Out of memory for a stack, or of threads: the pool stays as it is.
		return false;
	}
	return true;
}


status_t
TransportServer::StartPool()
{
	fEpoll = epoll_create1(EPOLL_CLOEXEC);
	fWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	// The wake-up stays readable once written, so it reaches every thread.
	epoll_event wakeEvent = {};
	wakeEvent.events = EPOLLIN;
	wakeEvent.data.ptr = &fWakeTag;
	if (fEpoll < 0 || fWake < 0
		|| epoll_ctl(fEpoll, EPOLL_CTL_ADD, fWake, &wakeEvent) != 0) {
		status_t status = errno_to_status(errno);
		CloseAll();
		return status;
	}
	return B_OK;
}


void
TransportServer::RemoveEndpoint(team_id team)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fEndpoints.find(team);
	if (found == fEndpoints.end())
		return;
	std::shared_ptr<Endpoint> endpoint = found->second->endpoint;
	fEndpoints.erase(found);

	endpoint->removed.store(true);
	endpoint->listener.Unlink();
	// Readable for good from now on: whichever thread holds the listener
	// next finds it removed and lets go of it.
	endpoint->listener.Shutdown();
	for (auto& entry : fWatched) {
		if (entry.second->connection != nullptr
			&& entry.second->endpoint == endpoint)
			entry.second->connection->Cut();
	}
}


void
TransportServer::Stop()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fEpoll < 0 || fStopping)
			return;
		fStopping = true;
	}
	uint64 one = 1;
	ssize_t ignored = write(fWake, &one, sizeof(one));
	(void)ignored;

	// No thread is added once fStopping is set, so this ends. A thread that
	// waits on a connection for its next request sees the end of it at once.
	std::vector<std::thread> threads;
	{
		std::lock_guard<std::mutex> lock(fLock);
		threads.swap(fThreads);
		for (auto& entry : fWatched) {
			if (entry.second->connection != nullptr)
				entry.second->connection->Cut();
		}
		// Joined below: none of them may go on in the background.
		for (ThreadPriority* priority : fPriorities)
			ThreadPriority::LiftHolderFor(priority);
		fPriorities.clear();
	}
	for (std::thread& thread : threads) {
		if (thread.get_id() == std::this_thread::get_id())
			thread.detach();
		else
			thread.join();
	}

	std::lock_guard<std::mutex> lock(fLock);
	fIdle.store(0);
	for (auto& entry : fWatched) {
		Watched& watched = *entry.second;
		if (watched.connection != nullptr) {
			watched.connection->Cut();
		} else {
			// A removed endpoint's socket has gone already (and its name
			// may be a new endpoint's).
			if (!watched.endpoint->removed.load())
				watched.endpoint->listener.Unlink();
			watched.endpoint->listener.Close();
		}
	}
	fWatched.clear();
	fEndpoints.clear();
	CloseAll();
	fStopping = false;
}


void
TransportServer::CloseAll()
{
	for (int* fd : { &fEpoll, &fWake }) {
		if (*fd >= 0)
			close(*fd);
		*fd = -1;
	}
}


void
TransportServer::AddThreadIfNeeded()
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fStopping || fThreads.size() >= (size_t)kMaxThreads
		|| fIdle.load() > 0)
		return;
	AddThread();
}


void
TransportServer::Serve(bool madeInBackground)
{
	// Every serving thread waits for work under its own priority.
	if (madeInBackground)
		ThreadPriority::ShedInheritedBackground();
	{
		std::lock_guard<std::mutex> lock(fLock);
		fPriorities.push_back(&ThreadPriority::Current());
	}
	fIdle.fetch_add(1);
	while (true) {
		epoll_event event;
		int count = epoll_wait(fEpoll, &event, 1, -1);
		if (count <= 0) {
			if (count == 0 || errno == EINTR)
				continue;
			break;
		}
		if (event.data.ptr == &fWakeTag)
			break;
		int idleLeft = fIdle.fetch_sub(1) - 1;
		if (idleLeft == 0)
			AddThreadIfNeeded();

		// Only this thread holds the entry until it is rearmed, and only
		// its holder drops it, so the pointer stays good.
		Watched* watched = (Watched*)event.data.ptr;
		if (watched->connection == nullptr)
			ServeListener(watched);
		else
			ServeConnection(watched);
	}
}


void
TransportServer::ServeListener(Watched* watched)
{
	Endpoint& endpoint = *watched->endpoint;
	if (!endpoint.removed.load())
		AcceptAll(watched->endpoint);
	// A thread counts as idle again before it rearms what it served: one
	// that wakes for the next event meanwhile need not start another for
	// it.
	fIdle.fetch_add(1);
	if (endpoint.removed.load()) {
		Drop(watched);
		return;
	}
	std::lock_guard<std::mutex> armed(watched->armLock);
	Rearm(endpoint.listener.FD(), watched);
}


void
TransportServer::AcceptAll(const std::shared_ptr<Endpoint>& endpoint)
{
	while (true) {
		int fd;
		PeerCredentials peer;
		if (endpoint->listener.Accept(&fd, &peer) != B_OK)
			return;
		auto connection = std::make_shared<ServerConnection>(fd, peer.pid,
			kWaitForNextRequest);
		if (connection->SayHello(endpoint->hello) != B_OK)
			continue;

		auto watched = std::make_unique<Watched>();
		watched->endpoint = endpoint;
		watched->connection = std::move(connection);
		epoll_event event = {};
		event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
		event.data.ptr = watched.get();
		std::lock_guard<std::mutex> lock(fLock);
		if (fStopping || endpoint->removed.load())
			return;
		Watched* entry = watched.get();
		fWatched.emplace(entry, std::move(watched));
		if (epoll_ctl(fEpoll, EPOLL_CTL_ADD, fd, &event) != 0)
			fWatched.erase(entry);
	}
}


void
TransportServer::ServeConnection(Watched* watched)
{
	ServerConnection& connection = *watched->connection;
	const MessageDeliverer& deliver = watched->endpoint->deliver;
	ServerConnection::Served served = connection.Serve(deliver);
	// The sender of a request that waits for its reply sends its next one
	// a moment after the reply: the thread waits for it on the connection
	// itself (at the priority of the last one), as long as another thread
	// waits for the rest.
	while (served == ServerConnection::Served::kAll
		&& !connection.HasPartOfAFrame() && fIdle.load() > 0)
		served = connection.Serve(deliver, true);
	// Its own priority again before it touches what the pool shares.
	ThreadPriority::Current().ServeInBackground(false);
	fIdle.fetch_add(1);
	if (served == ServerConnection::Served::kEnd) {
		Drop(watched);
		return;
	}
	std::lock_guard<std::mutex> armed(watched->armLock);
	Rearm(connection.FD(), watched);
}


void
TransportServer::Rearm(int fd, Watched* watched)
{
	epoll_event event = {};
	event.events = EPOLLIN | EPOLLONESHOT;
	if (watched->connection != nullptr)
		event.events |= EPOLLRDHUP;
	event.data.ptr = watched;
	epoll_ctl(fEpoll, EPOLL_CTL_MOD, fd, &event);
}


void
TransportServer::Drop(Watched* watched)
{
	std::unique_ptr<Watched> last;
	{
		// The thread that rearmed the entry may still be on its way out of
		// epoll_ctl.
		std::lock_guard<std::mutex> armed(watched->armLock);
		std::lock_guard<std::mutex> lock(fLock);
		epoll_ctl(fEpoll, EPOLL_CTL_DEL, watched->FD(), nullptr);
		if (watched->connection != nullptr)
			watched->connection->Cut();
		else
			watched->endpoint->listener.Close();
		auto found = fWatched.find(watched);
		if (found != fWatched.end()) {
			last = std::move(found->second);
			fWatched.erase(found);
		}
	}
	// A connection's socket closes here, outside the lock, unless a reply
	// route still holds it.
}

}	// namespace kits
