// The frames that carry messages between teams over a stream socket.
//
// Every frame is a fixed header followed by a body, the flattened form of one
// BMessage. Both ends run on one machine, so numbers are in the machine's own
// byte order.
//
//   uint32  magic       kFrameMagic
//   uint8   kind        kFrameHello, kFrameRequest, kFrameReply or
//                       kFrameChannel
//   uint8   flags       requests only: kFrameWantsReply, kFrameBackground;
//                       no other bit
//   uint16  reserved    0
//   uint32  serial      a request's number on its connection; a reply
//                       carries the number of the request it answers
//   int32   token       the handler a request is for (0 in other kinds)
//   uint32  length      bytes of the body, at most kMaxMessageSize
//
// A team's server writes one hello frame as soon as it accepts a connection;
// its body tells the server's signature, so a sender learns it once per
// connection. The sender then hands the server, in one channel frame, one
// end of a socket pair of its own (SCM_RIGHTS): the server writes its
// replies there, and the sender waits for them in a plain blocking read.
// (A reader blocked on the connection itself would also be woken every
// time the server takes a request off it, which costs a wake-up for
// nothing on every request.) Until a channel comes, replies go on the
// connection. The registrar speaks the same frames without hello and
// channel.
//
// A request from a thread that runs below B_LOW_PRIORITY carries
// kFrameBackground: the server serves it in the background as well
// (ThreadPriority.h), so answering it takes only idle time. A sending
// thread keeps its requests of the two kinds on connections of their own,
// so a connection's requests are all of one kind, and its serving thread
// waits for the next one at that kind's priority.
//
// A frame that is malformed, or larger than kMaxMessageSize, cuts the
// connection; the end that cut it carries on.
#ifndef _KITS_FRAME_FORMAT_H
#define _KITS_FRAME_FORMAT_H

#include <SupportDefs.h>

namespace kits {

// The largest flattened message a frame may carry.
const size_t kMaxMessageSize = 1024 * 1024;

const uint32 kFrameMagic = 'KFRM';
const size_t kFrameHeaderSize = 20;

enum {
	kFrameHello = 1,
	kFrameRequest = 2,
	kFrameReply = 3,
	kFrameChannel = 4,
};

// Masks of kinds, for the reader's accepted kinds.
inline uint32 frame_kind_bit(uint8 kind) { return 1u << kind; }

enum {
	kFrameWantsReply = 0x1,
	kFrameBackground = 0x2,
};

struct FrameHeader {
	uint32 magic = kFrameMagic;
	uint8 kind = 0;
	uint8 flags = 0;
	uint16 reserved = 0;
	uint32 serial = 0;
	int32 token = 0;
	uint32 length = 0;
};

// The hello frame's body: a message of this code with the server's
// signature in kHelloSignatureField ("" for an application without one).
const uint32 kHelloCode = 'khlo';
const char* const kHelloSignatureField = "signature";
// The channel frame's body: an empty message of this code.
const uint32 kChannelCode = 'kchn';

}	// namespace kits

#endif // _KITS_FRAME_FORMAT_H
