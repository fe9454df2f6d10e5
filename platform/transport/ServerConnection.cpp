#include "ServerConnection.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include "FrameWriter.h"
#include "PeerCheck.h"
#include "RemoteReplyRoute.h"
#include "ReplyFlusher.h"
#include "ReplyRoute.h"
#include "ThreadPriority.h"

namespace kits {

ServerConnection::ServerConnection(int fd, team_id peer, bigtime_t waitLimit)
	:
	fSocket(fd, frame_kind_bit(kFrameRequest) | frame_kind_bit(kFrameChannel)),
	fPeer(peer)
{
	// A read that waits does so in the read itself, for at most the limit;
	// every other call on the socket says that it does not wait.
	int flags = fcntl(fd, F_GETFL);
	if (flags >= 0 && (flags & O_NONBLOCK) != 0)
		fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
	timeval limit = { (time_t)(waitLimit / 1000000),
		(suseconds_t)(waitLimit % 1000000) };
	setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
}


ServerConnection::~ServerConnection()
{
	for (int fd : { fPendingFD, fReplyFD }) {
		if (fd >= 0)
			close(fd);
	}
}


status_t
ServerConnection::SayHello(const std::string& hello)
{
	return fSocket.Write(hello, 0);
}


ServerConnection::Served
ServerConnection::Serve(const MessageDeliverer& deliver, bool wait)
{
	FrameReader& reader = fSocket.Reader();
	while (true) {
		bool drained = false;
		status_t status = Receive(&drained, wait);
		if (status == B_WOULD_BLOCK)
			return wait ? Served::kNothing : Served::kAll;
		wait = false;
		if (status != B_OK)
			return Served::kEnd;

		FrameHeader header;
		while ((status = reader.Peek(&header)) == B_OK) {
			if (header.kind == kFrameChannel) {
				BMessage channel;
				if (reader.Take(&channel) != B_OK || channel.what != kChannelCode
					|| InstallChannel() != B_OK)
					return Served::kEnd;
				continue;
			}
			// A descriptor comes with its channel frame or not at all.
			if (fPendingFD >= 0)
				return Served::kEnd;
			BMessage* message = new BMessage;
			if (reader.Take(message) != B_OK) {
				delete message;
				return Served::kEnd;
			}
			Deliver(header, message, deliver);
		}
		if (status != B_WOULD_BLOCK)
			return Served::kEnd;
		// A short read took all there was; whoever waits for the
		// connection again hears of anything that came since.
		if (drained)
			return Served::kAll;
	}
}


void
ServerConnection::Deliver(const FrameHeader& header, BMessage* message,
	const MessageDeliverer& deliver)
{
	std::shared_ptr<ReplyRoute> route;
	if ((header.flags & kFrameWantsReply) != 0)
		route = std::make_shared<RemoteReplyRoute>(shared_from_this(),
			header.serial);
	MessageAccess::SetDelivered(*message, std::move(route), fPeer, true);
	ThreadPriority::Current().ServeInBackground(
		(header.flags & kFrameBackground) != 0);
	deliver(message, header.token);
}


status_t
ServerConnection::Receive(bool* drained, bool wait)
{
	FramedSocket::Descriptors passed;
	status_t status = fSocket.Receive(drained, &passed, wait);
	// Descriptors that came along are closed unless they are the one
	// expected.
	for (size_t i = 0; i < passed.count; i++) {
		if (status == B_OK && fPendingFD < 0 && fReplyFD < 0
			&& passed.count == 1) {
			fPendingFD = passed.fds[i];
		} else {
			close(passed.fds[i]);
			status = B_BAD_DATA;
		}
	}
	return status;
}


status_t
ServerConnection::InstallChannel()
{
	int fd = fPendingFD;
	fPendingFD = -1;
	if (fd < 0)
		return B_BAD_DATA;
	struct stat st;
	int domain = 0;
	int type = 0;
	socklen_t length = sizeof(int);
	bool fine = fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)
		&& getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) == 0
		&& domain == AF_UNIX
		&& (length = sizeof(int),
			getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0)
		&& type == SOCK_STREAM
		&& PeerCheck::CheckHeldBy(fd, fPeer) == B_OK;
	if (!fine) {
		close(fd);
		return B_BAD_DATA;
	}
	std::lock_guard<InheritingMutex> lock(fWriteLock);
	if (!fKeptBack.empty()) {
		// Replies wait on the connection: a channel now would pass them.
		close(fd);
		return B_BAD_DATA;
	}
	fReplyFD = fd;
	return B_OK;
}


status_t
ServerConnection::WriteFrame(const std::string& frame)
{
	if (fCut.load(std::memory_order_acquire))
		return B_BAD_PORT_ID;
	status_t status = B_OK;
	bool handOver = false;
	{
		std::lock_guard<InheritingMutex> lock(fWriteLock);
		if (!fKeptBack.empty()) {
			// Behind what waits already, so replies keep their order.
			if (fKeptBack.size() - fKeptWritten + frame.size() > kMaxKeptBack)
				status = B_WOULD_BLOCK;
			else
				fKeptBack.append(frame);
		} else {
			size_t written = 0;
			status = FrameWriter::WriteAll(OutputFDLocked(), frame.data(),
				frame.size(), system_time(), &written);
			if (status == B_TIMED_OUT) {
				fKeptBack.assign(frame, written, std::string::npos);
				fKeptWritten = 0;
				fLastProgress = system_time();
				handOver = true;
				status = B_OK;
			}
		}
	}
	// Cut and the flusher take the write lock themselves.
	if (status != B_OK)
		Cut();
	else if (handOver)
		ReplyFlusher::Default().Hold(shared_from_this());
	return status;
}


status_t
ServerConnection::Flush()
{
	if (fCut.load(std::memory_order_acquire))
		return B_BAD_PORT_ID;
	std::lock_guard<InheritingMutex> lock(fWriteLock);
	if (fKeptBack.empty())
		return B_OK;
	size_t written = 0;
	status_t status = FrameWriter::WriteAll(OutputFDLocked(),
		fKeptBack.data() + fKeptWritten, fKeptBack.size() - fKeptWritten,
		system_time(), &written);
	if (written > 0) {
		fKeptWritten += written;
		fLastProgress = system_time();
	}
	if (status == B_OK) {
		fKeptBack.clear();
		fKeptBack.shrink_to_fit();
		fKeptWritten = 0;
		return B_OK;
	}
	return status == B_TIMED_OUT ? B_WOULD_BLOCK : status;
}


int
ServerConnection::OutputFD()
{
	std::lock_guard<InheritingMutex> lock(fWriteLock);
	return OutputFDLocked();
}


bigtime_t
ServerConnection::LastProgress()
{
	std::lock_guard<InheritingMutex> lock(fWriteLock);
	return fLastProgress;
}


void
ServerConnection::Cut()
{
	if (!fCut.exchange(true)) {
		shutdown(FD(), SHUT_RDWR);
		// The sender waits for its replies on the channel: it must see the
		// end there too. (Its descriptor stays until the last owner goes.)
		std::lock_guard<InheritingMutex> lock(fWriteLock);
		if (fReplyFD >= 0)
			shutdown(fReplyFD, SHUT_RDWR);
	}
}

}	// namespace kits
