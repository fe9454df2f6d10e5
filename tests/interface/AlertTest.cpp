// The About box as the status window runs it: a BAlert made, styled and run
// with Go() on a window's own thread, pressed from outside.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>

#include <Alert.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <TextView.h>

#include "InterfaceTesting.h"
#include "WaitUntil.h"
#include "WindowPixels.h"

using kits::WindowPixels;

namespace {

const char* const kAboutText = "Tobrel\n  - Wuffer for BeOS\n\n"
	"Written by A. Author\nfor Example Works\n";

// The alert that a window opened, once it is in the window list.
BWindow*
WaitForAlert()
{
	for (int i = 0; i < 1000; i++) {
		if (be_app->CountWindows() == 2)
			return be_app->WindowAt(1);
		snooze(5000);
	}
	return NULL;
}

status_t
PressByScript(BWindow* alert, const char* label)
{
	BMessage press(B_EXECUTE_PROPERTY);
	press.AddSpecifier("View", label);
	BMessage reply;
	status_t status = BMessenger(alert).SendMessage(&press, &reply);
	if (status == B_OK && reply.what != B_REPLY)
		status = B_ERROR;
	return status;
}

bool
IsYellowish(rgb_color c)
{
	return c.red > 200 && c.green > 150 && c.blue < 120;
}

}	// namespace


TEST_F(InterfaceTest, AboutBoxGoReturnsThePressedButtonAndHoldsTheCallersQueue)
{
	struct Case {
		const char* what;
		std::function<void(BWindow*)> press;
		int32 index;
	};
	const Case cases[] = {
		{ "the left button by script",
			[](BWindow* alert) { EXPECT_EQ(PressByScript(alert, "Visit Webpage!"), B_OK); }, 0 },
		{ "the right button by script",
			[](BWindow* alert) { EXPECT_EQ(PressByScript(alert, "Cool!"), B_OK); }, 1 },
		{ "Enter", [](BWindow* alert) { PostKey(alert, "\n"); }, 1 },
	};
	for (const Case& c : cases) {
		RecordingWindow* caller = new RecordingWindow(BRect(100, 80, 400, 200),
			"Tobrel Status");
		std::atomic<int32> result{-100};
		std::atomic<int32> windowsAfter{-1};
		caller->onMessage = [&](BMessage* message) {
			if (message->what != B_ABOUT_REQUESTED)
				return;
			BAlert* alert = new BAlert("Tobrel Aboutbox", kAboutText,
				"Visit Webpage!", "Cool!", NULL, B_WIDTH_AS_USUAL,
				B_OFFSET_SPACING, B_IDEA_ALERT);
			alert->TextView()->SetStylable(true);
			BFont font;
			font.SetSize(20.0);
			font.SetFace(B_BOLD_FACE);
			alert->TextView()->SetFontAndColor(0, 7, &font, B_FONT_ALL, NULL);
			result = alert->Go();
			windowsAfter = be_app->CountWindows();
		};
		caller->Show();
		caller->PostMessage(B_ABOUT_REQUESTED);

		BWindow* alert = WaitForAlert();
		ASSERT_NE(alert, (BWindow*)NULL) << c.what;
		EXPECT_STREQ(alert->Title(), "Tobrel Aboutbox");
		caller->PostMessage('nag1');
		caller->PostMessage('nag2');
		snooze(50000);
		// The caller is still inside Go: nothing of its queue was handled.
		EXPECT_TRUE(caller->Codes().empty()) << c.what;

		c.press(alert);
		EXPECT_EQ(caller->WaitFor(3),
			(std::vector<uint32>{ B_ABOUT_REQUESTED, 'nag1', 'nag2' })) << c.what;
		EXPECT_EQ(result, c.index) << c.what;
		// Go disposed of the alert before it returned.
		EXPECT_EQ(windowsAfter, 1) << c.what;
		QuitWindow(caller);
	}
}


TEST_F(InterfaceTest, AlertLayoutIconButtonsAndStyledText)
{
	BAlert* alert = new BAlert("Tobrel Aboutbox", kAboutText, "Visit Webpage!",
		"Cool!", NULL, B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_IDEA_ALERT);
	ASSERT_TRUE(alert->Lock());
	EXPECT_EQ(alert->CountButtons(), 2);
	BButton* left = dynamic_cast<BButton*>(alert->FindView("Visit Webpage!"));
	BButton* right = dynamic_cast<BButton*>(alert->FindView("Cool!"));
	ASSERT_NE(left, (BButton*)NULL);
	ASSERT_NE(right, (BButton*)NULL);
	EXPECT_EQ(alert->ButtonAt(0), left);
	EXPECT_EQ(alert->ButtonAt(1), right);
	EXPECT_TRUE(right->IsDefault());
	EXPECT_FALSE(left->IsDefault());
	EXPECT_EQ(alert->DefaultButton(), right);
	// Offset spacing: the first button stands on the left, apart.
	EXPECT_LT(left->Frame().right + 40, right->Frame().left);
	float plainHeight = alert->Bounds().Height();

	BFont font;
	font.SetSize(20.0);
	font.SetFace(B_BOLD_FACE);
	alert->TextView()->SetStylable(true);
	alert->TextView()->SetFontAndColor(0, 7, &font, B_FONT_ALL, NULL);
	alert->Unlock();

	// Showing the alert fits it to its styled text: the large first line
	// makes it taller, and the buttons stay below the text.
	alert->Show();
	WindowPixels pixels(alert);
	ASSERT_TRUE(alert->Lock());
	EXPECT_GT(alert->Bounds().Height(), plainHeight);
	EXPECT_GT(right->Frame().top, alert->TextView()->Frame().bottom);
	EXPECT_EQ(pixels.Height(), (int32)alert->Bounds().Height() + 1);
	alert->Unlock();

	int yellow = 0;
	for (int32 y = 10; y < 42; y++) {
		for (int32 x = 14; x < 46; x++)
			yellow += IsYellowish(pixels.At(x, y));
	}
	EXPECT_GT(yellow, 100);
	if (const char* path = getenv("INTERFACE_TEST_PNG"))
		pixels.WritePng(path);
	QuitWindow(alert);
}


// The application asked to quit while a window waits in its alert: the
// alert, made last, is asked first and closes, so the window is free to
// answer, and the application's answer is true.
TEST_F(InterfaceTest, QuitWithAnAlertOpenClosesItAndAgrees)
{
	RecordingWindow* caller = new RecordingWindow(BRect(100, 80, 400, 200),
		"Tobrel Status");
	std::atomic<int32> result{-100};
	caller->onMessage = [&](BMessage* message) {
		if (message->what == B_ABOUT_REQUESTED) {
			result = (new BAlert("Tobrel Aboutbox", kAboutText, "Cool!"))->Go();
		}
	};
	caller->Show();
	caller->PostMessage(B_ABOUT_REQUESTED);
	ASSERT_NE(WaitForAlert(), nullptr);

	bigtime_t start = system_time();
	EXPECT_TRUE(be_app->QuitRequested());
	EXPECT_LT(system_time() - start, 2000000) << "a window was waited for";
	EXPECT_EQ(result, -1) << "the alert was not closed without a button";
	EXPECT_EQ(be_app->CountWindows(), 0);
}


// A window busy past the application's wait gets its quit request taken
// back: the answer "no" is true, and the window stays once it is free.
TEST_F(InterfaceTest, QuitThatABusyWindowNeverSawLeavesItOpen)
{
	RecordingWindow* busy = new RecordingWindow(BRect(100, 80, 400, 200),
		"Busy");
	std::atomic<bool> working{false};
	busy->onMessage = [&](BMessage* message) {
		if (message->what == 'slow') {
			working = true;
			snooze(4000000);
		}
	};
	busy->Show();
	busy->PostMessage('slow');
	ASSERT_TRUE(WaitUntil([&] { return working.load(); }, 5.0));

	EXPECT_FALSE(be_app->QuitRequested());
	// Free again, it has handled nothing but its own work.
	busy->PostMessage('done');
	std::vector<uint32> codes = busy->WaitFor(2);
	EXPECT_EQ(codes, (std::vector<uint32>{'slow', 'done'}));
	EXPECT_EQ(be_app->CountWindows(), 1);
	QuitWindow(busy);
}
