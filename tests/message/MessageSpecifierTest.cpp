// The specifier stack of a BMessage: the kinds the scripting requests use,
// the current one, popping, and the stack through copies and the byte form.
#include <gtest/gtest.h>

#include <Message.h>

#include <cstring>
#include <string>

namespace {

// Checks the specifier stack by comparing each entry with an expected kind, property and, where
// the kind has one, index or name. One helper compares a single specifier; a second fetches the
// current one through GetCurrentSpecifier and passes it to the first. The tests mostly start from
// a request with two specifiers and then pop, add, copy or flatten it. Entries stay in the list
// when popped, and only the current position moves, which is why position and content are checked
// together.
struct Expected {
	int32 what;
	const char* property;
	int32 index;			// for index specifiers
	const char* name;		// for name specifiers
};


// Requires the field that belongs to the kind and refuses the other one, so an index specifier
// that also carried a name would fail. The function returns void because ASSERT macros need that;
// a failed ASSERT leaves this helper only, and the calling test goes on.
void
expect_specifier(const BMessage& specifier, const Expected& expected)
{
	EXPECT_EQ((int32)specifier.what, expected.what);
	const char* property;
	ASSERT_EQ(specifier.FindString("property", &property), B_OK);
	EXPECT_STREQ(property, expected.property);
	int32 index;
	const char* name;
	if (expected.what == B_INDEX_SPECIFIER) {
		ASSERT_EQ(specifier.FindInt32("index", &index), B_OK);
		EXPECT_EQ(index, expected.index);
	} else {
		EXPECT_FALSE(specifier.HasName("index"));
	}
	if (expected.what == B_NAME_SPECIFIER) {
		ASSERT_EQ(specifier.FindString("name", &name), B_OK);
		EXPECT_STREQ(name, expected.name);
	} else {
		EXPECT_FALSE(specifier.HasName("name"));
	}
}


void
expect_current(const BMessage& message, int32 expectedIndex,
	const Expected& expected)
{
	// Neither value is a valid position or an expected kind, so an output that GetCurrentSpecifier
	// left unset shows up in the comparison.
	int32 index = -7, what = -7;
	BMessage specifier;
	const char* property = nullptr;
	ASSERT_EQ(message.GetCurrentSpecifier(&index, &specifier, &what, &property), B_OK);
	EXPECT_EQ(index, expectedIndex);
	EXPECT_EQ(what, expected.what);
	EXPECT_STREQ(property, expected.property);
	expect_specifier(specifier, expected);
}


// The watcher's title request: the property first, then the window.
BMessage
title_request()
{
	BMessage request(B_GET_PROPERTY);
	// EXPECT is used because this function returns a value, which an ASSERT does not allow. Title
	// gets position 0 and Window position 1, so Window is current.
	EXPECT_EQ(request.AddSpecifier("Title"), B_OK);
	EXPECT_EQ(request.AddSpecifier("Window", 2), B_OK);
	return request;
}


const Expected kTitle = { B_DIRECT_SPECIFIER, "Title", 0, nullptr };
const Expected kWindow = { B_INDEX_SPECIFIER, "Window", 2, nullptr };


TEST(MessageSpecifiers, TheLastAddedIsResolvedFirstAndPoppingWalksDown)
{
	BMessage request = title_request();
	EXPECT_TRUE(request.HasSpecifiers());
	expect_current(request, 1, kWindow);

	ASSERT_EQ(request.PopSpecifier(), B_OK);
	expect_current(request, 0, kTitle);

	ASSERT_EQ(request.PopSpecifier(), B_OK);
	EXPECT_FALSE(request.HasSpecifiers());
	int32 index;
	// With all specifiers popped the two calls fail differently: asking for the current one is
	// B_BAD_SCRIPT_SYNTAX, popping once more is B_BAD_VALUE.
	EXPECT_EQ(request.GetCurrentSpecifier(&index), B_BAD_SCRIPT_SYNTAX);
	EXPECT_EQ(request.PopSpecifier(), B_BAD_VALUE);

	// Popped ones are still listed, in the order they were added.
	ASSERT_EQ(request.CountSpecifiers(), 2);
	BMessage specifier;
	ASSERT_EQ(request.SpecifierAt(0, &specifier), B_OK);
	expect_specifier(specifier, kTitle);
	ASSERT_EQ(request.SpecifierAt(1, &specifier), B_OK);
	expect_specifier(specifier, kWindow);
	EXPECT_EQ(request.SpecifierAt(2, &specifier), B_BAD_INDEX);
	EXPECT_EQ(request.SpecifierAt(-1, &specifier), B_BAD_INDEX);
	EXPECT_FALSE(request.IsEmpty()) << "popped specifiers are still there";
}


TEST(MessageSpecifiers, EveryKindOfAdd)
{
	BMessage request(B_GET_PROPERTY);
	ASSERT_EQ(request.AddSpecifier("Window", "My Bank"), B_OK);
	expect_current(request, 0, { B_NAME_SPECIFIER, "Window", 0, "My Bank" });

	BMessage custom(B_REVERSE_INDEX_SPECIFIER);
	custom.AddString("property", "View");
	custom.AddInt32("index", 1);
	ASSERT_EQ(request.AddSpecifier(&custom), B_OK);
	// Changed after the add, so the HasName check below fails if the stack refers to the caller's
	// message.
	custom.AddInt32("later", 1);		// the stack has its own copy
	BMessage current;
	int32 index, what;
	const char* property;
	ASSERT_EQ(request.GetCurrentSpecifier(&index, &current, &what, &property), B_OK);
	EXPECT_EQ(index, 1);
	EXPECT_EQ(what, B_REVERSE_INDEX_SPECIFIER);
	EXPECT_STREQ(property, "View");
	EXPECT_FALSE(current.HasName("later"));

	// The casts choose between the overloads, as a bare nullptr would fit more than one of them.
	EXPECT_EQ(request.AddSpecifier((const char*)nullptr), B_BAD_VALUE);
	EXPECT_EQ(request.AddSpecifier(""), B_BAD_VALUE);
	EXPECT_EQ(request.AddSpecifier("Window", (const char*)nullptr), B_BAD_VALUE);
	EXPECT_EQ(request.AddSpecifier((const BMessage*)nullptr), B_BAD_VALUE);
	EXPECT_EQ(request.CountSpecifiers(), 2) << "refused adds leave no trace";

	// A message may take a copy of itself as a specifier.
	BMessage self(B_DIRECT_SPECIFIER);
	self.AddString("property", "Self");
	ASSERT_EQ(self.AddSpecifier(&self), B_OK);
	BMessage added;
	ASSERT_EQ(self.SpecifierAt(0, &added), B_OK);
	// The copy is taken before the message gains its new specifier, so it holds the property but
	// no specifier; otherwise the message would contain itself.
	EXPECT_EQ(added.CountSpecifiers(), 0);
	EXPECT_TRUE(added.HasName("property"));
}


TEST(MessageSpecifiers, ASpecifierCanBeCopiedIntoItsOwnMessage)
{
	BMessage request = title_request();
	int32 index;
	// Source and target are the same object, so the specifier has to be taken out before the
	// message holding it is overwritten. Afterwards the request is the Window specifier itself.
	ASSERT_EQ(request.GetCurrentSpecifier(&index, &request), B_OK);
	expect_specifier(request, kWindow);

	request = title_request();
	ASSERT_EQ(request.SpecifierAt(0, &request), B_OK);
	expect_specifier(request, kTitle);
}


TEST(MessageSpecifiers, AddingAfterAPopMakesTheNewOneCurrent)
{
	BMessage request = title_request();
	request.PopSpecifier();
	request.PopSpecifier();
	ASSERT_EQ(request.AddSpecifier("Frame"), B_OK);
	// The popped entries keep positions 0 and 1, so Frame lands at 2. One pop then steps to 1,
	// which makes the already popped Window current again.
	expect_current(request, 2, { B_DIRECT_SPECIFIER, "Frame", 0, nullptr });
	request.PopSpecifier();
	expect_current(request, 1, kWindow);
}


TEST(MessageSpecifiers, CopiesAndTheByteFormKeepTheStackAndTheCurrentOne)
{
	BMessage request = title_request();
	request.AddBool("shortcut", false);
	// One pop leaves position 0 current out of two entries. A copy that dropped popped entries
	// would fail the count, and one that reset the position would report 1.
	request.PopSpecifier();

	std::string bytes;
	ASSERT_EQ(request.Flatten(&bytes), B_OK);
	BMessage unflattened;
	ASSERT_EQ(unflattened.Unflatten(bytes.data(), bytes.size()), B_OK);
	BMessage copy(request);
	BMessage assigned;
	assigned = request;

	for (const BMessage* message : { &copy, &assigned, &unflattened }) {
		SCOPED_TRACE(message == &copy ? "copy" : message == &assigned ? "assigned" : "unflattened");
		ASSERT_EQ(message->CountSpecifiers(), 2);
		expect_current(*message, 0, kTitle);
		BMessage top;
		message->SpecifierAt(1, &top);
		expect_specifier(top, kWindow);
		// Starts as the opposite of the stored value, so a FindBool that succeeds without writing
		// it is noticed.
		bool shortcut = true;
		EXPECT_EQ(message->FindBool("shortcut", &shortcut), B_OK);
		EXPECT_FALSE(shortcut);
	}
}

}	// namespace
