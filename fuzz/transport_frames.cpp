// The frame reader fed arbitrary bytes, in pieces whose sizes the input
// itself chooses, as a socket would hand them over: it must refuse or take
// frames without ever reading outside what it was given.
#include <cstddef>
#include <cstdint>

#include <Message.h>

#include "FrameReader.h"

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	using namespace kits;
	if (size == 0)
		return 0;
	// The first byte picks the piece size and the kinds accepted.
	size_t piece = 1 + data[0] % 64;
	uint32 kinds = (data[0] & 0x80) != 0
		? frame_kind_bit(kFrameRequest)
		: frame_kind_bit(kFrameHello) | frame_kind_bit(kFrameReply);
	data++;
	size--;

	FrameReader reader(kinds);
	for (size_t offset = 0; offset < size; offset += piece) {
		size_t chunk = size - offset < piece ? size - offset : piece;
		if (reader.Append((const char*)data + offset, chunk) != B_OK)
			return 0;
		FrameHeader header;
		BMessage message;
		status_t status;
		while ((status = reader.Next(&header, &message)) == B_OK) {
			// A frame taken holds a message that flattens again.
			if (message.FlattenedSize() < 0)
				__builtin_trap();
		}
		if (status == B_BAD_DATA)
			return 0;
	}
	return 0;
}
