// Reads frames (FrameFormat.h) from a stream of bytes, strictly.
//
// Bytes come either straight from a socket (Fill, or Space and Commit) or
// from a buffer (Append). Peek tells when a whole frame is there; Take
// unflattens its body. Anything a well-behaved peer never sends - a wrong
// magic, kind, flag or reserved byte, a length over kMaxMessageSize, a body
// that BMessage::Unflatten refuses - is B_BAD_DATA, and the reader stays
// broken from then on: the connection is to be cut. Memory is never reserved
// for a frame before its header has been checked.
#ifndef _KITS_FRAME_READER_H
#define _KITS_FRAME_READER_H

#include <vector>

#include <Message.h>

#include "FrameFormat.h"

namespace kits {

class FrameReader {
public:
	// acceptedKinds: frame_kind_bit() of every kind this end may receive.
	explicit FrameReader(uint32 acceptedKinds);

	// Changes the kinds accepted from the next frame on.
	void SetAcceptedKinds(uint32 acceptedKinds)
		{ fAcceptedKinds = acceptedKinds; }
	// Forgets every byte received, and that the stream was broken: for a new
	// connection.
	void Reset();

	// Room for more input, at least one byte; valid until the next call.
	char* Space(size_t* size);
	// Marks size bytes written into Space as received.
	void Commit(size_t size);
	// Copies bytes in (the reader grows as a frame needs it, up to the cap).
	// B_BAD_DATA once the bytes are known to be malformed.
	status_t Append(const char* data, size_t size);

	// Waits until the socket has bytes, at most until deadline (a
	// system_time value; B_INFINITE_TIMEOUT waits without limit), and reads
	// what it has. B_OK when bytes came, B_TIMED_OUT, or B_BAD_PORT_ID when
	// the peer closed or reset the connection. The wait is in poll; only a
	// socket that this end never writes to may be waited for in the read
	// itself (readInPlace), which saves the poll when there is no limit.
	status_t Fill(int fd, bigtime_t deadline, bool readInPlace = false);

	// B_OK when a whole frame with a sound header is buffered (its header is
	// then in header), B_WOULD_BLOCK when more bytes are needed, B_BAD_DATA.
	status_t Peek(FrameHeader* header);
	// Unflattens the peeked frame's body into message and drops the frame.
	// B_BAD_DATA when the body is no message (the reader is then broken).
	status_t Take(BMessage* message);
	// Peek and Take in one.
	status_t Next(FrameHeader* header, BMessage* message);

	// Bytes received that belong to no frame taken yet.
	size_t Pending() const { return fEnd - fStart; }
	bool IsBroken() const { return fBroken; }

private:
	// Checks the header at the front; B_WOULD_BLOCK while it is incomplete
	// (a wrong magic is told as soon as its four bytes are there).
	status_t CheckHeader(FrameHeader* header);
	status_t Fail();
	// Bytes the frame at the front needs in all, as far as is known.
	size_t FrameSizeWanted();
	void MakeRoom(size_t wanted);

	uint32 fAcceptedKinds;
	std::vector<char> fBuffer;
	size_t fStart = 0;
	size_t fEnd = 0;
	bool fBroken = false;
};

}	// namespace kits

#endif // _KITS_FRAME_READER_H
