// One connected Unix stream socket that carries frames (FrameFormat.h): its
// descriptor, the reader of what comes in, and the serials of the requests
// sent on it. Every connection of the platform is one: a sender's to another
// team and the server's end of it, a team's link to the registrar and the
// registrar's end of that.
//
// The socket never blocks: every wait polls, within its deadline (a
// system_time value; B_INFINITE_TIMEOUT waits without limit). A failure in
// the middle of a frame leaves the stream unusable, and the caller closes
// the socket.
#ifndef _KITS_FRAMED_SOCKET_H
#define _KITS_FRAMED_SOCKET_H

#include <string>

#include <Message.h>

#include "FrameReader.h"
#include "PeerCheck.h"

namespace kits {

class FramedSocket {
public:
	// acceptedKinds: frame_kind_bit() of every kind this end may receive.
	explicit FramedSocket(uint32 acceptedKinds);
	// Takes on a connected socket (one that UnixListener::Accept gave).
	FramedSocket(int fd, uint32 acceptedKinds);
	~FramedSocket();

	FramedSocket(const FramedSocket&) = delete;
	FramedSocket& operator=(const FramedSocket&) = delete;

	// Connects by the deadline to the socket of that name in the runtime
	// folder, and checks its peer (PeerCheck::Check, whose credentials go
	// to peer). B_ENTRY_NOT_FOUND when nothing listens there, B_TIMED_OUT,
	// or what the check answers.
	status_t Connect(const std::string& name, bigtime_t deadline,
		PeerCredentials* peer = nullptr);
	// Closes the socket and forgets what was read of it.
	void Close();
	bool IsOpen() const { return fFD >= 0; }
	int FD() const { return fFD; }

	FrameReader& Reader() { return fReader; }
	const FrameReader& Reader() const { return fReader; }
	uint32 NextSerial() { return ++fSerial; }

	// Descriptors that came along with bytes (SCM_RIGHTS).
	struct Descriptors {
		static const size_t kCapacity = 4;
		int fds[kCapacity];
		size_t count = 0;
	};

	// Reads what the socket has now into the reader, without waiting (or,
	// with wait, after waiting for bytes as long as the socket's receive
	// timeout allows, on a socket that blocks). descriptors takes what
	// descriptors come along; without it the kernel drops them. B_OK
	// (drained tells that the read took all there was), B_WOULD_BLOCK when
	// there is nothing, B_BAD_PORT_ID at the end of the stream or on an
	// error, B_BAD_DATA when more descriptors came than there is room for
	// (they are closed, the bytes kept).
	status_t Receive(bool* drained, Descriptors* descriptors = nullptr,
		bool wait = false);

	// Reads until a whole frame is buffered, by the deadline: B_OK (its
	// header in header), B_TIMED_OUT, B_BAD_PORT_ID, or B_BAD_DATA for a
	// malformed one. The bytes come from this socket, or from another one
	// (from) that carries its replies; readInPlace as in FrameReader::Fill.
	status_t WaitForFrame(FrameHeader* header, bigtime_t deadline,
		int from = -1, bool readInPlace = false);
	// The same from this socket, keeping the descriptors that come along
	// with the bytes in kept (to be closed by the caller; those beyond its
	// room are closed here).
	status_t WaitForFrameKeeping(FrameHeader* header, bigtime_t deadline,
		Descriptors* kept);

	// Writes a composed frame by the deadline, with a descriptor (SCM_RIGHTS,
	// along with the first bytes; the caller keeps its own) when one is
	// given. written tells how many bytes went out, also on failure.
	// B_TIMED_OUT, or B_BAD_PORT_ID when the peer has gone.
	status_t Write(const std::string& frame, bigtime_t deadline,
		size_t* written = nullptr, int descriptor = -1);

	// Writes a composed request frame with the next serial (set into the
	// frame and told in serial), by the deadline.
	status_t SendRequest(std::string* frame, bigtime_t deadline,
		uint32* serial, size_t* written = nullptr);
	// Waits, reading as WaitForFrame, until the reply to the request with
	// that serial is the next frame; it is then to be taken with
	// Reader().Take. Late replies of earlier requests are skipped.
	status_t AwaitReply(uint32 serial, bigtime_t deadline, int from = -1,
		bool readInPlace = false);
	// A request that waits for its reply, by the deadline: composed, sent,
	// its reply awaited and taken into reply. With kept, the descriptors
	// that come along with the reply are kept there (WaitForFrameKeeping).
	status_t Request(const BMessage& request, BMessage* reply,
		bigtime_t deadline, Descriptors* kept = nullptr);
	// Answers the request with that serial, by the deadline, with a
	// descriptor along when one is given.
	status_t Reply(uint32 serial, const BMessage& reply, bigtime_t deadline,
		int descriptor = -1);

	// One request on a connection of its own to the named socket, by the
	// deadline.
	static status_t Ask(const std::string& name, const BMessage& request,
		BMessage* reply, bigtime_t deadline, Descriptors* kept = nullptr);

	// Closes every descriptor in descriptors.
	static void CloseAll(Descriptors* descriptors);

private:
	int fFD = -1;
	FrameReader fReader;
	uint32 fSerial = 0;
};

}	// namespace kits

#endif // _KITS_FRAMED_SOCKET_H
