/*
 * Exchanges framed messages over a Unix socket and matches replies to requests by serial. Incoming
 * bytes pass through fReader, filled either by its own Fill, which reads bytes alone, or by
 * Receive, which also collects descriptors sent along. The waiting methods leave the found frame
 * in the reader, and it must be taken before the next one can be seen. Deadlines are points in
 * time, so repeated waits do not add up.
 */
#include "FramedSocket.h"

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FrameWriter.h"
#include "SocketAddress.h"
#include "SocketWait.h"

namespace kits {

FramedSocket::FramedSocket(uint32 acceptedKinds)
	:
	fReader(acceptedKinds)
{
}


FramedSocket::FramedSocket(int fd, uint32 acceptedKinds)
	:
	fFD(fd),
	fReader(acceptedKinds)
{
}


FramedSocket::~FramedSocket()
{
	Close();
}


status_t
FramedSocket::Connect(const std::string& name, bigtime_t deadline,
	PeerCredentials* peer)
{
	Close();
	SocketAddress address;
	status_t status = address.SetToRuntimeSocket(name);
	int fd;
	if (status == B_OK)
		status = open_unix_socket(&fd);
	if (status != B_OK)
		return status;
	status = address.Connect(fd, deadline);
	if (status == B_OK)
		status = PeerCheck::Check(fd, peer);
	// fFD is set only after the peer check, so a failure leaves this object closed and the new
	// descriptor has to be closed here.
	if (status != B_OK) {
		close(fd);
		return status;
	}
	fFD = fd;
	return B_OK;
}


void
FramedSocket::Close()
{
	if (fFD >= 0)
		close(fFD);
	// Makes a second Close harmless, as when the destructor follows an explicit one. The reset
	// keeps a half-received frame from running into the next connection's bytes.
	fFD = -1;
	fReader.Reset();
}


status_t
FramedSocket::Receive(bool* drained, Descriptors* descriptors, bool wait)
{
	size_t room;
	char* space = fReader.Space(&room);
	iovec vector = { space, room };
	alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int)
		* Descriptors::kCapacity)];
	msghdr message = {};
	message.msg_iov = &vector;
	message.msg_iovlen = 1;
	// Without a control buffer the kernel discards descriptors that come with the bytes.
	if (descriptors != nullptr) {
		message.msg_control = control;
		message.msg_controllen = sizeof(control);
	}
	ssize_t got;
	do {
		got = recvmsg(fFD, &message,
			(wait ? 0 : MSG_DONTWAIT) | MSG_CMSG_CLOEXEC);
	} while (got < 0 && errno == EINTR);
	if (got < 0)
		return errno == EAGAIN ? B_WOULD_BLOCK : B_BAD_PORT_ID;

	if (descriptors != nullptr) {
		descriptors->count = 0;
		for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
				header = CMSG_NXTHDR(&message, header)) {
			if (header->cmsg_level != SOL_SOCKET
				|| header->cmsg_type != SCM_RIGHTS)
				continue;
			// cmsg_len includes the header: where CMSG_LEN(0) is 16 and an int 4 bytes, a length
			// of 24 means (24 - 16) / 4 = 2 descriptors.
			size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
			for (size_t i = 0; i < count; i++) {
				int fd;
				memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
				// CMSG_SPACE rounds up for alignment, so the padding may let in one descriptor
				// more than kCapacity; it is closed, not leaked.
				if (descriptors->count < Descriptors::kCapacity)
					descriptors->fds[descriptors->count++] = fd;
				else
					close(fd);
			}
		}
		// More came than there was room for: the kernel dropped the rest.
		if ((message.msg_flags & MSG_CTRUNC) != 0) {
			for (size_t i = 0; i < descriptors->count; i++)
				close(descriptors->fds[i]);
			descriptors->count = 0;
			return B_BAD_DATA;
		}
	}
	if (got == 0)
		return B_BAD_PORT_ID;
	fReader.Commit((size_t)got);
	*drained = (size_t)got < room;
	return B_OK;
}


status_t
FramedSocket::WaitForFrame(FrameHeader* header, bigtime_t deadline, int from,
	bool readInPlace)
{
	while (true) {
		// Peek goes first because one read may have brought several frames; waiting on the socket
		// while one is already buffered could block for nothing.
		status_t status = fReader.Peek(header);
		if (status != B_WOULD_BLOCK)
			return status;
		status = fReader.Fill(from >= 0 ? from : fFD, deadline, readInPlace);
		if (status != B_OK)
			return status;
	}
}


status_t
FramedSocket::WaitForFrameKeeping(FrameHeader* header, bigtime_t deadline,
	Descriptors* kept)
{
	while (true) {
		status_t status = fReader.Peek(header);
		if (status != B_WOULD_BLOCK)
			return status;
		status = wait_for_socket(fFD, POLLIN, deadline);
		if (status != B_OK)
			return status;
		Descriptors came;
		bool drained;
		status = Receive(&drained, &came);
		// Done before the status is looked at, so that descriptors are handed over or closed
		// whatever Receive returned. They add up in kept, since a frame may take several reads.
		for (size_t i = 0; i < came.count; i++) {
			if (kept->count < Descriptors::kCapacity)
				kept->fds[kept->count++] = came.fds[i];
			else
				close(came.fds[i]);
		}
		// B_WOULD_BLOCK here means the wakeup brought no bytes, so the loop waits again.
		if (status != B_OK && status != B_WOULD_BLOCK)
			return status;
	}
}


status_t
FramedSocket::Write(const std::string& frame, bigtime_t deadline,
	size_t* written, int descriptor)
{
	size_t ignored;
	// Counts what went out even when the write fails, which tells the caller whether the stream
	// was left in the middle of a frame.
	size_t& sent = written != nullptr ? *written : ignored;
	sent = 0;
	if (descriptor >= 0) {
		// The descriptor goes with the first bytes that the socket takes.
		iovec vector = { const_cast<char*>(frame.data()), frame.size() };
		alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
		msghdr message = {};
		message.msg_iov = &vector;
		message.msg_iovlen = 1;
		message.msg_control = control;
		message.msg_controllen = sizeof(control);
		cmsghdr* header = CMSG_FIRSTHDR(&message);
		header->cmsg_level = SOL_SOCKET;
		header->cmsg_type = SCM_RIGHTS;
		header->cmsg_len = CMSG_LEN(sizeof(int));
		memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
		while (true) {
			ssize_t result = sendmsg(fFD, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
			if (result > 0) {
				sent = (size_t)result;
				break;
			}
			if (result < 0 && errno == EINTR)
				continue;
			if (result < 0 && errno != EAGAIN)
				return socket_error(errno);
			status_t status = wait_for_socket(fFD, POLLOUT, deadline);
			if (status != B_OK)
				return status;
		}
		if (sent == frame.size())
			return B_OK;
	}
	// Only what sendmsg left over is written here, without the descriptor, which must not go
	// twice. If it took 60 of 100 bytes, 40 remain and sent ends at 100; with no descriptor, sent
	// is 0 and the whole frame goes this way.
	size_t rest = 0;
	status_t status = FrameWriter::WriteAll(fFD, frame.data() + sent,
		frame.size() - sent, deadline, &rest);
	sent += rest;
	return status;
}


status_t
FramedSocket::SendRequest(std::string* frame, bigtime_t deadline,
	uint32* serial, size_t* written)
{
	*serial = NextSerial();
	FrameWriter::SetSerial(frame, *serial);
	return Write(*frame, deadline, written);
}


status_t
FramedSocket::AwaitReply(uint32 serial, bigtime_t deadline, int from,
	bool readInPlace)
{
	while (true) {
		FrameHeader header;
		status_t status = WaitForFrame(&header, deadline, from, readInPlace);
		if (status != B_OK || header.serial == serial)
			return status;
		// The late reply of an earlier request that timed out.
		BMessage stale;
		// Without taking the stale frame, Peek would find the same one again and the loop would
		// never end.
		status = fReader.Take(&stale);
		if (status != B_OK)
			return status;
	}
}


status_t
FramedSocket::Request(const BMessage& request, BMessage* reply,
	bigtime_t deadline, Descriptors* kept)
{
	std::string frame;
	// The serial 0 is only a placeholder; SendRequest puts in the real one just before writing.
	status_t status = FrameWriter::Compose(kFrameRequest, kFrameWantsReply, 0,
		0, request, &frame);
	uint32 serial;
	if (status == B_OK)
		status = SendRequest(&frame, deadline, &serial);
	if (status == B_OK && kept == nullptr)
		status = AwaitReply(serial, deadline);
	// The same matching as AwaitReply, but reading through Receive, because Fill would lose the
	// descriptors that come with a reply.
	while (status == B_OK && kept != nullptr) {
		FrameHeader header;
		status = WaitForFrameKeeping(&header, deadline, kept);
		if (status != B_OK || header.serial == serial)
			break;
		// The late reply of an earlier request that timed out.
		BMessage stale;
		status = fReader.Take(&stale);
		CloseAll(kept);
	}
	if (status == B_OK)
		status = fReader.Take(reply);
	return status;
}


// The descriptor is not closed here: the receiver gets a duplicate, and the caller still owns its
// own.
status_t
FramedSocket::Reply(uint32 serial, const BMessage& reply, bigtime_t deadline,
	int descriptor)
{
	std::string frame;
	status_t status = FrameWriter::Compose(kFrameReply, 0, serial, 0, reply,
		&frame);
	if (status != B_OK)
		return status;
	return Write(frame, deadline, nullptr, descriptor);
}


status_t
FramedSocket::Ask(const std::string& name, const BMessage& request,
	BMessage* reply, bigtime_t deadline, Descriptors* kept)
{
	// Serves one exchange: the destructor closes the connection on return, while descriptors in
	// kept stay open and belong to the caller.
	FramedSocket socket(frame_kind_bit(kFrameReply));
	status_t status = socket.Connect(name, deadline);
	if (status != B_OK)
		return status;
	return socket.Request(request, reply, deadline, kept);
}


void
FramedSocket::CloseAll(Descriptors* descriptors)
{
	for (size_t i = 0; i < descriptors->count; i++)
		close(descriptors->fds[i]);
	// Keeps a second call from closing numbers that may by then belong to other files.
	descriptors->count = 0;
}

}	// namespace kits
