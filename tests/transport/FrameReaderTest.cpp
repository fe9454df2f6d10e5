// The frame reader on bytes given to it directly: whole frames in any
// pieces, and every kind of malformed input refused for good.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <Message.h>

#include "FrameReader.h"
#include "FrameWriter.h"

using namespace kits;

namespace {

// Feeds bytes straight into a FrameReader, with no socket involved, and checks what it hands out
// or refuses. RequestFrame composes a sound frame through FrameWriter, and WithHeader overwrites
// header bytes in a copy of it. The tests pass such bytes to Append and then judge the reader by
// Next, Peek, Pending or Space. A refusal has to last: after malformed input the same reader must
// reject even a good frame.
const uint32 kRequests = frame_kind_bit(kFrameRequest);

std::string
RequestFrame(uint32 what, uint32 serial, int32 token = 7)
{
	BMessage message(what);
	message.AddString("text", "some words");
	message.AddInt32("number", 42);
	std::string frame;
	// EXPECT rather than ASSERT, because a fatal assertion only compiles in a function that
	// returns void.
	EXPECT_EQ(FrameWriter::Compose(kFrameRequest, kFrameWantsReply, serial,
		token, message, &frame), B_OK);
	return frame;
}


// The frame is taken by value, so the caller's good frame stays whole for the next case. The
// offset plus the size must lie within the frame.
std::string
WithHeader(std::string frame, size_t offset, const void* bytes, size_t size)
{
	memcpy(frame.data() + offset, bytes, size);
	return frame;
}

}	// namespace


TEST(FrameReaderTest, TakesFramesWhateverPiecesTheyComeIn)
{
	std::string stream = RequestFrame('frst', 1) + RequestFrame('scnd', 2);
	// Pieces of one byte split every field, while the full size puts both frames into a single
	// Append, so the inner loop then has to hand out two.
	for (size_t piece : { (size_t)1, (size_t)3, (size_t)19, stream.size() }) {
		SCOPED_TRACE(piece);
		FrameReader reader(kRequests);
		std::vector<uint32> seen;
		for (size_t offset = 0; offset < stream.size(); offset += piece) {
			ASSERT_EQ(reader.Append(stream.data() + offset,
				std::min(piece, stream.size() - offset)), B_OK);
			FrameHeader header;
			BMessage message;
			while (reader.Next(&header, &message) == B_OK) {
				EXPECT_EQ(header.token, 7);
				// Frames must come out in order: serial 1 while none has been seen, serial 2 after
				// the first.
				EXPECT_EQ(header.serial, seen.size() + 1);
				EXPECT_EQ(header.flags, kFrameWantsReply);
				int32 number = 0;
				EXPECT_EQ(message.FindInt32("number", &number), B_OK);
				EXPECT_EQ(number, 42);
				seen.push_back(message.what);
			}
		}
		EXPECT_EQ(seen, (std::vector<uint32>{ 'frst', 'scnd' }));
		EXPECT_EQ(reader.Pending(), 0u);
	}
}


TEST(FrameReaderTest, RefusesMalformedFramesForGood)
{
	std::string good = RequestFrame('good', 1);
	uint32 badMagic = 'XXXX';
	uint8 replyKind = kFrameReply;
	uint8 unknownFlag = 0x80;
	uint16 reserved = 1;
	// One past the cap, so the smallest length that must be refused.
	uint32 overCap = (uint32)kMaxMessageSize + 1;
	uint32 shorter = 10;

	// The header is sound and its length matches the 32 bytes that follow, so only the body can be
	// the reason for the refusal.
	std::string notAMessage(kFrameHeaderSize + 32, 'z');
	FrameHeader header;
	header.kind = kFrameRequest;
	header.length = 32;
	memcpy(notAMessage.data(), &header, kFrameHeaderSize);

	// All the message's bytes stay, but the header claims only 10 of them, so the reader has a
	// complete frame whose body ends too early.
	std::string shortBody = WithHeader(good, 16, &shorter, 4);

	struct Case {
		const char* name;
		std::string bytes;
	} cases[] = {
		{ "bad magic", WithHeader(good, 0, &badMagic, 4) },
		{ "kind not accepted", WithHeader(good, 4, &replyKind, 1) },
		{ "unknown flag", WithHeader(good, 5, &unknownFlag, 1) },
		{ "reserved bytes", WithHeader(good, 6, &reserved, 2) },
		{ "length past the cap", WithHeader(good, 16, &overCap, 4) },
		{ "body that is no message", notAMessage },
		{ "length cutting the message short", shortBody },
		{ "garbage after a good frame", good + "garbage!garbage!garbage!" },
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		FrameReader reader(kRequests);
		// The status is not checked here, since a bad header can be refused by Append already, as
		// the length past the cap is.
		reader.Append(test.bytes.data(), test.bytes.size());
		FrameHeader read;
		BMessage message;
		status_t status;
		// The garbage case passes through here once with its good frame before the error. A reader
		// that merely waited for more bytes would also end the loop, so the status is compared
		// afterwards.
		while ((status = reader.Next(&read, &message)) == B_OK) {
		}
		EXPECT_EQ(status, B_BAD_DATA);
		EXPECT_TRUE(reader.IsBroken());
		// Nothing good comes out of a broken stream any more.
		EXPECT_EQ(reader.Append(good.data(), good.size()), B_BAD_DATA);
		EXPECT_EQ(reader.Next(&read, &message), B_BAD_DATA);
	}
}


TEST(FrameReaderTest, WaitsForTheRestOfAFrame)
{
	std::string good = RequestFrame('good', 1);
	FrameReader reader(kRequests);
	// An incomplete frame is no error: Append accepts it and Peek reports that it would block
	// until the last byte is in.
	ASSERT_EQ(reader.Append(good.data(), good.size() - 1), B_OK);
	FrameHeader header;
	EXPECT_EQ(reader.Peek(&header), B_WOULD_BLOCK);
	ASSERT_EQ(reader.Append(good.data() + good.size() - 1, 1), B_OK);
	EXPECT_EQ(reader.Peek(&header), B_OK);
}


TEST(FrameReaderTest, ReservesNoMoreThanAFrameNeeds)
{
	// A header that claims the largest body: the room grows only to what
	// that frame needs, and a claim past the cap gets none.
	FrameHeader header;
	header.kind = kFrameRequest;
	header.length = (uint32)kMaxMessageSize;
	FrameReader reader(kRequests);
	reader.Append((const char*)&header, kFrameHeaderSize);
	size_t room;
	reader.Space(&room);
	// The header has been stored already, so the room still needed is exactly the body.
	EXPECT_EQ(room, kMaxMessageSize);

	header.length = (uint32)kMaxMessageSize + 1;
	FrameReader refusing(kRequests);
	// The header alone is enough for the refusal, before any byte of the body has come.
	EXPECT_EQ(refusing.Append((const char*)&header, kFrameHeaderSize),
		B_BAD_DATA);
	refusing.Space(&room);
	EXPECT_LT(room, (size_t)64 * 1024);
}
