#include "TransportServer.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FrameWriter.h"
#include "MessageDelivery.h"
#include "PeerCredentials.h"
#include "PlatformPaths.h"
#include "RemoteReplyRoute.h"
#include "ReplyRoute.h"

namespace kits {

namespace {

const int kListenBacklog = 128;

}	// namespace


TransportServer&
TransportServer::Default()
{
	// Serving threads may still run while the process exits: never destroyed.
	static TransportServer& server = *new TransportServer;
	return server;
}


bool
TransportServer::IsServing()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fServing;
}


status_t
TransportServer::Start(const std::string& signature)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fServing)
		return B_OK;

	std::string folder;
	status_t status = runtime_directory(&folder);
	if (status != B_OK)
		return status;
	status = fAddress.SetTo(folder, team_socket_name(getpid()));
	if (status != B_OK)
		return status;

	BMessage hello(kHelloCode);
	hello.AddString(kHelloSignatureField, signature.c_str());
	status = FrameWriter::Compose(kFrameHello, 0, 0, 0, hello, &fHello);
	if (status != B_OK)
		return status;

	fListener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	fEpoll = epoll_create1(EPOLL_CLOEXEC);
	fWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	if (fListener < 0 || fEpoll < 0 || fWake < 0) {
		status = errno_to_status(errno);
		CloseAll();
		return status;
	}
	// A socket file left by an earlier process of the same id is stale.
	fAddress.Unlink();
	if (bind(fListener, fAddress.Address(), fAddress.Length()) != 0
		|| listen(fListener, kListenBacklog) != 0) {
		status = errno_to_status(errno);
		CloseAll();
		return status;
	}

	epoll_event listenerEvent = {};
	listenerEvent.events = EPOLLIN | EPOLLONESHOT;
	listenerEvent.data.ptr = &fListenerTag;
	// The wake-up stays readable once written, so it reaches every thread.
	epoll_event wakeEvent = {};
	wakeEvent.events = EPOLLIN;
	wakeEvent.data.ptr = &fWakeTag;
	if (epoll_ctl(fEpoll, EPOLL_CTL_ADD, fListener, &listenerEvent) != 0
		|| epoll_ctl(fEpoll, EPOLL_CTL_ADD, fWake, &wakeEvent) != 0) {
		status = errno_to_status(errno);
		fAddress.Unlink();
		CloseAll();
		return status;
	}

	fServing = true;
	fStopping = false;
	for (int i = 0; i < kInitialThreads; i++)
		fThreads.emplace_back(&TransportServer::Serve, this);
	return B_OK;
}


void
TransportServer::Stop()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (!fServing || fStopping)
			return;
		fStopping = true;
	}
	uint64 one = 1;
	ssize_t ignored = write(fWake, &one, sizeof(one));
	(void)ignored;

	// No thread is added once fStopping is set, so this ends.
	std::vector<std::thread> threads;
	{
		std::lock_guard<std::mutex> lock(fLock);
		threads.swap(fThreads);
	}
	for (std::thread& thread : threads) {
		if (thread.get_id() == std::this_thread::get_id())
			thread.detach();
		else
			thread.join();
	}

	std::lock_guard<std::mutex> lock(fLock);
	fIdle.store(0);
	fAddress.Unlink();
	for (auto& entry : fConnections)
		entry.second->Cut();
	fConnections.clear();
	CloseAll();
	fServing = false;
	fStopping = false;
}


void
TransportServer::CloseAll()
{
	for (int* fd : { &fListener, &fEpoll, &fWake }) {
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
	fThreads.emplace_back(&TransportServer::Serve, this);
}


void
TransportServer::Serve()
{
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

		// A thread counts as idle again before it rearms what it served:
		// one that wakes for the next event meanwhile need not start
		// another for it.
		if (event.data.ptr == &fListenerTag) {
			AcceptAll();
			fIdle.fetch_add(1);
			Rearm(fListener, &fListenerTag);
			continue;
		}
		// Only this thread holds the connection until it is rearmed, and
		// only its holder drops it, so the pointer stays good.
		ServerConnection* connection = (ServerConnection*)event.data.ptr;
		bool keep = ServeConnection(connection);
		fIdle.fetch_add(1);
		if (keep) {
			std::lock_guard<std::mutex> armed(connection->ArmLock());
			Rearm(connection->FD(), connection);
		} else {
			Drop(connection);
		}
	}
}


void
TransportServer::AcceptAll()
{
	while (true) {
		int fd = accept4(fListener, nullptr, nullptr,
			SOCK_NONBLOCK | SOCK_CLOEXEC);
		if (fd < 0) {
			if (errno == EINTR || errno == ECONNABORTED)
				continue;
			if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS
				|| errno == ENOMEM) {
				// Out of descriptors: give the others a moment rather
				// than spin on a listener that stays readable.
				usleep(10000);
			}
			return;
		}
		// Nothing of a peer of another user is read: it is closed at once.
		PeerCredentials peer;
		if (peer.ReadFrom(fd) != B_OK || !peer.IsSameUser()
			|| peer.pid <= 0) {
			close(fd);
			continue;
		}
		size_t written;
		if (FrameWriter::WriteAll(fd, fHello.data(), fHello.size(), 0,
				&written) != B_OK) {
			close(fd);
			continue;
		}

		auto connection = std::make_shared<ServerConnection>(fd, peer.pid);
		epoll_event event = {};
		event.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
		event.data.ptr = connection.get();
		std::lock_guard<std::mutex> lock(fLock);
		if (fStopping)
			return;
		fConnections.emplace(connection.get(), connection);
		if (epoll_ctl(fEpoll, EPOLL_CTL_ADD, fd, &event) != 0)
			fConnections.erase(connection.get());
	}
}


bool
TransportServer::ServeConnection(ServerConnection* connection)
{
	FrameReader& reader = connection->Reader();
	while (true) {
		size_t got = 0;
		size_t room = 0;
		status_t status = connection->Receive(&got, &room);
		if (status == B_WOULD_BLOCK)
			return true;
		if (status != B_OK)
			return false;

		FrameHeader header;
		while ((status = reader.Peek(&header)) == B_OK) {
			if (header.kind == kFrameChannel) {
				BMessage channel;
				if (reader.Take(&channel) != B_OK || channel.what != kChannelCode
					|| connection->InstallChannel() != B_OK)
					return false;
				continue;
			}
			// A descriptor comes with its channel frame or not at all.
			if (connection->HasUnclaimedDescriptor())
				return false;
			BMessage* message = new BMessage;
			if (reader.Take(message) != B_OK) {
				delete message;
				return false;
			}
			Deliver(connection, header, message);
		}
		if (status != B_WOULD_BLOCK)
			return false;
		// A short read took all there was; the rearm reports anything
		// that came since.
		if (got < room)
			return true;
	}
}


void
TransportServer::Deliver(ServerConnection* connection,
	const FrameHeader& header, BMessage* message)
{
	std::shared_ptr<ReplyRoute> route;
	if ((header.flags & kFrameWantsReply) != 0) {
		route = std::make_shared<RemoteReplyRoute>(
			connection->shared_from_this(), header.serial);
	}
	MessageAccess::SetDelivered(*message, std::move(route),
		connection->PeerTeam(), true);
	deliver_incoming_message(message, header.token);
}


void
TransportServer::Rearm(int fd, void* data)
{
	epoll_event event = {};
	event.events = EPOLLIN | EPOLLONESHOT;
	if (data != &fListenerTag)
		event.events |= EPOLLRDHUP;
	event.data.ptr = data;
	epoll_ctl(fEpoll, EPOLL_CTL_MOD, fd, &event);
}


void
TransportServer::Drop(ServerConnection* connection)
{
	std::shared_ptr<ServerConnection> last;
	{
		// The thread that rearmed the connection may still be on its way
		// out of epoll_ctl.
		std::lock_guard<std::mutex> armed(connection->ArmLock());
		std::lock_guard<std::mutex> lock(fLock);
		epoll_ctl(fEpoll, EPOLL_CTL_DEL, connection->FD(), nullptr);
		connection->Cut();
		auto found = fConnections.find(connection);
		if (found != fConnections.end()) {
			last = std::move(found->second);
			fConnections.erase(found);
		}
	}
	// The socket closes here, outside the lock, unless a reply route
	// still holds the connection.
}

}	// namespace kits
