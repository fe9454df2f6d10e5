/*
 * Compose lays out one frame in a string, header first and flattened body behind it; SetSerial can
 * then change that string in place, and WriteAll sends bytes through a socket, waiting whenever
 * the socket is full.
 */
#include "FrameWriter.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <poll.h>

#include <sys/socket.h>

#include "SocketWait.h"

namespace kits {

namespace {

void
EncodeHeader(const FrameHeader& header, char* out)
{
	static_assert(sizeof(FrameHeader) == kFrameHeaderSize,
		"the header has no padding");
	// The fields are copied in the host's own byte order.
	memcpy(out, &header, kFrameHeaderSize);
}

}	// namespace


status_t
FrameWriter::Compose(uint8 kind, uint8 flags, uint32 serial, int32 token,
	const BMessage& message, std::string* frame)
{
	ssize_t bodySize = message.FlattenedSize();
	if (bodySize < 0)
		return (status_t)bodySize;
	if ((size_t)bodySize > kMaxMessageSize)
		return B_MESSAGE_TOO_BIG;

	FrameHeader header;
	header.kind = kind;
	header.flags = flags;
	header.serial = serial;
	header.token = token;
	header.length = (uint32)bodySize;

	frame->resize(kFrameHeaderSize + (size_t)bodySize);
	EncodeHeader(header, frame->data());
	return message.Flatten(frame->data() + kFrameHeaderSize, bodySize);
}


void
FrameWriter::SetSerial(std::string* frame, uint32 serial)
{
	// The frame must already hold a complete header, as Compose leaves it.
	memcpy(frame->data() + offsetof(FrameHeader, serial), &serial,
		sizeof(serial));
}


status_t
FrameWriter::WriteAll(int fd, const char* data, size_t size,
	bigtime_t deadline, size_t* written)
{
	*written = 0;
	while (*written < size) {
		// MSG_DONTWAIT leaves the waiting to wait_for_socket, where the deadline counts, and
		// MSG_NOSIGNAL makes a closed connection an errno instead of a SIGPIPE.
		ssize_t sent = send(fd, data + *written, size - *written,
			MSG_DONTWAIT | MSG_NOSIGNAL);
		if (sent > 0) {
			*written += (size_t)sent;
			continue;
		}
		if (sent < 0 && errno == EINTR)
			continue;
		if (sent < 0 && errno != EAGAIN)
			return socket_error(errno);
		status_t status = wait_for_socket(fd, POLLOUT, deadline);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

}	// namespace kits
