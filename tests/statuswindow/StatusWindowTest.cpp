// The status window through its messages: how it is built, the counter, the
// Start/Stop toggle, the About box and closing.
#include <algorithm>
#include <cstring>

#include <Alert.h>
#include <Application.h>
#include <Button.h>
#include <Messenger.h>
#include <OS.h>
#include <StringView.h>
#include <TextView.h>
#include <View.h>

#include "ChildProcess.h"
#include "StatusWindowTesting.h"
#include "WindowPixels.h"

using kits::WindowPixels;

namespace {

const uint32 kFollowTopLeft = B_FOLLOW_LEFT | B_FOLLOW_TOP;

// Presses a control of the status window as a click would: it invokes the
// control, which sends its own message to its target.
void
Press(BWindow* window, const char* view)
{
	BMessage press(B_EXECUTE_PROPERTY);
	press.AddSpecifier("View", view);
	BMessage reply;
	ASSERT_EQ(BMessenger(window).SendMessage(&press, &reply), B_OK);
	ASSERT_EQ(reply.what, (uint32)B_REPLY) << reply.ToString();
}


// The alert the status window opened, once it runs. It is in the window
// list from its constructor on, but the status window styles its text
// before it starts it (Go), so only a running alert is done.
BAlert*
WaitForAboutBox()
{
	BAlert* alert = NULL;
	WaitUntil([&] {
		if (be_app->CountWindows() != 2)
			return false;
		alert = dynamic_cast<BAlert*>(be_app->WindowAt(1));
		return alert != NULL && alert->Thread() >= 0;
	}, 10.0);
	return alert;
}


// The pixels of a rectangle of the window's image: with drawPending, once
// whatever waits to be drawn is drawn; without, the last image as it is,
// without waiting for the window's thread.
std::vector<uint32>
ShownPixels(BWindow* window, BRect frame, bool drawPending)
{
	WindowPixels pixels(window, drawPending);
	std::vector<uint32> shown;
	for (int32 y = (int32)frame.top; y <= (int32)frame.bottom; y++) {
		for (int32 x = (int32)frame.left; x <= (int32)frame.right; x++) {
			rgb_color c = pixels.At(x, y);
			shown.push_back((uint32)c.red << 16 | (uint32)c.green << 8 | c.blue);
		}
	}
	return shown;
}


struct ChildSpec {
	const char* name;
	BRect frame;
	const char* text;		// a button's label or a string view's text
	bool isButton;
	uint32 command;			// a button's message
	uint32 flags;
};

} // namespace


TEST_F(StatusWindowTest, IsBuiltWithTheProgramsLayout)
{
	NagWindow* window = MakeWindow("Stop Wuffering");
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Tobrel Status");
	EXPECT_EQ(window->Type(), B_TITLED_WINDOW);
	EXPECT_EQ(window->Flags(), (uint32)(B_NOT_RESIZABLE | B_NOT_ZOOMABLE));
	EXPECT_EQ(window->Workspaces(), (uint32)B_CURRENT_WORKSPACE);
	EXPECT_EQ(window->Frame(), BRect(100, 80, 400, 200));

	ASSERT_EQ(window->CountChildren(), 1);
	BView* background = window->ChildAt(0);
	EXPECT_STREQ(background->Name(), "tobrel status view");
	EXPECT_EQ(background->Frame(), BRect(0, 0, 300, 120));
	EXPECT_EQ(background->ResizingMode(), (uint32)B_FOLLOW_ALL_SIDES);
	EXPECT_EQ(background->Flags(), (uint32)B_FULL_UPDATE_ON_RESIZE);
	EXPECT_EQ(background->ViewColor(), (rgb_color{219, 219, 219, 255}));

	const uint32 buttonFlags = B_WILL_DRAW | B_NAVIGABLE;
	const ChildSpec children[] = {
		{"tobrel button", BRect(200, 10, 290, 55), "Stop Wuffering", true,
			'nagb', buttonFlags},
		{"status", BRect(10, 10, 150, 20), "Wuffring Status!", false, 0,
			B_WILL_DRAW},
		{"nagged windows", BRect(10, 25, 150, 35), "0 Wuffered Windows", false,
			0, B_WILL_DRAW},
		{"about", BRect(5, 65, 95, 115), "About Tobrel...", true,
			B_ABOUT_REQUESTED, buttonFlags},
		{"homepage", BRect(120, 85, 295, 95), "Visit kelvorsmidt.example",
			false, 0, B_WILL_DRAW},
	};
	ASSERT_EQ(background->CountChildren(), 5);
	for (int32 i = 0; i < 5; i++) {
		const ChildSpec& spec = children[i];
		BView* child = background->ChildAt(i);
		SCOPED_TRACE(spec.name);
		EXPECT_STREQ(child->Name(), spec.name);
		EXPECT_EQ(child->Frame(), spec.frame);
		EXPECT_EQ(child->ResizingMode(), kFollowTopLeft);
		EXPECT_EQ(child->Flags(), spec.flags);
		EXPECT_EQ(child->CountChildren(), 0);
		if (spec.isButton) {
			BButton* button = dynamic_cast<BButton*>(child);
			ASSERT_NE(button, (BButton*)NULL);
			EXPECT_STREQ(button->Label(), spec.text);
			EXPECT_EQ(button->Command(), spec.command);
			// No target: the message goes to the window.
			EXPECT_FALSE(button->HasTarget());
			EXPECT_EQ(button->IsDefault(), i == 0);
		} else {
			BStringView* line = dynamic_cast<BStringView*>(child);
			ASSERT_NE(line, (BStringView*)NULL);
			EXPECT_STREQ(line->Text(), spec.text);
		}
	}
	EXPECT_EQ(window->DefaultButton(), background->ChildAt(0));
	EXPECT_EQ(background->ChildAt(4)->HighColor(), (rgb_color{219, 0, 0, 255}));
	window->Unlock();

	// A message the window does not handle itself goes to BWindow, which
	// answers the scripting of its title.
	BMessage title(B_GET_PROPERTY);
	title.AddSpecifier("Title");
	BMessage reply;
	const char* answer = NULL;
	ASSERT_EQ(BMessenger(window).SendMessage(&title, &reply), B_OK);
	ASSERT_EQ(reply.FindString("result", &answer), B_OK) << reply.ToString();
	EXPECT_STREQ(answer, "Tobrel Status");
	EXPECT_EQ(fApplication->Posted(), std::vector<uint32>{});
}


TEST_F(StatusWindowTest, CounterShowsEveryNoticeAcrossStopAndStart)
{
	NagWindow* window = MakeWindow();
	EXPECT_EQ(Counter(window), "0 Wuffered Windows");

	PostNotices(window, 1);
	EXPECT_EQ(Counter(window), CounterTextFor(sNoticesSent));
	PostNotices(window, 3);
	EXPECT_EQ(Counter(window), CounterTextFor(sNoticesSent));

	// Neither Start nor Stop resets the count.
	Press(window, "tobrel button");
	PostNotices(window, 2);
	EXPECT_EQ(Counter(window), CounterTextFor(sNoticesSent));
	Press(window, "tobrel button");
	PostNotices(window, 1);
	EXPECT_EQ(Counter(window), CounterTextFor(sNoticesSent));

	Settle(window);
	EXPECT_EQ(fApplication->Posted(),
		(std::vector<uint32>{kMsgResumeWatcher, kMsgStopWatcher}));
}


struct ToggleCase {
	const char* name;
	const char* label;
	uint32 firstPost;
	const char* firstLabel;
};


class ToggleTest : public StatusWindowTest,
	public ::testing::WithParamInterface<ToggleCase> {
};


// Two presses: each posts exactly one message and relabels the button, and
// only "Stop Wuffering" itself counts as watching.
TEST_P(ToggleTest, EachPressPostsOneMessageAndRelabels)
{
	const ToggleCase& c = GetParam();
	NagWindow* window = MakeWindow(c.label);
	EXPECT_EQ(Label(window), c.label);

	Press(window, "tobrel button");
	EXPECT_EQ(Label(window), c.firstLabel);
	Settle(window);
	EXPECT_EQ(fApplication->Posted(), std::vector<uint32>{c.firstPost});

	Press(window, "tobrel button");
	bool nowWatching = c.firstPost == kMsgStopWatcher;
	EXPECT_EQ(Label(window), nowWatching ? "Stop Wuffering" : "Start Wuffering");
	Settle(window);
	EXPECT_EQ(fApplication->Posted(), (std::vector<uint32>{c.firstPost,
		nowWatching ? kMsgResumeWatcher : kMsgStopWatcher}));
}


INSTANTIATE_TEST_SUITE_P(Labels, ToggleTest, ::testing::Values(
	ToggleCase{"Watching", "Stop Wuffering", kMsgStopWatcher, "Start Wuffering"},
	ToggleCase{"NotWatching", "Start Wuffering", kMsgResumeWatcher, "Stop Wuffering"},
	ToggleCase{"OtherText", "Wuffering", kMsgResumeWatcher, "Stop Wuffering"},
	ToggleCase{"OtherCase", "stop wuffering", kMsgResumeWatcher, "Stop Wuffering"},
	ToggleCase{"TrailingSpace", "Stop Wuffering ", kMsgResumeWatcher, "Stop Wuffering"},
	ToggleCase{"ShorterPrefix", "Stop Wufferin", kMsgResumeWatcher, "Stop Wuffering"},
	ToggleCase{"Empty", "", kMsgResumeWatcher, "Stop Wuffering"}),
	[](const auto& info) { return std::string(info.param.name); });


TEST_F(StatusWindowTest, EnterPressesTheStartStopButton)
{
	NagWindow* window = MakeWindow("Start Wuffering");
	BMessage key(B_KEY_DOWN);
	key.AddString("bytes", "\n");
	ASSERT_EQ(window->PostMessage(&key), B_OK);
	// The key queues the button's message behind whatever waits already.
	Settle(window);
	EXPECT_EQ(Label(window), "Stop Wuffering");
	Settle(window);
	EXPECT_EQ(fApplication->Posted(), std::vector<uint32>{kMsgResumeWatcher});
}


class AboutBoxTest : public StatusWindowTest,
	public ::testing::WithParamInterface<const char*> {
};


// The About box holds the window while it is open; either of its buttons
// only closes it, and the counter then catches up with the notices that
// came meanwhile.
TEST_P(AboutBoxTest, HoldsTheCounterUntilEitherButtonClosesIt)
{
	NagWindow* window = MakeWindow("Stop Wuffering");
	PostNotices(window, 1);
	ASSERT_EQ(Counter(window), CounterTextFor(sNoticesSent));
	const BRect counterFrame(10, 25, 150, 35);
	std::vector<uint32> before = ShownPixels(window, counterFrame, true);

	Press(window, "about");
	BAlert* alert = WaitForAboutBox();
	ASSERT_NE(alert, (BAlert*)NULL);
	ASSERT_TRUE(alert->Lock());
	EXPECT_STREQ(alert->Title(), "Tobrel Aboutbox");
	EXPECT_EQ(alert->Type(), B_IDEA_ALERT);
	ASSERT_EQ(alert->CountButtons(), 2);
	EXPECT_STREQ(alert->ButtonAt(0)->Label(), "Visit Webpage!");
	EXPECT_STREQ(alert->ButtonAt(1)->Label(), "Cool!");
	BTextView* text = alert->TextView();
	std::string about = text->Text();
	EXPECT_EQ(about.rfind("Tobrel\n  - Wuffer for BeOS\n\n", 0), 0u) << about;
	EXPECT_EQ(std::count(about.begin(), about.end(), '\n'), 9) << about;
	EXPECT_EQ(about.back(), '\n');
	EXPECT_NE(about.find("\nhttps://kelvorsmidt.example/"), std::string::npos);
	// The name and its line feed in bold 20 points, the rest as it was.
	BFont font;
	for (int32 offset : {0, 6}) {
		text->GetFontAndColor(offset, &font);
		EXPECT_EQ(font.Size(), 20.0f) << offset;
		EXPECT_EQ(font.Face(), B_BOLD_FACE) << offset;
	}
	text->GetFontAndColor(7, &font);
	EXPECT_EQ(font, *be_plain_font);
	alert->Unlock();

	PostNotices(window, 3);
	snooze(100000);
	EXPECT_EQ(ShownPixels(window, counterFrame, false), before);

	Press(alert, GetParam());
	EXPECT_EQ(Counter(window), CounterTextFor(sNoticesSent));
	EXPECT_NE(ShownPixels(window, counterFrame, true), before);
	EXPECT_EQ(be_app->CountWindows(), 1);
	EXPECT_EQ(Label(window), "Stop Wuffering");
	Settle(window);
	EXPECT_EQ(fApplication->Posted(), std::vector<uint32>{});
}


INSTANTIATE_TEST_SUITE_P(Buttons, AboutBoxTest,
	::testing::Values("Visit Webpage!", "Cool!"),
	[](const auto& info) {
		return std::string(info.param[0] == 'V' ? "VisitWebpage" : "Cool");
	});


TEST_F(StatusWindowTest, ClosingParksTheWatcherAndPostsOneQuitRequest)
{
	NagWindow* window = MakeWindow("Stop Wuffering");
	BMessage close(B_QUIT_REQUESTED);
	BMessage reply;
	ASSERT_EQ(BMessenger(window).SendMessage(&close, &reply), B_OK);
	bool agreed = false;
	EXPECT_EQ(reply.FindBool("result", &agreed), B_OK) << reply.ToString();
	EXPECT_TRUE(agreed);
	EXPECT_TRUE(WaitUntil([] { return be_app->CountWindows() == 0; }, 10.0));

	BMessage count(B_COUNT_PROPERTIES);
	count.AddSpecifier("Window");
	ASSERT_EQ(BMessenger(fApplication).SendMessage(&count, &reply), B_OK);
	EXPECT_EQ(fApplication->Posted(),
		(std::vector<uint32>{kParkedForGood, B_QUIT_REQUESTED}));
}
