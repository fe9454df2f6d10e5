// Builds frames (FrameFormat.h) and writes them to a socket within a time.
#ifndef _KITS_FRAME_WRITER_H
#define _KITS_FRAME_WRITER_H

#include <string>

#include <Message.h>

#include "FrameFormat.h"

namespace kits {

class FrameWriter {
public:
	// Puts the header and the flattened message into frame (replacing what
	// it held). B_MESSAGE_TOO_BIG when the message flattens to more than
	// kMaxMessageSize.
	static status_t Compose(uint8 kind, uint8 flags, uint32 serial,
		int32 token, const BMessage& message, std::string* frame);
	// Changes the serial of a composed frame.
	static void SetSerial(std::string* frame, uint32 serial);

	// Writes the bytes, waiting at most until deadline (a system_time value;
	// B_INFINITE_TIMEOUT waits without limit). written tells how many went
	// out, also on failure: a frame written in part leaves the stream
	// unusable. B_TIMED_OUT, or B_BAD_PORT_ID when the peer has gone.
	static status_t WriteAll(int fd, const char* data, size_t size,
		bigtime_t deadline, size_t* written);
};

}	// namespace kits

#endif // _KITS_FRAME_WRITER_H
