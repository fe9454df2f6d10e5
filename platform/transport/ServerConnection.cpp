#include "ServerConnection.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FrameWriter.h"
#include "PeerCredentials.h"
#include "ReplyFlusher.h"
#include "SocketWait.h"

namespace kits {

ServerConnection::ServerConnection(int fd, team_id peer)
	:
	fFD(fd),
	fPeer(peer),
	fReader(frame_kind_bit(kFrameRequest) | frame_kind_bit(kFrameChannel))
{
}


ServerConnection::~ServerConnection()
{
	close(fFD);
	for (int fd : { fPendingFD, fReplyFD }) {
		if (fd >= 0)
			close(fd);
	}
}


status_t
ServerConnection::Receive(size_t* received, size_t* room)
{
	char* space = fReader.Space(room);
	iovec vector = { space, *room };
	alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
	msghdr message = {};
	message.msg_iov = &vector;
	message.msg_iovlen = 1;
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	ssize_t got;
	do {
		got = recvmsg(fFD, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
	} while (got < 0 && errno == EINTR);
	if (got < 0)
		return errno == EAGAIN ? B_WOULD_BLOCK : B_BAD_PORT_ID;

	// Descriptors that came along: they are closed unless they are the
	// one expected.
	status_t status = B_OK;
	if ((message.msg_flags & MSG_CTRUNC) != 0)
		status = B_BAD_DATA;
	for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
			header = CMSG_NXTHDR(&message, header)) {
		if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
			continue;
		size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
		for (size_t i = 0; i < count; i++) {
			int fd;
			memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
			if (status == B_OK && fPendingFD < 0 && fReplyFD < 0 && count == 1)
				fPendingFD = fd;
			else {
				close(fd);
				status = B_BAD_DATA;
			}
		}
	}
	if (status != B_OK)
		return status;
	if (got == 0)
		return B_BAD_PORT_ID;
	fReader.Commit((size_t)got);
	*received = (size_t)got;
	return B_OK;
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
	PeerCredentials other;
	bool fine = fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)
		&& getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) == 0
		&& domain == AF_UNIX
		&& (length = sizeof(int),
			getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0)
		&& type == SOCK_STREAM
		&& other.ReadFrom(fd) == B_OK && other.IsSameUser()
		&& other.pid == fPeer;
	if (!fine) {
		close(fd);
		return B_BAD_DATA;
	}
	std::lock_guard<std::mutex> lock(fWriteLock);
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
		std::lock_guard<std::mutex> lock(fWriteLock);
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
	std::lock_guard<std::mutex> lock(fWriteLock);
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
	std::lock_guard<std::mutex> lock(fWriteLock);
	return OutputFDLocked();
}


bigtime_t
ServerConnection::LastProgress()
{
	std::lock_guard<std::mutex> lock(fWriteLock);
	return fLastProgress;
}


void
ServerConnection::Cut()
{
	if (!fCut.exchange(true)) {
		shutdown(fFD, SHUT_RDWR);
		// The sender waits for its replies on the channel: it must see the
		// end there too. (Its descriptor stays until the last owner goes.)
		std::lock_guard<std::mutex> lock(fWriteLock);
		if (fReplyFD >= 0)
			shutdown(fReplyFD, SHUT_RDWR);
	}
}

}	// namespace kits
