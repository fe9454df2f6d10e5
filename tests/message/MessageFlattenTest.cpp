// The byte form of a BMessage: sizes and buffers, and malformed bytes, each
// of which must be refused with B_BAD_DATA, leave the message empty and
// never read outside the buffer (the address-sanitizer build checks that).
#include <gtest/gtest.h>

#include <Message.h>

#include "ReplyRoute.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Builds byte strings in the message byte form, field by field, so that a
// case can be one defect away from a valid message.
void
put32(std::string& out, uint32 value)
{
	// The value is copied as it lies in memory, so the numbers take the byte order of the machine.
	out.append((const char*)&value, 4);
}


void
put16(std::string& out, uint16 value)
{
	out.append((const char*)&value, 2);
}


// Writes what both kinds of field begin with: type, flags, length of the name, the name without a
// NUL, and the count of items. For "count" that is 4 + 1 + 1 + 5 + 4 = 15 bytes.
std::string
field_head(type_code type, uint8 flags, const std::string& name, uint32 count)
{
	std::string out;
	put32(out, type);
	out += (char)flags;
	// One byte holds the length, so names passed here may have at most 255 bytes; 256 would be
	// written as 0.
	out += (char)name.size();
	out += name;
	put32(out, count);
	return out;
}


// Builds a field whose items share one size, marked by flag 1. The count normally follows from the
// bytes: "abcdef" with a size of 3 gives 2. A count passed in replaces it, to make one that does
// not match; it must be passed when itemSize is 0, since the division is then not reached.
std::string
fixed_field(type_code type, const std::string& name, uint32 itemSize,
	const std::string& items, std::optional<uint32> count = {})
{
	std::string out = field_head(type, 1, name,
		count ? *count : (uint32)(items.size() / itemSize));
	put32(out, itemSize);
	return out + items;
}


// Builds a field whose items each carry their own length in front, so they may differ in size or
// be empty. The flags can be set to make a field that is otherwise in order but has an unknown
// flag.
std::string
variable_field(type_code type, const std::string& name,
	const std::vector<std::string>& items, uint8 flags = 0)
{
	std::string out = field_head(type, flags, name, items.size());
	for (const std::string& item : items) {
		put32(out, item.size());
		out += item;
	}
	return out;
}


std::string
int32_field(const std::string& name, int32 value)
{
	// The length 4 is given because most small numbers contain zero bytes, which would end a C
	// string early.
	return fixed_field(B_INT32_TYPE, name, 4, std::string((const char*)&value, 4));
}


std::string
string_field(const std::string& name, const std::string& text)
{
	// The NUL belongs to the item and is counted in its length: "Kept" takes 5 bytes.
	return variable_field(B_STRING_TYPE, name, { text + '\0' });
}


// A message in parts, with defaults that give a valid empty one. A test changes the part it wants
// wrong and leaves the rest. The counts are taken from the lists unless they are set, so a false
// count needs no false list.
struct Form {
	uint32 what = 'TEST';
	std::vector<std::string> fields;
	std::vector<std::string> specifiers;
	// With -1 no specifier is current, which is valid whether or not there are specifiers.
	int32 current = -1;
	uint16 flags = 0;
	uint32 magic = 'TMSG';
	uint16 version = 1;
	std::optional<uint32> fieldCount;
	std::optional<uint32> specifierCount;
	int32 sizeDelta = 0;		// added to the size the header gives

	std::string Bytes() const
	{
		std::string body;
		for (const std::string& field : fields)
			body += field;
		for (const std::string& specifier : specifiers)
			body += specifier;
		std::string out;
		put32(out, magic);
		put16(out, version);
		put16(out, flags);
		// The header takes 4 + 2 + 2 + 4 + 4 + 4 + 4 + 4 = 28 bytes, and the size covers header
		// and body. With an empty body and a delta of -1 it says 27, less than a header.
		put32(out, (uint32)(28 + body.size() + sizeDelta));
		put32(out, what);
		put32(out, (uint32)current);
		put32(out, fieldCount ? *fieldCount : fields.size());
		put32(out, specifierCount ? *specifierCount : specifiers.size());
		return out + body;
	}
};


std::string
direct_specifier(const std::string& property)
{
	Form form;
	form.what = B_DIRECT_SPECIFIER;
	form.fields = { string_field("property", property) };
	return form.Bytes();
}


// A message nested levels deep in message items.
std::string
nested_items(int levels)
{
	// Works from the inside out: the message so far becomes the single item of the next one. With
	// 0 levels the result is a plain empty message.
	std::string bytes = Form().Bytes();
	for (int i = 0; i < levels; i++) {
		Form outer;
		outer.fields = { variable_field(B_MESSAGE_TYPE, "inner", { bytes }) };
		bytes = outer.Bytes();
	}
	return bytes;
}


// A message nested levels deep in specifiers.
std::string
nested_specifiers(int levels)
{
	std::string bytes = direct_specifier("Leaf");
	// The leaf is already the first level, so the loop starts at 1. For 16 levels it adds 15
	// around the leaf, and the top message then holds these sixteen.
	for (int i = 1; i < levels; i++) {
		Form outer;
		outer.what = B_DIRECT_SPECIFIER;
		outer.fields = { string_field("property", "Level") };
		outer.specifiers = { bytes };
		bytes = outer.Bytes();
	}
	Form top;
	top.specifiers = { bytes };
	top.current = 0;
	return top.Bytes();
}


// Has fields of fixed and variable size, a name with two items, a nested message and two
// specifiers, so that cutting its bytes at each length goes through all these parts.
BMessage
sample_message()
{
	BMessage message(B_GET_PROPERTY);
	message.AddInt32("count", 3);
	message.AddString("title", "My Bank");
	message.AddString("title", "Other");
	message.AddRect("frame", BRect(100, 80, 400, 200));
	message.AddData("raw", B_RAW_TYPE, "ab", 2, false);
	BMessage inner('innr');
	inner.AddBool("flag", true);
	message.AddMessage("inner", &inner);
	message.AddSpecifier("Frame");
	message.AddSpecifier("Window", 1);
	return message;
}


// Reads from a copy of exactly the bytes' size, so that any read past them
// shows.
void
expect_refused(const std::string& text)
{
	std::vector<char> bytes(text.begin(), text.end());
	// The message starts with a code, a field and a specifier, so the checks below show that a
	// refusal clears old content instead of leaving it or mixing it with what was read before the
	// defect.
	BMessage message('old ');
	message.AddInt32("old", 1);
	message.AddSpecifier("Old");
	EXPECT_EQ(message.Unflatten(bytes.data(), bytes.size()), B_BAD_DATA);
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.what, 0u);
	EXPECT_FALSE(message.HasSpecifiers());
}


TEST(MessageByteForm, TheBuilderWritesWhatFlattenWrites)
{
	// The malformed cases below are only worth something if the builder
	// they start from makes the real form.
	BMessage message('TEST');
	message.AddInt32("count", 7);
	message.AddString("title", "Kept");
	message.AddSpecifier("Frame");

	Form form;
	form.fields = { int32_field("count", 7), string_field("title", "Kept") };
	form.specifiers = { direct_specifier("Frame") };
	// AddSpecifier() makes the new specifier the current one, so the form has to say 0 here
	// instead of its default of -1.
	form.current = 0;

	std::string bytes;
	ASSERT_EQ(message.Flatten(&bytes), B_OK);
	EXPECT_EQ(bytes, form.Bytes());
}


TEST(MessageByteForm, BuffersAndSizes)
{
	BMessage message = sample_message();
	std::string bytes;
	ASSERT_EQ(message.Flatten(&bytes), B_OK);
	ASSERT_EQ((ssize_t)bytes.size(), message.FlattenedSize());

	// The 8 spare bytes are filled with a known letter, so that writing past the end of the
	// message can be seen.
	std::vector<char> buffer(bytes.size() + 8, 'x');
	EXPECT_EQ(message.Flatten(buffer.data(), bytes.size() - 1), B_BAD_VALUE);
	EXPECT_EQ(buffer[0], 'x') << "a buffer that is too small stays untouched";
	EXPECT_EQ(message.Flatten(nullptr, 1000), B_BAD_VALUE);
	// A buffer larger than needed is fine, and the first byte after the message must still be 'x'.
	ASSERT_EQ(message.Flatten(buffer.data(), buffer.size()), B_OK);
	EXPECT_EQ(std::string(buffer.data(), bytes.size()), bytes);
	EXPECT_EQ(buffer[bytes.size()], 'x');

	BMessage empty;
	EXPECT_EQ(empty.Flatten(&bytes), B_OK);
	EXPECT_EQ((ssize_t)bytes.size(), empty.FlattenedSize());
	BMessage copy('junk');
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_EQ(copy.what, 0u);
	EXPECT_TRUE(copy.IsEmpty());
}


// Runs from no bytes at all to one byte less than the whole. Lengths that end exactly between two
// fields must be refused as well, because the size and counts in the header no longer fit.
TEST(MessageByteForm, EveryTruncationIsRefused)
{
	std::string bytes;
	ASSERT_EQ(sample_message().Flatten(&bytes), B_OK);
	for (size_t length = 0; length < bytes.size(); length++) {
		SCOPED_TRACE(length);
		expect_refused(bytes.substr(0, length));
	}
}


TEST(MessageByteForm, MalformedBytesAreRefused)
{
	const char noNul[] = "no NUL";
	// The length is given so that the NUL in the middle is kept: the item is a, NUL, b, NUL. It
	// ends as a text should, and the inner NUL is its one defect.
	std::string innerNul("a\0b", 4);
	Form base;
	base.fields = { int32_field("count", 1) };
	// Each case changes its own copy of the base form, so no defect carries over into the next
	// case.
	auto with = [&](auto change) {
		Form form = base;
		change(form);
		return form.Bytes();
	};
	std::string valid = base.Bytes();

	struct Case {
		const char* what;
		std::string bytes;
	} cases[] = {
		{ "nothing", "" },
		{ "other magic", with([](Form& f) { f.magic = 'XMSG'; }) },
		{ "other version", with([](Form& f) { f.version = 2; }) },
		{ "a flag", with([](Form& f) { f.flags = 1; }) },
		{ "size past the end", with([](Form& f) { f.sizeDelta = 1; }) },
		{ "size far past the end", with([](Form& f) { f.sizeDelta = 0x7fff0000; }) },
		{ "size short of the end", with([](Form& f) { f.sizeDelta = -1; }) },
		{ "size below a header", with([](Form& f) { f.fields.clear(); f.sizeDelta = -1; }) },
		{ "trailing byte", valid + "x" },
		{ "trailing message", valid + valid },
		{ "one field more than there is", with([](Form& f) { f.fieldCount = 2; }) },
		{ "a field count of millions", with([](Form& f) { f.fieldCount = 0xffffffff; }) },
		{ "one field fewer than there is", with([](Form& f) { f.fieldCount = 0; }) },
		{ "a specifier count of millions", with([](Form& f) { f.specifierCount = 0x10000000; }) },
		{ "current specifier without specifiers", with([](Form& f) { f.current = 0; }) },
		{ "current specifier below -1", with([](Form& f) {
			f.specifiers = { direct_specifier("Frame") }; f.current = -2; }) },
		{ "current specifier past the last", with([](Form& f) {
			// The one specifier has index 0, so 1 is the first index past the last.
			f.specifiers = { direct_specifier("Frame") }; f.current = 1; }) },
		{ "field of the any type", with([](Form& f) {
			f.fields = { fixed_field(B_ANY_TYPE, "any", 1, "x") }; }) },
		{ "unknown field flag", with([](Form& f) {
			f.fields = { variable_field(B_RAW_TYPE, "raw", { "x" }, 2) }; }) },
		{ "empty name", with([](Form& f) { f.fields = { int32_field("", 1) }; }) },
		{ "NUL in a name", with([](Form& f) { f.fields = { int32_field(std::string("a\0b", 3), 1) }; }) },
		{ "name twice", with([](Form& f) { f.fields.push_back(string_field("count", "x")); }) },
		{ "name twice among many", with([](Form& f) {
			// With "count" there are 41 fields before the repeated one, and the earlier "n33" is
			// neither first nor last among them. The pair has to be found in a long list too, not
			// just next to each other.
			for (int i = 0; i < 40; i++)
				f.fields.push_back(int32_field("n" + std::to_string(i), i));
			f.fields.push_back(int32_field("n33", 0)); }) },
		{ "no items", with([](Form& f) { f.fields = { fixed_field(B_INT32_TYPE, "n", 4, "") }; }) },
		{ "int32 of three bytes", with([](Form& f) { f.fields = { fixed_field(B_INT32_TYPE, "n", 3, "abc") }; }) },
		{ "rectangle of eight bytes", with([](Form& f) {
			f.fields = { fixed_field(B_RECT_TYPE, "r", 8, std::string(8, '\0')) }; }) },
		{ "int32 of variable size", with([](Form& f) {
			f.fields = { variable_field(B_INT32_TYPE, "n", { "abcd" }) }; }) },
		{ "bool of 2", with([](Form& f) { f.fields = { fixed_field(B_BOOL_TYPE, "b", 1, "\2") }; }) },
		{ "fixed items of no bytes", with([](Form& f) {
			// A thousand items of no bytes need no room, so comparing the total with the bytes
			// left would not catch this; the item size itself must be refused.
			f.fields = { fixed_field('blob', "z", 0, "", 1000) }; }) },
		{ "fixed items past the end", with([](Form& f) {
			f.fields = { fixed_field(B_INT32_TYPE, "n", 4, "abcd", 2) }; }) },
		{ "fixed items whose size wraps 32 bits", with([](Form& f) {
			// 0x40000001 items of 4 bytes make 0x100000004 bytes. Cut to 32 bits that is 4,
			// exactly the number of bytes present, so the product must be checked in a wider type
			// or by division.
			f.fields = { fixed_field(B_INT32_TYPE, "n", 4, "abcd", 0x40000001) }; }) },
		{ "variable items more than bytes", with([](Form& f) {
			// The head is followed by no items, although each one claimed would need at least the
			// 4 bytes of its length.
			f.fields = { field_head(B_RAW_TYPE, 0, "raw", 0x3fffffff) }; }) },
		{ "variable item past the end", with([](Form& f) {
			std::string field = field_head(B_RAW_TYPE, 0, "raw", 1);
			// Added to a position in 32 bits, this length would wrap round to 16 bytes before it
			// and seem to lie inside the buffer.
			put32(field, 0xfffffff0);
			f.fields = { field + "abc" }; }) },
		{ "text of fixed size", with([](Form& f) {
			f.fields = { fixed_field(B_STRING_TYPE, "s", 2, std::string("a\0", 2)) }; }) },
		{ "text without NUL", with([&](Form& f) {
			f.fields = { variable_field(B_STRING_TYPE, "s", { noNul }) }; }) },
		{ "text of no bytes", with([](Form& f) { f.fields = { variable_field(B_STRING_TYPE, "s", { "" }) }; }) },
		{ "text with a NUL inside", with([&](Form& f) {
			f.fields = { variable_field(B_STRING_TYPE, "s", { innerNul }) }; }) },
		{ "message item that is no message", with([](Form& f) {
			// The text has 28 bytes, as many as a header, so it is not too short to be a message
			// and has to be refused for what it contains.
			f.fields = { variable_field(B_MESSAGE_TYPE, "m", { "not a message at all, really" }) }; }) },
		{ "message item longer than its message", with([](Form& f) {
			f.fields = { variable_field(B_MESSAGE_TYPE, "m", { Form().Bytes() + "x" }) }; }) },
		{ "message item with a bad field", with([](Form& f) {
			// The outer message and the item's length are in order. The defect is found only by
			// checking the fields of the nested message too.
			Form inner;
			inner.fields = { fixed_field(B_BOOL_TYPE, "b", 1, "\7") };
			f.fields = { variable_field(B_MESSAGE_TYPE, "m", { inner.Bytes() }) }; }) },
		{ "specifier without property", with([](Form& f) {
			Form specifier;
			specifier.what = B_DIRECT_SPECIFIER;
			// The field has the right name but holds a number instead of a text, so looking for
			// the name alone is not enough.
			specifier.fields = { int32_field("property", 1) };
			f.specifiers = { specifier.Bytes() };
			f.current = 0; }) },
		{ "specifier cut short", with([](Form& f) {
			// The outer size is calculated after the cut and is therefore correct; the specifier's
			// own size is one more than the bytes that are there.
			std::string specifier = direct_specifier("Frame");
			f.specifiers = { specifier.substr(0, specifier.size() - 1) };
			f.current = 0; }) },
		{ "items seventeen levels deep", nested_items(17) },
		{ "specifiers seventeen levels deep", nested_specifiers(17) },
	};

	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		expect_refused(c.bytes);
	}
}


// These cases are the accepted neighbours of refused ones, such as sixteen levels against
// seventeen, and keep the checks from becoming too strict. Each must also flatten back to the
// bytes it was read from.
TEST(MessageByteForm, WhatIsAtTheLimitsIsRead)
{
	struct Case {
		const char* what;
		std::string bytes;
	} cases[] = {
		{ "items sixteen levels deep", nested_items(16) },
		{ "specifiers sixteen levels deep", nested_specifiers(16) },
		{ "name of 255 bytes", [] { Form f; f.fields = { int32_field(std::string(255, 'n'), 1) }; return f.Bytes(); }() },
		{ "raw fixed items of any type", [] { Form f; f.fields = { fixed_field('blob', "b", 3, "abcdef") }; return f.Bytes(); }() },
		{ "raw item of no bytes", [] { Form f; f.fields = { variable_field('blob', "b", { "" }) }; return f.Bytes(); }() },
		{ "all specifiers popped", [] { Form f; f.specifiers = { direct_specifier("Frame") }; return f.Bytes(); }() },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		BMessage message;
		ASSERT_EQ(message.Unflatten(c.bytes.data(), c.bytes.size()), B_OK);
		std::string again;
		ASSERT_EQ(message.Flatten(&again), B_OK);
		EXPECT_EQ(again, c.bytes) << "bytes that are read flatten to the same bytes";
	}

	// Whether a message is a reply is delivery state, not content.
	BMessage reply(B_REPLY);
	kits::MessageAccess::SetIsReply(reply, true);
	std::string bytes;
	ASSERT_EQ(reply.Flatten(&bytes), B_OK);
	BMessage read;
	ASSERT_EQ(read.Unflatten(bytes.data(), bytes.size()), B_OK);
	EXPECT_FALSE(read.IsReply());
	std::string plain;
	// The same code without the reply mark must give the same bytes, so the mark leaves no trace
	// in them.
	ASSERT_EQ(BMessage(B_REPLY).Flatten(&plain), B_OK);
	EXPECT_EQ(bytes, plain);
}


TEST(MessageByteForm, FindMessageReadsIntoItsOwnMessage)
{
	BMessage outer('outr');
	BMessage inner('innr');
	inner.AddString("text", "inside");
	outer.AddMessage("inner", &inner);
	// The message found is an item of the one it is read into. The item has to be read completely
	// before the old content goes, or its bytes would vanish while still in use.
	ASSERT_EQ(outer.FindMessage("inner", &outer), B_OK);
	EXPECT_EQ(outer.what, (uint32)'innr');
	const char* text;
	ASSERT_EQ(outer.FindString("text", &text), B_OK);
	EXPECT_STREQ(text, "inside");
}

}	// namespace
