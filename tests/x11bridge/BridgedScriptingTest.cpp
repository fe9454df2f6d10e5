// The scripting answers of a bridged program, from a copy of the display
// made by hand: every request in the form hey and tobrel send it, every
// answer in the platform's reply forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <Message.h>

#include "BridgedScripting.h"
#include "CapturingReplyRoute.h"
#include "ReplyRoute.h"
#include "ScriptingRequests.h"

using kits::BridgedClient;
using kits::BridgedScripting;
using kits::BridgedWindow;
using kits::DisplaySnapshot;

namespace {

// The two clients are keyed in different ways, one by process id and one by connection, so the
// copy holds both kinds of key side by side.
const kits::ClientKey kClient = kits::MakeClientKey(kits::kGroupedByPid, 4711);
const kits::ClientKey kOtherClient
	= kits::MakeClientKey(kits::kGroupedByConnection, 0x400000);

BridgedWindow
MakeWindow(uint32 id, const char* title, BRect frame, bool active,
	bool deletable)
{
	// Only the five fields below are set; whatever else a BridgedWindow holds keeps its default.
	BridgedWindow window;
	window.window = id;
	window.title = title;
	window.frame = frame;
	window.active = active;
	window.deletable = deletable;
	return window;
}


// A browser's three windows: the main one (active), a pop-up, and one
// that takes no WM_DELETE_WINDOW; and another client's window.
DisplaySnapshot
MakeSnapshot()
{
	auto browser = std::make_shared<BridgedClient>();
	browser->key = kClient;
	browser->signature = "application/x-vnd.x11-firefox-esr";
	// The order is part of the test data, since the cases address these windows by index: 0 is the
	// main page, 1 the pop-up and 2 the one that cannot be closed. A window put in front or
	// between shifts the indices the cases expect.
	browser->windows = {
		MakeWindow(0x200001, "Main page", BRect(10, 20, 809, 619), true, true),
		MakeWindow(0x200007, "Special offer", BRect(100, 100, 419, 339), false,
			true),
		MakeWindow(0x200009, "Stays", BRect(0, 0, 99, 99), false, false),
	};
	auto other = std::make_shared<BridgedClient>();
	other->key = kOtherClient;
	other->signature = "application/x-vnd.x11-xterm";
	other->windows = { MakeWindow(0x400001, "Special offer", BRect(0, 0, 9, 9),
		false, true) };
	DisplaySnapshot snapshot;
	snapshot.scanned = true;
	snapshot.clients = { browser, other };
	// The active window is recorded twice, here and in the window's own active flag; keep the two
	// in step when changing the data.
	snapshot.activeClient = kClient;
	snapshot.activeWindow = 0x200001;
	return snapshot;
}


// One step of a scripting request, as an aggregate so that cases can write it in braces. The index
// is read only for the two index specifiers and the name only for B_NAME_SPECIFIER, which
// therefore has to come with a name that is not null.
struct Specifier {
	int32 what;
	const char* property;
	int32 index = 0;
	const char* name = nullptr;
};


// The request hey makes: specifiers in the order written, the last one
// written resolved first.
BMessage
Request(uint32 what, std::vector<Specifier> specifiers)
{
	BMessage request(what);
	if (what == B_QUIT_REQUESTED)
		request.AddBool("shortcut", false);
	for (const Specifier& specifier : specifiers) {
		BMessage added(specifier.what);
		added.AddString("property", specifier.property);
		if (specifier.what == B_INDEX_SPECIFIER
			|| specifier.what == B_REVERSE_INDEX_SPECIFIER)
			added.AddInt32("index", specifier.index);
		if (specifier.what == B_NAME_SPECIFIER)
			added.AddString("name", specifier.name);
		// The request takes its own copy, so the local message may go at the end of each turn.
		// With { Direct("Title"), Window(1) } the window is added last and so is looked up first,
		// and the title is then asked of it.
		request.AddSpecifier(&added);
	}
	return request;
}


Specifier
Direct(const char* property)
{
	return { B_DIRECT_SPECIFIER, property };
}


Specifier
Window(int32 index)
{
	return { B_INDEX_SPECIFIER, "Window", index };
}


Specifier
WindowNamed(const char* name)
{
	return { B_NAME_SPECIFIER, "Window", 0, name };
}


// Answers the request as the bridge does, with a close that behaves as
// X11Bridge::Close; the windows asked to close are recorded.
BMessage
Answer(BMessage request, const DisplaySnapshot& snapshot,
	std::vector<uint32>* closed = nullptr, kits::ClientKey client = kClient)
{
	// Shared between the message and this function, so the reply can still be read here after the
	// message has been destroyed.
	auto route = std::make_shared<CapturingReplyRoute>();
	// On the heap, so that its destruction can be brought about at a chosen point, before the wait
	// for the reply.
	auto message = std::make_unique<BMessage>(request);
	kits::MessageAccess::SetDelivered(*message, route, 1234, true);
	BridgedScripting::Answer(message.get(), snapshot, client,
		[&](uint32 window) -> status_t {
			// Filled in by FindWindow, and read only once the lookup is known to have succeeded.
			const BridgedWindow* listed = nullptr;
			if (snapshot.FindWindow(window, &listed) == nullptr)
				return B_BAD_INDEX;
			if (!listed->deletable)
				return B_NOT_ALLOWED;
			if (closed != nullptr)
				closed->push_back(window);
			return B_OK;
		});
	// What was not answered is answered B_NO_REPLY as the message goes.
	message.reset();
	BMessage reply;
	// An ASSERT cannot be used in a function that returns a value. After a failure here the case
	// goes on with an empty reply.
	EXPECT_TRUE(route->WaitForReply(&reply));
	return reply;
}


int32
ErrorOf(const BMessage& reply)
{
	int32 error = B_OK;
	reply.FindInt32("error", &error);
	return error;
}


int32
IntOf(const BMessage& reply)
{
	int32 value = -1;
	reply.FindInt32("result", &value);
	return value;
}


std::string
StringOf(const BMessage& reply)
{
	const char* value = "";
	reply.FindString("result", &value);
	// The text found belongs to the reply; returning a std::string copies it, so it may outlive
	// the message.
	return value;
}


bool
BoolOf(const BMessage& reply)
{
	bool value = false;
	reply.FindBool("result", &value);
	return value;
}



}	// namespace


TEST(BridgedScripting, AnswersTheWatchersConversation)
{
	DisplaySnapshot snapshot = MakeSnapshot();

	BMessage count = Answer(Request(B_COUNT_PROPERTIES, { Direct("Window") }),
		snapshot);
	EXPECT_EQ(count.what, (uint32)B_REPLY);
	// The copy lists four windows in all, but the other client's one must not be counted.
	EXPECT_EQ(IntOf(count), 3);

	BMessage suites = Answer(Request(B_GET_SUPPORTED_SUITES, { Window(1) }),
		snapshot);
	EXPECT_EQ(suites.what, (uint32)B_REPLY);
	// The vectors are compared element by element, so the order of the suites is checked too, from
	// the window's own down to the handler's.
	EXPECT_EQ(Suites(suites), (std::vector<std::string>{
		"suite/x-vnd.opera-browserwindow", "suite/x-vnd.kits-window",
		"suite/x-vnd.kits-handler" }));

	BMessage title = Answer(Request(B_GET_PROPERTY,
		{ Direct("Title"), Window(1) }), snapshot);
	EXPECT_STREQ(StringOf(title).c_str(), "Special offer");

	BMessage frame = Answer(Request(B_GET_PROPERTY,
		{ Direct("Frame"), Window(1) }), snapshot);
	BRect rect;
	ASSERT_EQ(frame.FindRect("result", &rect), B_OK);
	EXPECT_EQ(rect, BRect(100, 100, 419, 339));
	// Edges are inclusive: 419 - 100 gives 319, for a window 320 pixels wide.
	EXPECT_EQ(rect.IntegerWidth(), 319);

	BMessage active = Answer(Request(B_GET_PROPERTY,
		{ Direct("Active"), Window(0) }), snapshot);
	EXPECT_TRUE(BoolOf(active));

	BMessage byName = Answer(Request(B_GET_PROPERTY,
		{ Direct("Frame"), WindowNamed("Stays") }), snapshot);
	ASSERT_EQ(byName.FindRect("result", &rect), B_OK);
	EXPECT_EQ(rect, BRect(0, 0, 99, 99));

	// A reverse index counts from the end, so 0 means the last of the three windows, index 2.
	BMessage fromBack = Answer(Request(B_GET_PROPERTY,
		{ Direct("Title"), { B_REVERSE_INDEX_SPECIFIER, "Window", 0 } }),
		snapshot);
	EXPECT_STREQ(StringOf(fromBack).c_str(), "Stays");

	// With no specifier the request is for the application itself, so no window suite may appear
	// in the answer.
	BMessage application = Answer(Request(B_GET_SUPPORTED_SUITES, {}),
		snapshot);
	EXPECT_EQ(Suites(application), (std::vector<std::string>{
		"suite/x-vnd.kits-application", "suite/x-vnd.kits-handler" }));
}


TEST(BridgedScripting, AQuitRequestAsksOnlyThatWindowToClose)
{
	DisplaySnapshot snapshot = MakeSnapshot();
	// Collects over all three requests below, so the last check also shows that neither refused
	// request added a window.
	std::vector<uint32> closed;

	BMessage asked = Answer(Request(B_QUIT_REQUESTED, { Window(1) }), snapshot,
		&closed);
	EXPECT_EQ(asked.what, (uint32)B_REPLY);
	// True means that the close was passed on, not that the window has gone: the copy still lists
	// it.
	EXPECT_TRUE(BoolOf(asked));
	EXPECT_EQ(closed, std::vector<uint32>{ 0x200007 });

	// Without WM_DELETE_WINDOW nothing is sent, and the answer says so.
	BMessage refused = Answer(Request(B_QUIT_REQUESTED, { Window(2) }),
		snapshot, &closed);
	EXPECT_EQ(refused.what, (uint32)B_MESSAGE_NOT_UNDERSTOOD);
	// The status the close callback returned for a window that is not deletable comes back in the
	// reply.
	EXPECT_EQ(ErrorOf(refused), B_NOT_ALLOWED);
	EXPECT_TRUE(refused.HasName("message"));

	// The program itself is never asked to end.
	BMessage program = Answer(Request(B_QUIT_REQUESTED, {}), snapshot, &closed);
	EXPECT_EQ(program.what, (uint32)B_MESSAGE_NOT_UNDERSTOOD);
	EXPECT_EQ(ErrorOf(program), B_NOT_ALLOWED);
	EXPECT_EQ(closed, std::vector<uint32>{ 0x200007 });
}


TEST(BridgedScripting, RequestsThatFindNoWindowAreErrors)
{
	DisplaySnapshot snapshot = MakeSnapshot();
	// With three windows the valid indices are 0 to 2, so 3, 7 and -1 all miss. An unknown title
	// has an error of its own, and a request whose property or form is not supported is a syntax
	// error, even where Window(0) exists.
	struct Case {
		const char* name;
		BMessage request;
		status_t error;
		// Last and with a default, so that only the row about a client missing from the copy has
		// to name one.
		kits::ClientKey client = kClient;
	} cases[] = {
		{ "past the end", Request(B_GET_PROPERTY, { Direct("Title"), Window(3) }),
			B_BAD_INDEX },
		{ "below 0", Request(B_GET_PROPERTY, { Direct("Frame"), Window(-1) }),
			B_BAD_INDEX },
		{ "quit past the end", Request(B_QUIT_REQUESTED, { Window(7) }),
			B_BAD_INDEX },
		{ "no such title", Request(B_GET_PROPERTY,
			{ Direct("Title"), WindowNamed("Gone") }), B_NAME_NOT_FOUND },
		// A client whose windows have all gone has none.
		{ "client gone", Request(B_GET_PROPERTY, { Direct("Title"), Window(0) }),
			B_BAD_INDEX, kits::MakeClientKey(kits::kGroupedByPid, 99) },
		{ "set a title", Request(B_SET_PROPERTY, { Direct("Title"), Window(0) }),
			B_BAD_SCRIPT_SYNTAX },
		{ "a view", Request(B_GET_PROPERTY, { Direct("View"), Window(0) }),
			B_BAD_SCRIPT_SYNTAX },
		{ "title by index", Request(B_GET_PROPERTY,
			{ { B_INDEX_SPECIFIER, "Title", 0 }, Window(0) }), B_BAD_SCRIPT_SYNTAX },
		{ "a property of the program", Request(B_GET_PROPERTY,
			{ Direct("Title") }), B_BAD_SCRIPT_SYNTAX },
		{ "a window directly", Request(B_GET_PROPERTY, { Direct("Window") }),
			B_BAD_SCRIPT_SYNTAX },
	};
	for (Case& test : cases) {
		SCOPED_TRACE(test.name);
		BMessage reply = Answer(test.request, snapshot, nullptr, test.client);
		EXPECT_EQ(reply.what, (uint32)B_MESSAGE_NOT_UNDERSTOOD);
		EXPECT_EQ(ErrorOf(reply), test.error);
		EXPECT_TRUE(reply.HasName("message"));
		// A refused request must not carry a value that a caller could take for an answer.
		EXPECT_FALSE(reply.HasName("result"));
	}

	BMessage none = Answer(Request(B_COUNT_PROPERTIES, { Direct("Window") }),
		snapshot, nullptr, kits::MakeClientKey(kits::kGroupedByPid, 99));
	// Counting differs from asking for a window: a client that is not in the copy has zero
	// windows, which is a proper answer and no error.
	EXPECT_EQ(IntOf(none), 0);

	// A message that is no scripting request is dropped, as a platform
	// application drops it.
	BMessage unknown = Answer(BMessage('abcd'), snapshot);
	// This code comes from the message's destruction in Answer(), which shows that the scripting
	// code sent no reply, not even B_MESSAGE_NOT_UNDERSTOOD.
	EXPECT_EQ(unknown.what, (uint32)B_NO_REPLY);
}
