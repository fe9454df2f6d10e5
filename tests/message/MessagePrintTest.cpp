// The readable form of a BMessage that hey prints.
#include <gtest/gtest.h>

#include <Message.h>

#include <string>

namespace {

// Builds messages in memory and compares the whole text that ToString gives, so a change in
// spacing, field order or escaping fails a test. The tests share no state and differ in what they
// stress: ordinary field types and the specifier list, nested messages and unusual codes, then
// text that must be escaped. The specifiers are expected after the fields, with the current one
// marked.
TEST(MessagePrinting, OneLineAFieldThenTheSpecifiers)
{
	BMessage message(B_GET_PROPERTY);
	message.AddString("result", "My Bank");
	message.AddRect("frame", BRect(100, 80, 400, 200));
	message.AddInt32("count", 3);
	message.AddInt32("count", -4);
	message.AddBool("shortcut", false);
	message.AddFloat("scale", 1.5f);
	message.AddDouble("ratio", 0.1);
	message.AddPoint("where", BPoint(-2, 0.25f));
	message.AddData("raw", B_RAW_TYPE, "\x01\xab", 2);
	BMessage inner(1234);
	// 1 shifted by 40 is 1099511627776, which needs more than 32 bits; a printer that cut it to an
	// int32 would show 0.
	inner.AddInt64("big", 1LL << 40);
	message.AddMessage("inner", &inner);
	message.AddSpecifier("Frame");
	message.AddSpecifier("Window", 0);
	message.AddSpecifier("Window", "My Bank");
	// Popping moves only the "(current)" mark, from specifier 2 to 1; the popped one is still
	// printed.
	message.PopSpecifier();

	EXPECT_EQ(message.ToString(),
		"BMessage('PGET') {\n"
		"    result = string(\"My Bank\")\n"
		"    frame = BRect(100, 80, 400, 200)\n"
		"    count = int32(3), int32(-4)\n"
		"    shortcut = bool(false)\n"
		"    scale = float(1.5)\n"
		"    ratio = double(0.1)\n"
		"    where = BPoint(-2, 0.25)\n"
		"    raw = data('RAW_', 2 bytes: 01 ab)\n"
		"    inner = BMessage(1234) {\n"
		"        big = int64(1099511627776)\n"
		"    }\n"
		"    specifier[0] = direct(\"Frame\")\n"
		"    specifier[1] = index(\"Window\", 0) (current)\n"
		"    specifier[2] = name(\"Window\", \"My Bank\")\n"
		"}");
}


TEST(MessagePrinting, UnusualSpecifiersAndCodesShowInFull)
{
	BMessage message((uint32)B_NO_REPLY);
	BMessage range(B_RANGE_SPECIFIER);
	range.AddString("property", "Window");
	range.AddInt32("index", 1);
	range.AddInt32("range", 2);
	message.AddSpecifier(&range);
	// Two values under one name that are messages get a numbered block each, m[0] and m[1], while
	// the single "inner" message above has no number.
	BMessage messages;
	messages.AddMessage("m", &range);
	messages.AddMessage("m", &message);

	EXPECT_EQ(message.ToString(),
		"BMessage(0xffffb001) {\n"
		"    specifier[0] = BMessage(4) {\n"
		"        property = string(\"Window\")\n"
		"        index = int32(1)\n"
		"        range = int32(2)\n"
		"    } (current)\n"
		"}");
	EXPECT_EQ(messages.ToString(),
		"BMessage(0) {\n"
		"    m[0] = BMessage(4) {\n"
		"        property = string(\"Window\")\n"
		"        index = int32(1)\n"
		"        range = int32(2)\n"
		"    }\n"
		"    m[1] = BMessage(0xffffb001) {\n"
		"        specifier[0] = BMessage(4) {\n"
		"            property = string(\"Window\")\n"
		"            index = int32(1)\n"
		"            range = int32(2)\n"
		"        } (current)\n"
		"    }\n"
		"}");
}


TEST(MessagePrinting, UnprintableBytesAreEscaped)
{
	struct Case {
		const char* text;
		const char* shown;
	} cases[] = {
		{ "quote \" and backslash \\", "quote \\\" and backslash \\\\" },
		{ "line\nnext\ttab\rend", "line\\nnext\\ttab\\rend" },
		{ "\x01\x1b[2J\x7f", "\\x01\\x1b[2J\\x7f" },
		{ "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82" },
		{ "\xff cut \xc3", "\\xff cut \\xc3" },
		{ "overlong \xc0\xaf surrogate \xed\xa0\x80", "overlong \\xc0\\xaf surrogate \\xed\\xa0\\x80" },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		// The four bytes are 61, 27, 62 and 63 in hex. All are printable, yet the quote (27) makes
		// the code appear as a number instead of between quotes.
		BMessage message('a\'bc');
		message.AddString("bad\nname", c.text);
		EXPECT_EQ(message.ToString(),
			std::string("BMessage(0x61276263) {\n    bad\\nname = string(\"")
				+ c.shown + "\")\n}");
	}
}

}	// namespace
