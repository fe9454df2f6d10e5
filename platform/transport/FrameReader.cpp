#include "FrameReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>

#include "SocketWait.h"

namespace kits {

namespace {

// What a connection holds between frames; larger frames get their room only
// once their header has been checked, and give it back when they are done.
const size_t kInitialCapacity = 4096;
const size_t kKeptCapacity = 64 * 1024;

const uint8 kKnownFlags = kFrameWantsReply | kFrameBackground;

}	// namespace


FrameReader::FrameReader(uint32 acceptedKinds)
	:
	fAcceptedKinds(acceptedKinds)
{
}


void
FrameReader::Reset()
{
	fBuffer.clear();
	fBuffer.shrink_to_fit();
	fStart = fEnd = 0;
	fBroken = false;
}


status_t
FrameReader::Fail()
{
	fBroken = true;
	return B_BAD_DATA;
}


status_t
FrameReader::CheckHeader(FrameHeader* header)
{
	if (fBroken)
		return B_BAD_DATA;
	size_t pending = Pending();
	const char* front = fBuffer.data() + fStart;
	if (pending >= sizeof(uint32)) {
		uint32 magic;
		memcpy(&magic, front, sizeof(magic));
		if (magic != kFrameMagic)
			return Fail();
	}
	if (pending < kFrameHeaderSize)
		return B_WOULD_BLOCK;

	memcpy(header, front, kFrameHeaderSize);
	if (header->kind > 31 || (fAcceptedKinds & frame_kind_bit(header->kind)) == 0
		|| (header->flags & ~kKnownFlags) != 0 || header->reserved != 0
		|| header->length > kMaxMessageSize)
		return Fail();
	// Only a request may ask for a reply; only a request names a handler.
	if (header->kind != kFrameRequest
		&& (header->flags != 0 || header->token != 0))
		return Fail();
	return B_OK;
}


size_t
FrameReader::FrameSizeWanted()
{
	FrameHeader header;
	if (CheckHeader(&header) != B_OK)
		return kFrameHeaderSize;
	return kFrameHeaderSize + header.length;
}


void
FrameReader::MakeRoom(size_t wanted)
{
	size_t pending = Pending();
	if (pending == 0) {
		fStart = fEnd = 0;
		if (fBuffer.size() > kKeptCapacity) {
			fBuffer.resize(kInitialCapacity);
			fBuffer.shrink_to_fit();
		}
	}
	wanted = std::max({ wanted, kInitialCapacity, pending + 1 });
	if (fStart > 0 && fBuffer.size() - fStart < wanted) {
		memmove(fBuffer.data(), fBuffer.data() + fStart, pending);
		fStart = 0;
		fEnd = pending;
	}
	if (fBuffer.size() - fStart < wanted)
		fBuffer.resize(fStart + wanted);
}


char*
FrameReader::Space(size_t* size)
{
	MakeRoom(FrameSizeWanted());
	*size = fBuffer.size() - fEnd;
	return fBuffer.data() + fEnd;
}


void
FrameReader::Commit(size_t size)
{
	fEnd = std::min(fEnd + size, fBuffer.size());
}


status_t
FrameReader::Append(const char* data, size_t size)
{
	while (size > 0) {
		if (fBroken)
			return B_BAD_DATA;
		size_t room;
		char* space = Space(&room);
		size_t chunk = std::min(room, size);
		memcpy(space, data, chunk);
		Commit(chunk);
		data += chunk;
		size -= chunk;
		// Checks the header as soon as it is there, so that garbage is
		// refused before it is buffered.
		FrameHeader header;
		CheckHeader(&header);
	}
	return fBroken ? B_BAD_DATA : B_OK;
}


status_t
FrameReader::Fill(int fd, bigtime_t deadline, bool readInPlace)
{
	// A reader blocked on a stream socket is also woken each time the other
	// end takes bytes off it (room to write again); poll is woken only for
	// what it waits for. So the read waits by itself only on a socket this
	// end never writes to.
	bool blockInRead = readInPlace && deadline == B_INFINITE_TIMEOUT;
	while (true) {
		if (!blockInRead) {
			status_t status = wait_for_socket(fd, POLLIN, deadline);
			if (status != B_OK)
				return status;
		}
		size_t room;
		char* space = Space(&room);
		ssize_t got = recv(fd, space, room, blockInRead ? 0 : MSG_DONTWAIT);
		if (got > 0) {
			Commit((size_t)got);
			return B_OK;
		}
		if (got == 0)
			return B_BAD_PORT_ID;
		if (errno != EINTR && errno != EAGAIN)
			return socket_error(errno);
	}
}


status_t
FrameReader::Peek(FrameHeader* header)
{
	status_t status = CheckHeader(header);
	if (status != B_OK)
		return status;
	if (Pending() < kFrameHeaderSize + header->length)
		return B_WOULD_BLOCK;
	return B_OK;
}


status_t
FrameReader::Take(BMessage* message)
{
	FrameHeader header;
	status_t status = Peek(&header);
	if (status != B_OK)
		return status;
	const char* body = fBuffer.data() + fStart + kFrameHeaderSize;
	if (message->Unflatten(body, header.length) != B_OK)
		return Fail();
	fStart += kFrameHeaderSize + header.length;
	if (fStart == fEnd)
		fStart = fEnd = 0;
	return B_OK;
}


status_t
FrameReader::Next(FrameHeader* header, BMessage* message)
{
	status_t status = Peek(header);
	if (status != B_OK)
		return status;
	return Take(message);
}

}	// namespace kits
