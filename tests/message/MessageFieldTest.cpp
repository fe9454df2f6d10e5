// Fields of a BMessage: every type kept exactly through copies and the byte
// form, the answers of Find, Add and Replace, names and their order.
#include <gtest/gtest.h>

#include <Message.h>
#include <String.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

// The leading zero byte would cut this short if it were handled as C text, and 0xff has its high
// bit set. The cast is there because 0xff does not fit a signed char in a braced initializer.
const char kRaw[] = { 0x00, 0x7f, (char)0xff };

// A message with several items of every type, under several names.
BMessage
every_type()
{
	// The adds below make 14 names, however many items each one holds. expect_every_type() repeats
	// the names, values and count by hand, so a change here needs the same change there.
	BMessage message('TEST');
	EXPECT_EQ(message.AddBool("bool", true), B_OK);
	EXPECT_EQ(message.AddBool("bool", false), B_OK);
	// The integers sit at the ends of their ranges, so a field kept in a narrower type, or one
	// that loses its sign, reads back wrong.
	EXPECT_EQ(message.AddInt8("int8", -128), B_OK);
	EXPECT_EQ(message.AddInt16("int16", 32767), B_OK);
	EXPECT_EQ(message.AddInt32("int32", std::numeric_limits<int32>::min()), B_OK);
	EXPECT_EQ(message.AddInt32("int32", 7), B_OK);
	EXPECT_EQ(message.AddInt32("int32", -1), B_OK);
	EXPECT_EQ(message.AddInt64("int64", std::numeric_limits<int64>::max()), B_OK);
	// -0.5 has an exact binary form, so the check can compare with == instead of a tolerance. The
	// 1e300 below is beyond the range of a float and would not survive being narrowed to one.
	EXPECT_EQ(message.AddFloat("float", -0.5f), B_OK);
	EXPECT_EQ(message.AddFloat("float", std::numeric_limits<float>::infinity()), B_OK);
	EXPECT_EQ(message.AddDouble("double", 1e300), B_OK);
	EXPECT_EQ(message.AddString("string", "My Bank"), B_OK);
	// An empty text is an item in its own right: it has to keep its place at index 1, or the long
	// text would move down from index 2.
	EXPECT_EQ(message.AddString("string", ""), B_OK);
	EXPECT_EQ(message.AddString("string", BString("a longer text that does not fit inline")), B_OK);
	EXPECT_EQ(message.AddString("other string", "x"), B_OK);
	EXPECT_EQ(message.AddPoint("point", BPoint(1.5f, -2)), B_OK);
	EXPECT_EQ(message.AddRect("rect", BRect(100, 80, 400, 200)), B_OK);
	EXPECT_EQ(message.AddRect("rect", BRect()), B_OK);
	EXPECT_EQ(message.AddData("raw", 'blob', kRaw, sizeof(kRaw)), B_OK);
	EXPECT_EQ(message.AddData("raw", 'blob', kRaw, sizeof(kRaw)), B_OK);
	// The last argument says that items need not share one size. Without it the lengths 1, 0 and 3
	// could not stand under one name; AddRefusesWhatCannotBeKept shows both a differing size and
	// an empty item being refused in a fixed field.
	EXPECT_EQ(message.AddData("varied", B_RAW_TYPE, kRaw, 1, false), B_OK);
	EXPECT_EQ(message.AddData("varied", B_RAW_TYPE, kRaw, 0, false), B_OK);
	EXPECT_EQ(message.AddData("varied", B_RAW_TYPE, kRaw, 3, false), B_OK);

	// The message 'most' goes in twice, once inside 'innr' and once directly, so both a nested
	// message and a second item of the message type are covered.
	BMessage inner('innr');
	inner.AddString("title", "inner");
	BMessage innermost('most');
	innermost.AddInt32("deep", 3);
	inner.AddMessage("nested", &innermost);
	EXPECT_EQ(message.AddMessage("message", &inner), B_OK);
	EXPECT_EQ(message.AddMessage("message", &innermost), B_OK);
	return message;
}


// Checks a message against what every_type() adds, item by item. It returns void because the
// ASSERT macros leave the function with a plain return. Such a failure ends only this function,
// and the calling test goes on, so callers set a SCOPED_TRACE to show which message was being
// checked.
void
expect_every_type(const BMessage& message)
{
	EXPECT_EQ(message.what, (uint32)'TEST');
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 14);

	bool b;
	EXPECT_EQ(message.FindBool("bool", 0, &b), B_OK); EXPECT_TRUE(b);
	EXPECT_EQ(message.FindBool("bool", 1, &b), B_OK); EXPECT_FALSE(b);
	int8 i8;
	EXPECT_EQ(message.FindInt8("int8", &i8), B_OK); EXPECT_EQ(i8, -128);
	int16 i16;
	EXPECT_EQ(message.FindInt16("int16", &i16), B_OK); EXPECT_EQ(i16, 32767);
	int32 i32;
	EXPECT_EQ(message.FindInt32("int32", 0, &i32), B_OK);
	EXPECT_EQ(i32, std::numeric_limits<int32>::min());
	EXPECT_EQ(message.FindInt32("int32", 1, &i32), B_OK); EXPECT_EQ(i32, 7);
	EXPECT_EQ(message.FindInt32("int32", 2, &i32), B_OK); EXPECT_EQ(i32, -1);
	int64 i64;
	EXPECT_EQ(message.FindInt64("int64", &i64), B_OK);
	EXPECT_EQ(i64, std::numeric_limits<int64>::max());
	float f;
	EXPECT_EQ(message.FindFloat("float", 0, &f), B_OK); EXPECT_EQ(f, -0.5f);
	// Only infinity as such is checked here, not its sign.
	EXPECT_EQ(message.FindFloat("float", 1, &f), B_OK); EXPECT_TRUE(std::isinf(f));
	double d;
	EXPECT_EQ(message.FindDouble("double", &d), B_OK); EXPECT_EQ(d, 1e300);

	const char* text;
	EXPECT_EQ(message.FindString("string", 0, &text), B_OK); EXPECT_STREQ(text, "My Bank");
	EXPECT_EQ(message.FindString("string", 1, &text), B_OK); EXPECT_STREQ(text, "");
	BString string;
	EXPECT_EQ(message.FindString("string", 2, &string), B_OK);
	EXPECT_STREQ(string.String(), "a longer text that does not fit inline");
	EXPECT_EQ(message.FindString("other string", &string), B_OK);
	EXPECT_STREQ(string.String(), "x");

	BPoint point;
	EXPECT_EQ(message.FindPoint("point", &point), B_OK);
	EXPECT_EQ(point, BPoint(1.5f, -2));
	BRect rect;
	EXPECT_EQ(message.FindRect("rect", 0, &rect), B_OK);
	EXPECT_EQ(rect, BRect(100, 80, 400, 200));
	EXPECT_EQ(message.FindRect("rect", 1, &rect), B_OK);
	EXPECT_EQ(rect, BRect());

	const void* data;
	ssize_t size;
	for (int32 i = 0; i < 2; i++) {
		// This is an ASSERT because the next line reads data and size, which a failed find may
		// leave unset.
		ASSERT_EQ(message.FindData("raw", 'blob', i, &data, &size), B_OK);
		// Both strings are built with an explicit length, so the comparison goes past the zero
		// byte at the start and covers all three bytes.
		EXPECT_EQ(std::string((const char*)data, size), std::string(kRaw, 3));
	}
	// The lengths in the order every_type() added them. Each item is a prefix of kRaw, so the
	// expected bytes are the first 1, 0 or 3 of it.
	ssize_t sizes[] = { 1, 0, 3 };
	for (int32 i = 0; i < 3; i++) {
		ASSERT_EQ(message.FindData("varied", B_ANY_TYPE, i, &data, &size), B_OK);
		EXPECT_EQ(std::string((const char*)data, size), std::string(kRaw, sizes[i]));
	}

	BMessage inner, innermost;
	ASSERT_EQ(message.FindMessage("message", 0, &inner), B_OK);
	EXPECT_EQ(inner.what, (uint32)'innr');
	EXPECT_EQ(inner.FindString("title", &text), B_OK); EXPECT_STREQ(text, "inner");
	ASSERT_EQ(inner.FindMessage("nested", &innermost), B_OK);
	EXPECT_EQ(innermost.FindInt32("deep", &i32), B_OK); EXPECT_EQ(i32, 3);
	ASSERT_EQ(message.FindMessage("message", 1, &innermost), B_OK);
	EXPECT_EQ(innermost.what, (uint32)'most');
}


TEST(MessageFields, EveryTypeSurvivesCopiesAndTheByteForm)
{
	BMessage original = every_type();
	// This trace stands outside the inner blocks and so lasts for the whole test. A failure
	// further down shows it together with the trace of its own block.
	SCOPED_TRACE("original");
	expect_every_type(original);

	{
		SCOPED_TRACE("copy");
		BMessage copy(original);
		expect_every_type(copy);
	}
	{
		SCOPED_TRACE("assigned over other content");
		// The target starts with an "int32" item and a specifier, neither of which may outlive the
		// assignment. If fields were merged, index 0 of "int32" could read 1 instead of the
		// minimum, and HasSpecifiers() would still be true.
		BMessage assigned('othr');
		assigned.AddInt32("int32", 1);
		assigned.AddSpecifier("Window");
		assigned = original;
		expect_every_type(assigned);
		EXPECT_FALSE(assigned.HasSpecifiers());
	}
	{
		SCOPED_TRACE("unflattened");
		std::string bytes;
		ASSERT_EQ(original.Flatten(&bytes), B_OK);
		EXPECT_EQ((ssize_t)bytes.size(), original.FlattenedSize());
		BMessage unflattened;
		ASSERT_EQ(unflattened.Unflatten(bytes.data(), bytes.size()), B_OK);
		expect_every_type(unflattened);

		// Flattening what was read back has to give the same bytes, which also covers what the
		// finds do not look at, such as the order of the fields.
		std::string again;
		ASSERT_EQ(unflattened.Flatten(&again), B_OK);
		EXPECT_EQ(again, bytes);
	}
}


TEST(MessageFields, FindAnswersByNameTypeAndIndex)
{
	BMessage message;
	message.AddInt32("count", 1);
	message.AddInt32("count", 2);
	message.AddString("text", "t");
	// A marker value: each case that is handed this variable is expected to fail, so 99 must still
	// be there after the loop.
	int32 value = 99;
	const char* text;
	const void* data;
	ssize_t size;

	// The finds are stored as lambdas that capture by reference, and run only in the loop below.
	// The last case is the one that succeeds, and the checks after the loop read the data and size
	// it leaves, so it has to stay last.
	struct Case {
		const char* what;
		std::function<status_t()> find;
		status_t expected;
	} cases[] = {
		{ "missing name", [&] { return message.FindInt32("none", &value); }, B_NAME_NOT_FOUND },
		{ "NULL name", [&] { return message.FindInt32(nullptr, &value); }, B_BAD_VALUE },
		{ "other type", [&] { return message.FindInt32("text", &value); }, B_BAD_TYPE },
		{ "other size of int", [&] { int64 v; return message.FindInt64("count", &v); }, B_BAD_TYPE },
		{ "text as int", [&] { return message.FindString("count", &text); }, B_BAD_TYPE },
		{ "index past the items", [&] { return message.FindInt32("count", 2, &value); }, B_BAD_INDEX },
		{ "negative index", [&] { return message.FindInt32("count", -1, &value); }, B_BAD_INDEX },
		{ "data of another type", [&] { return message.FindData("count", B_STRING_TYPE, &data, &size); }, B_BAD_TYPE },
		{ "data of any type", [&] { return message.FindData("count", B_ANY_TYPE, 1, &data, &size); }, B_OK },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.find(), c.expected);
	}
	EXPECT_EQ(value, 99) << "a failed find leaves the value alone";
	// From the "data of any type" case: index 1 of "count" is the second int32, four bytes holding
	// 2.
	EXPECT_EQ(size, 4);
	EXPECT_EQ(*(const int32*)data, 2);
}


TEST(MessageFields, AddRefusesWhatCannotBeKept)
{
	BMessage message;
	ASSERT_EQ(message.AddInt32("number", 1), B_OK);
	ASSERT_EQ(message.AddData("fixed", 'blob', "abcd", 4), B_OK);
	// The longest name accepted. One more "n" makes 256 bytes and is refused, so the two cases
	// mark both sides of the limit.
	std::string longest(255, 'n');
	BMessage badSpecifier;
	// Text data has to end in its only NUL. The first array has none; the second ends in one but
	// has another at index 1, so its text would read back as just "a".
	const char noNul[] = { 'a', 'b' };
	const char innerNul[] = { 'a', '\0', 'b', '\0' };
	const uint8 two = 2;

	// The cases run in order on the same message, so an accepted add stays in it for the later
	// ones. Only the name of 255 bytes is accepted, and that adds the third name counted at the
	// end.
	struct Case {
		const char* what;
		std::function<status_t()> add;
		status_t expected;
	} cases[] = {
		{ "another type under a name", [&] { return message.AddString("number", "1"); }, B_BAD_TYPE },
		{ "another int size under a name", [&] { return message.AddInt64("number", 1); }, B_BAD_TYPE },
		{ "NULL name", [&] { return message.AddInt32(nullptr, 1); }, B_BAD_VALUE },
		{ "empty name", [&] { return message.AddInt32("", 1); }, B_BAD_VALUE },
		{ "name of 256 bytes", [&] { return message.AddInt32((longest + "n").c_str(), 1); }, B_BAD_VALUE },
		{ "name of 255 bytes", [&] { return message.AddInt32(longest.c_str(), 1); }, B_OK },
		{ "NULL text", [&] { return message.AddString("t", (const char*)nullptr); }, B_BAD_VALUE },
		{ "NULL message", [&] { return message.AddMessage("m", nullptr); }, B_BAD_VALUE },
		{ "the any type", [&] { return message.AddData("any", B_ANY_TYPE, "x", 1); }, B_BAD_TYPE },
		{ "other size in a fixed field", [&] { return message.AddData("fixed", 'blob', "abc", 3); }, B_BAD_VALUE },
		{ "fixed item of no bytes", [&] { return message.AddData("empty", 'blob', "", 0); }, B_BAD_VALUE },
		{ "negative size", [&] { return message.AddData("neg", 'blob', "", -1); }, B_BAD_VALUE },
		{ "int32 data of 3 bytes", [&] { return message.AddData("i", B_INT32_TYPE, "abc", 3); }, B_BAD_VALUE },
		{ "bool data of 2", [&] { return message.AddData("b", B_BOOL_TYPE, &two, 1); }, B_BAD_VALUE },
		{ "text data without NUL", [&] { return message.AddData("s", B_STRING_TYPE, noNul, 2, false); }, B_BAD_VALUE },
		{ "text data with a NUL inside", [&] { return message.AddData("s", B_STRING_TYPE, innerNul, 4, false); }, B_BAD_VALUE },
		{ "message data that is no message", [&] { return message.AddData("m", B_MESSAGE_TYPE, "junk", 4, false); }, B_BAD_VALUE },
		{ "specifier without property", [&] { return message.AddSpecifier(&badSpecifier); }, B_BAD_VALUE },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.add(), c.expected);
	}

	// Nothing refused was kept, and what was kept reads back.
	BMessage copy;
	std::string bytes;
	ASSERT_EQ(message.Flatten(&bytes), B_OK);
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
	// The three are "number", "fixed" and the name of 255 bytes. A refused add that left an empty
	// field behind would raise the count.
	EXPECT_EQ(copy.CountNames(B_ANY_TYPE), 3);
	EXPECT_TRUE(copy.HasName(longest.c_str()));
	EXPECT_EQ(copy.CountSpecifiers(), 0);
}


TEST(MessageFields, DataOfTheKitsTypesIsCheckedAndReadLikeTheirOwnAdds)
{
	BMessage built;
	const char text[] = "text";
	// sizeof(text) is 5, the four letters and the NUL that text data must end with.
	ASSERT_EQ(built.AddData("s", B_STRING_TYPE, text, sizeof(text), false), B_OK);
	BRect rect(1, 2, 3, 4);
	ASSERT_EQ(built.AddData("r", B_RECT_TYPE, &rect, sizeof(rect), false), B_OK);
	BMessage inner('innr');
	std::string flat;
	inner.Flatten(&flat);
	// A message given as data has to be in its byte form, as Flatten() writes it; other bytes are
	// refused, as the "junk" case above shows.
	ASSERT_EQ(built.AddData("m", B_MESSAGE_TYPE, flat.data(), flat.size(), false), B_OK);

	const char* found;
	EXPECT_EQ(built.FindString("s", &found), B_OK);
	EXPECT_STREQ(found, "text");
	BRect foundRect;
	EXPECT_EQ(built.FindRect("r", &foundRect), B_OK);
	EXPECT_EQ(foundRect, rect);
	EXPECT_EQ(built.FindMessage("m", &inner), B_OK);
	EXPECT_EQ(inner.what, (uint32)'innr');
	// A rectangle is fixed in size whatever the caller said.
	EXPECT_EQ(built.AddData("r", B_RECT_TYPE, &rect, 8, false), B_BAD_VALUE);
}


// Each replaced text or number has a second item behind it, so a replacement that reaches too far
// shows up. The text first grows and then shrinks, because either change of length could disturb
// the item that follows.
TEST(MessageFields, ReplaceChangesTheFirstItemOnly)
{
	BMessage message;
	message.AddString("text", "short");
	message.AddString("text", "second");
	message.AddInt32("number", 1);
	message.AddInt32("number", 2);
	message.AddRect("frame", BRect(0, 0, 1, 1));

	EXPECT_EQ(message.ReplaceString("text", "a much longer first text"), B_OK);
	EXPECT_EQ(message.ReplaceInt32("number", 10), B_OK);
	EXPECT_EQ(message.ReplaceRect("frame", BRect(5, 6, 7, 8)), B_OK);
	const char* text;
	message.FindString("text", 0, &text);
	EXPECT_STREQ(text, "a much longer first text");
	message.FindString("text", 1, &text);
	EXPECT_STREQ(text, "second");
	EXPECT_EQ(message.ReplaceString("text", "s"), B_OK);
	message.FindString("text", 0, &text);
	EXPECT_STREQ(text, "s");
	message.FindString("text", 1, &text);
	EXPECT_STREQ(text, "second");
	int32 number;
	message.FindInt32("number", 0, &number);
	EXPECT_EQ(number, 10);
	message.FindInt32("number", 1, &number);
	EXPECT_EQ(number, 2);
	BRect frame;
	message.FindRect("frame", &frame);
	EXPECT_EQ(frame, BRect(5, 6, 7, 8));

	// Replacing neither creates a missing field nor changes the type of an existing one.
	EXPECT_EQ(message.ReplaceInt32("none", 1), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.ReplaceInt32("text", 1), B_BAD_TYPE);
	EXPECT_EQ(message.ReplaceBool("number", true), B_BAD_TYPE);

	// The items that were not replaced still read back from the byte form.
	std::string bytes;
	message.Flatten(&bytes);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
	copy.FindString("text", 1, &text);
	EXPECT_STREQ(text, "second");
}


// Adding to an existing name keeps its place, while a name removed and added again goes to the
// end. So a, b, c, a, then b removed and added, gives a, c, b.
TEST(MessageFields, NamesKeepTheOrderTheyWereFirstAddedIn)
{
	BMessage message;
	message.AddInt32("a", 1);
	message.AddString("b", "b");
	message.AddInt32("c", 1);
	message.AddInt32("a", 2);
	ASSERT_EQ(message.RemoveName("b"), B_OK);
	message.AddString("b", "again");

	const char* name;
	type_code type;
	int32 count;
	const char* expected[] = { "a", "c", "b" };
	for (int32 i = 0; i < 3; i++) {
		ASSERT_EQ(message.GetInfo(B_ANY_TYPE, i, &name, &type, &count), B_OK);
		EXPECT_STREQ(name, expected[i]);
	}
	EXPECT_EQ(message.GetInfo(B_ANY_TYPE, 3, &name, &type), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_ANY_TYPE, -1, &name, &type), B_BAD_INDEX);

	// With a type given, the index counts only names of that type: "a" is 0 and "c" is 1. Index 2
	// is therefore out of range, although "b" is a third name in the message.
	ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "c");
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 2, &name, &type), B_BAD_INDEX);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_STRING_TYPE), 1);
	EXPECT_EQ(message.CountNames(B_RECT_TYPE), 0);

	ASSERT_EQ(message.GetInfo("a", &type, &count), B_OK);
	EXPECT_EQ(type, (type_code)B_INT32_TYPE);
	// This counts the items under the name, here the values 1 and 2.
	EXPECT_EQ(count, 2);
	EXPECT_EQ(message.GetInfo("none", &type), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.RemoveName("none"), B_NAME_NOT_FOUND);
	EXPECT_TRUE(message.HasName("c"));
	EXPECT_FALSE(message.HasName("none"));
}


// A message of many fields finds each by its name (through an index of the
// names, which every change has to keep right): after adds, a removal in the
// middle, a copy, the byte form, and when emptied and filled again.
TEST(MessageFields, ManyFieldsAreFoundByNameAfterEveryKindOfChange)
{
	const int32 kFields = 3000;
	BMessage message('many');
	for (int32 i = 0; i < kFields; i++)
		ASSERT_EQ(message.AddInt32(("f" + std::to_string(i)).c_str(), i), B_OK);
	// A second item of an existing name adds no field.
	ASSERT_EQ(message.AddInt32("f7", -7), B_OK);
	ASSERT_EQ(message.RemoveName("f1500"), B_OK);

	// The lambda returns nothing so that ASSERT can be used in it; a failed ASSERT leaves only the
	// lambda, and the test carries on with the next message. 3000 names were added and one
	// removed, so 2999 are expected.
	auto expectFields = [&](const BMessage& m, const char* what) {
		SCOPED_TRACE(what);
		ASSERT_EQ(m.CountNames(B_ANY_TYPE), kFields - 1);
		for (int32 i = 0; i < kFields; i++) {
			std::string name = "f" + std::to_string(i);
			int32 value = -1;
			if (i == 1500) {
				EXPECT_FALSE(m.HasName(name.c_str()));
				continue;
			}
			ASSERT_EQ(m.FindInt32(name.c_str(), &value), B_OK) << name;
			EXPECT_EQ(value, i);
		}
		int32 second;
		EXPECT_EQ(m.FindInt32("f7", 1, &second), B_OK);
		EXPECT_EQ(second, -7);
		// The names run from f0 to f2999, so this is the first one past the end.
		EXPECT_FALSE(m.HasName("f3000"));
		const char* name;
		type_code type;
		// f0 to f1499 hold the positions 0 to 1499. With f1500 gone, f1501 has moved up to
		// position 1500, which shows that the removal closed the gap and kept the order.
		ASSERT_EQ(m.GetInfo(B_ANY_TYPE, 1500, &name, &type), B_OK);
		EXPECT_STREQ(name, "f1501");
	};
	expectFields(message, "built");
	expectFields(BMessage(message), "copied");

	std::string flat;
	ASSERT_EQ(message.Flatten(&flat), B_OK);
	BMessage read;
	ASSERT_EQ(read.Unflatten(flat.data(), (ssize_t)flat.size()), B_OK);
	expectFields(read, "read back");

	// Emptied and filled with a few fields, then with other names.
	read.MakeEmpty();
	// An index of names that was not cleared along with the fields would still answer for f1 here.
	EXPECT_FALSE(read.HasName("f1"));
	read.AddInt32("only", 1);
	EXPECT_TRUE(read.HasName("only"));
	for (int32 i = 0; i < 100; i++)
		read.AddInt32(("g" + std::to_string(i)).c_str(), i);
	int32 value;
	EXPECT_EQ(read.FindInt32("g99", &value), B_OK);
	EXPECT_EQ(read.FindInt32("only", &value), B_OK);
	EXPECT_FALSE(read.HasName("f99"));
}


TEST(MessageFields, MakeEmptyKeepsOnlyTheCode)
{
	BMessage message(B_GET_PROPERTY);
	EXPECT_TRUE(message.IsEmpty());
	message.AddInt32("n", 1);
	// Specifiers are counted apart from the named fields, so both counts are checked after
	// emptying.
	message.AddSpecifier("Frame");
	message.AddSpecifier("Window", 3);
	EXPECT_FALSE(message.IsEmpty());

	ASSERT_EQ(message.MakeEmpty(), B_OK);
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.what, (uint32)B_GET_PROPERTY);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 0);
	EXPECT_EQ(message.CountSpecifiers(), 0);
	int32 index;
	EXPECT_EQ(message.GetCurrentSpecifier(&index), B_BAD_SCRIPT_SYNTAX);

	// Filled again, as the watcher does on every poll.
	message.AddSpecifier("Title");
	message.AddSpecifier("Window", 4);
	BMessage specifier;
	ASSERT_EQ(message.GetCurrentSpecifier(&index, &specifier), B_OK);
	// The specifier added last is the current one. Of the two added here, "Window" is at index 1,
	// and its own number, 4, is stored in it as "index".
	EXPECT_EQ(index, 1);
	int32 window;
	EXPECT_EQ(specifier.FindInt32("index", &window), B_OK);
	EXPECT_EQ(window, 4);
}


// A pointer from FindString() has to stay valid while other fields are added or removed, so the
// text cannot lie in memory that moves with the field list.
TEST(MessageFields, TextsStayWhereFindStringPutThemWhileOtherFieldsChange)
{
	BMessage message;
	message.AddString("title", "Kept");
	const char* title;
	ASSERT_EQ(message.FindString("title", &title), B_OK);
	// Enough other fields to make the field list move in memory.
	for (int i = 0; i < 100; i++)
		message.AddInt32(("field " + std::to_string(i)).c_str(), i);
	message.RemoveName("field 0");
	EXPECT_STREQ(title, "Kept");
}


TEST(MessageFields, NestingStopsAtItsLimit)
{
	// Sixteen levels below the top are allowed, as items and as specifiers.
	BMessage chain('lvl0');
	// Each round wraps the chain once more, so after round n it has n levels below the top. All
	// sixteen adds must succeed.
	for (int level = 1; level <= 16; level++) {
		BMessage outer('nest');
		ASSERT_EQ(outer.AddMessage("inner", &chain), B_OK) << level;
		chain = outer;
	}
	BMessage tooDeep;
	// Wrapping the chain again would put a seventeenth level below the top.
	EXPECT_EQ(tooDeep.AddMessage("inner", &chain), B_BAD_VALUE);
	// A specifier without a property is refused with the same B_BAD_VALUE. Giving it one leaves
	// the depth as the reason for the refusal.
	chain.AddString("property", "Deep");
	EXPECT_EQ(tooDeep.AddSpecifier(&chain), B_BAD_VALUE);

	std::string bytes;
	ASSERT_EQ(chain.Flatten(&bytes), B_OK);
	BMessage copy;
	ASSERT_EQ(copy.Unflatten(bytes.data(), bytes.size()), B_OK);
	// The limit also holds for a message handed over as bytes, so the depth has to be found from
	// the data itself. The chain alone is within the limit, which is why it could be flattened and
	// read back just before.
	EXPECT_EQ(tooDeep.AddData("inner", B_MESSAGE_TYPE, bytes.data(), bytes.size(), false),
		B_BAD_VALUE);

	// Removing the deep field makes room again.
	ASSERT_EQ(copy.RemoveName("inner"), B_OK);
	// Only "property" is left in the copy, so it has no levels below it and fits again.
	EXPECT_EQ(tooDeep.AddMessage("inner", &copy), B_OK);
}

}	// namespace
