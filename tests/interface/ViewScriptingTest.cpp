// Scripting of views through a messenger within the team: the status
// window's views found by name and by index, their Frame, a control's
// Label and Value, a string view's Text, and their suites.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <Message.h>
#include <Messenger.h>

#include "InterfaceTesting.h"
#include "ScriptingRequests.h"

namespace {

// One request to the window, with the specifiers given innermost first
// (as written: "Text of View a of View b"), and its reply.
struct Specifier {
	const char* property;
	const char* name;		// NULL: by index, or direct when index < 0
	// Looked at only when name is NULL; -1 then asks for the property itself, as in "Text" of a
	// view.
	int32 index;
};

// Builds the request, sends it and waits for the window's thread to reply. The caller must not
// hold the window's lock, or that thread could never get to the message.
BMessage
Ask(BWindow* window, uint32 what, std::vector<Specifier> specifiers,
	const BMessage* data = NULL)
{
	BMessage request(what);
	if (data != NULL) {
		// The assignment copies the whole message, its code included, so the command has to be set
		// again.
		request = *data;
		request.what = what;
	}
	// Specifiers are resolved from the last one added back to the first. For Text, View "nagged
	// windows", kStatusView the window finds the status view first, then its child, then the text.
	for (const Specifier& s : specifiers) {
		if (s.name != NULL)
			request.AddSpecifier(s.property, s.name);
		else if (s.index >= 0)
			request.AddSpecifier(s.property, s.index);
		else
			request.AddSpecifier(s.property);
	}
	BMessage reply;
	EXPECT_EQ(BMessenger(window).SendMessage(&request, &reply), B_OK);
	return reply;
}

const Specifier kStatusView = { "View", "tobrel status view", -1 };

std::string
ResultString(const BMessage& reply)
{
	// Starts as an empty string so that a reply without a result fails the check but still gives a
	// valid pointer to return.
	const char* text = "";
	EXPECT_EQ(reply.FindString("result", &text), B_OK) << reply.ToString();
	return text;
}

}	// namespace


// Values are written by message and then read straight from the view under the window's lock, so a
// set that merely replies well does not pass.
TEST_F(InterfaceTest, ViewPropertiesByNameAndIndex)
{
	StatusLayout layout = StatusLayout::Make();
	BWindow* window = layout.window;

	EXPECT_EQ(ResultString(Ask(window, B_GET_PROPERTY,
		{ { "Text", NULL, -1 }, { "View", "nagged windows", -1 }, kStatusView })),
		"0 Wuffered Windows");

	BMessage data;
	data.AddString("data", "4 Wuffered Windows");
	EXPECT_EQ(Ask(window, B_SET_PROPERTY, { { "Text", NULL, -1 },
		{ "View", "nagged windows", -1 }, kStatusView }, &data).what,
		(uint32)B_REPLY);
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(layout.counter->Text(), "4 Wuffered Windows");
	window->Unlock();

	// The window's own "View" by name finds a view anywhere in its tree.
	EXPECT_EQ(ResultString(Ask(window, B_GET_PROPERTY,
		{ { "Label", NULL, -1 }, { "View", "tobrel button", -1 } })),
		"Start Wuffering");
	// Without this the new string would be added as a second "data" entry behind the old one, and
	// a lookup of the first entry would still find "4 Wuffered Windows".
	data.MakeEmpty();
	data.AddString("data", "Stop Wuffering");
	Ask(window, B_SET_PROPERTY, { { "Label", NULL, -1 },
		{ "View", "tobrel button", -1 } }, &data);
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(layout.startStop->Label(), "Stop Wuffering");
	window->Unlock();

	BMessage reply = Ask(window, B_GET_PROPERTY,
		{ { "Value", NULL, -1 }, { "View", "about", -1 } });
	// Starts at -1 so that a missing result cannot pass for the expected 0.
	int32 value = -1;
	EXPECT_EQ(reply.FindInt32("result", &value), B_OK);
	EXPECT_EQ(value, 0);
	data.MakeEmpty();
	data.AddInt32("data", 1);
	Ask(window, B_SET_PROPERTY, { { "Value", NULL, -1 }, { "View", "about", -1 } },
		&data);
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(layout.about->Value(), 1);
	window->Unlock();

	// By index: the window's first view, and that view's first child.
	struct FrameCase {
		std::vector<Specifier> path;
		BRect frame;
	};
	// Frames are in the parent's coordinates: the window's frame (100, 80, 400, 200) gives the
	// background (0, 0, 300, 120). Index 0 within it is the Start/Stop button and index 4 the
	// homepage line, in the order in which they were added.
	const FrameCase frames[] = {
		{ { { "Frame", NULL, -1 }, { "View", NULL, 0 } }, BRect(0, 0, 300, 120) },
		{ { { "Frame", NULL, -1 }, { "View", NULL, 0 }, { "View", NULL, 0 } },
			BRect(200, 10, 290, 55) },
		{ { { "Frame", NULL, -1 }, { "View", NULL, 4 }, kStatusView },
			BRect(120, 85, 295, 95) },
	};
	for (const FrameCase& c : frames) {
		BRect frame;
		EXPECT_EQ(Ask(window, B_GET_PROPERTY, c.path).FindRect("result", &frame),
			B_OK);
		EXPECT_EQ(frame, c.frame);
	}
	QuitWindow(window);
}


TEST_F(InterfaceTest, ViewSuitesAndScriptingErrors)
{
	StatusLayout layout = StatusLayout::Make();
	BWindow* window = layout.window;
	// Suites are listed from the most specific class to the base. A button answers with the
	// control suite and has none of its own.
	EXPECT_EQ(Suites(Ask(window, B_GET_SUPPORTED_SUITES,
		{ { "View", "tobrel button", -1 } })),
		(std::vector<std::string>{ "suite/x-vnd.kits-control",
			"suite/x-vnd.kits-view", "suite/x-vnd.kits-handler" }));
	EXPECT_EQ(Suites(Ask(window, B_GET_SUPPORTED_SUITES,
		{ { "View", "homepage", -1 } })),
		(std::vector<std::string>{ "suite/x-vnd.kits-stringview",
			"suite/x-vnd.kits-view", "suite/x-vnd.kits-handler" }));
	EXPECT_EQ(Suites(Ask(window, B_GET_SUPPORTED_SUITES, { kStatusView })),
		(std::vector<std::string>{ "suite/x-vnd.kits-view",
			"suite/x-vnd.kits-handler" }));

	struct ErrorCase {
		const char* what;
		uint32 command;
		std::vector<Specifier> path;
		status_t error;
	};
	// In each case the message itself is delivered, as Ask checks; the failure is reported in the
	// reply's "error" field. The status view has five children, 0 to 4, so index 5 is the first
	// one past the end.
	const ErrorCase errors[] = {
		{ "no such name", B_GET_PROPERTY,
			{ { "Text", NULL, -1 }, { "View", "nobody", -1 } }, B_NAME_NOT_FOUND },
		{ "index past the children", B_GET_PROPERTY,
			{ { "Frame", NULL, -1 }, { "View", NULL, 5 }, kStatusView }, B_BAD_INDEX },
		{ "a property views do not have", B_GET_PROPERTY,
			{ { "Colour", NULL, -1 }, kStatusView }, B_BAD_SCRIPT_SYNTAX },
		{ "Text of a button", B_GET_PROPERTY,
			{ { "Text", NULL, -1 }, { "View", "about", -1 } }, B_BAD_SCRIPT_SYNTAX },
	};
	for (const ErrorCase& c : errors) {
		BMessage reply = Ask(window, c.command, c.path);
		// Starts at B_OK, which none of the cases expects, so a reply without the field fails the
		// comparison too.
		int32 error = B_OK;
		EXPECT_EQ(reply.FindInt32("error", &error), B_OK) << c.what;
		EXPECT_EQ(error, c.error) << c.what;
	}
	QuitWindow(window);
}


TEST_F(InterfaceTest, ExecuteSentToAControlInvokesIt)
{
	StatusLayout layout = StatusLayout::Make();
	EXPECT_EQ(Ask(layout.window, B_EXECUTE_PROPERTY,
		{ { "View", "tobrel button", -1 } }).what, (uint32)B_REPLY);
	// The button has no target, so its message goes to its own window and is noted there. It
	// arrives apart from the script reply, hence the wait.
	EXPECT_EQ(layout.window->WaitFor(1), (std::vector<uint32>{ 'nagb' }));
	QuitWindow(layout.window);
}
