// Views on the offscreen display: what a window like the status window
// draws, how clicks and keys reach its buttons, where controls send their
// messages, and the style runs of a text view.
#include <gtest/gtest.h>

#include <algorithm>

#include <Looper.h>
#include <Message.h>
#include <OS.h>
#include <Roster.h>
#include <unistd.h>
#include <TextView.h>

#include "InterfaceTesting.h"
#include "WindowPixels.h"

using kits::WindowPixels;

namespace {

// Lets everything posted to the window so far be handled, and what that
// posted in turn: two markers, the second posted once the first is in.
std::vector<uint32>
Settle(RecordingWindow* window)
{
	// One marker is not enough: with down, up and 'mrk1' queued, handling the up posts 'nagb'
	// behind 'mrk1'. 'mrk2' is posted only once 'mrk1' has been noted, so it stands behind 'nagb'.
	for (uint32 marker : { 'mrk1', 'mrk2' }) {
		auto count = [&] {
			std::vector<uint32> codes = window->Codes();
			return std::count(codes.begin(), codes.end(), marker);
		};
		// Markers from earlier calls stay in the window's list, so the wait is for one more than
		// before, not for the first.
		auto before = count();
		window->PostMessage(marker);
		// Waits 1000 times 5 ms, about five seconds, then goes on with whatever has been noted.
		for (int i = 0; i < 1000 && count() == before; i++)
			snooze(5000);
	}
	// The list covers the window's whole life, not just the time since the last call; a second
	// Settle returns the earlier codes again.
	std::vector<uint32> rest;
	for (uint32 code : window->Codes()) {
		if (code != 'mrk1' && code != 'mrk2')
			rest.push_back(code);
	}
	return rest;
}


bool
Inside(BRect frame, int32 x, int32 y)
{
	return frame.Contains(BPoint(x, y));
}

int
Grey(rgb_color c)
{
	return (c.red + c.green + c.blue) / 3;
}

}	// namespace


TEST_F(InterfaceTest, StatusLayoutDrawsBackgroundRedLineAndDefaultFrame)
{
	StatusLayout layout = StatusLayout::Make();
	WindowPixels pixels(layout.window);
	// The inclusive frame (100, 80, 400, 200) is 301 by 121 pixels.
	ASSERT_EQ(pixels.Width(), 301);
	ASSERT_EQ(pixels.Height(), 121);

	// The background starts at the window's origin, so its children's frames can be compared with
	// window pixels as they are.
	const BRect children[] = { layout.startStop->Frame(), layout.heading->Frame(),
		layout.counter->Frame(), layout.about->Frame(), layout.homepage->Frame() };
	const BRect homepage = layout.homepage->Frame();
	int redInside = 0;
	for (int32 y = 0; y < pixels.Height(); y++) {
		for (int32 x = 0; x < pixels.Width(); x++) {
			rgb_color c = pixels.At(x, y);
			bool inChild = false;
			for (const BRect& frame : children)
				inChild = inChild || Inside(frame, x, y);
			// Outside the children each pixel must be exactly the panel's grey, so text or a
			// border that spills out of its frame fails. ASSERT stops at the first such pixel
			// instead of reporting thousands.
			if (!inChild) {
				ASSERT_EQ(c, kPanelGrey) << "at " << x << ", " << y;
			}
			if (IsReddish(c)) {
				ASSERT_TRUE(Inside(homepage, x, y)) << "red at " << x << ", " << y;
				redInside++;
			}
		}
	}
	EXPECT_GT(redInside, 30);

	// The counter's text is dark on the panel.
	int dark = 0;
	for (int32 y = 25; y <= 35; y++) {
		for (int32 x = 10; x <= 150; x++)
			dark += Grey(pixels.At(x, y)) < 100;
	}
	EXPECT_GT(dark, 30);

	// The default button has a dark ring and a light gap outside its
	// border; the other button starts with the border and its bevel.
	EXPECT_LT(Grey(pixels.At(200, 32)), 80);
	// Read along row 32, about the middle of the Start/Stop button, whose frame is (200, 10, 290,
	// 55): the ring at column 200, the gap at 201, the border at 203.
	EXPECT_EQ(pixels.At(201, 32), (rgb_color{ 190, 190, 190, 255 }));
	EXPECT_EQ(pixels.At(203, 32), (rgb_color{ 96, 96, 96, 255 }));
	EXPECT_EQ(pixels.At(5, 90), (rgb_color{ 96, 96, 96, 255 }));
	EXPECT_EQ(pixels.At(6, 90), (rgb_color{ 255, 255, 255, 255 }));

	// When the variable names a file, the picture is saved there for a look by eye; the checks do
	// not depend on it.
	if (const char* path = getenv("INTERFACE_TEST_PNG"))
		pixels.WritePng(path);
	QuitWindow(layout.window);
}


TEST_F(InterfaceTest, ClickInsideAButtonInvokesItAndOnlyThen)
{
	struct Case {
		const char* what;
		BPoint down;
		BPoint up;
		bool invokes;
	};
	// The Start/Stop button covers 200 to 290 by 10 to 55, so (245, 30) and (250, 40) are inside
	// it, and (150, 60) is outside.
	const Case cases[] = {
		{ "down and up inside", BPoint(245, 30), BPoint(250, 40), true },
		{ "released outside", BPoint(245, 30), BPoint(150, 60), false },
		{ "pressed outside", BPoint(150, 60), BPoint(245, 30), false },
	};
	for (const Case& c : cases) {
		// A new window for each case, since the noted codes of an earlier click would otherwise be
		// counted again.
		StatusLayout layout = StatusLayout::Make();
		PostMouse(layout.window, B_MOUSE_DOWN, c.down);
		PostMouse(layout.window, B_MOUSE_UP, c.up);
		std::vector<uint32> expected;
		if (c.invokes)
			expected.push_back('nagb');
		// Settle and not WaitFor: two cases expect no message at all, and that can only be told
		// once the queue has been worked through.
		EXPECT_EQ(Settle(layout.window), expected) << c.what;
		QuitWindow(layout.window);
	}
}


TEST_F(InterfaceTest, EnterPressesTheDefaultButton)
{
	StatusLayout layout = StatusLayout::Make();
	PostKey(layout.window, "\n");
	// An ordinary key must not press the default button, so only one 'nagb' is expected below.
	PostKey(layout.window, "x");
	EXPECT_EQ(Settle(layout.window), (std::vector<uint32>{ 'nagb' }));

	// Once another button is the default, Enter presses that one.
	ASSERT_TRUE(layout.window->Lock());
	// Making one button the default takes the role from the other, as the next two checks show.
	// The window is locked because its own thread uses the same state.
	layout.about->MakeDefault(true);
	EXPECT_FALSE(layout.startStop->IsDefault());
	EXPECT_EQ(layout.window->DefaultButton(), layout.about);
	layout.window->Unlock();
	PostKey(layout.window, "\n");
	EXPECT_EQ(Settle(layout.window),
		(std::vector<uint32>{ 'nagb', B_ABOUT_REQUESTED }));
	QuitWindow(layout.window);
}


TEST_F(InterfaceTest, ControlSendsToItsTargetOrElseToItsWindow)
{
	StatusLayout layout = StatusLayout::Make();
	RecordingWindow* other = new RecordingWindow(BRect(0, 0, 50, 50), "other");
	other->Show();

	ASSERT_TRUE(layout.window->Lock());
	EXPECT_FALSE(layout.startStop->HasTarget());
	// Invoke only queues the message, so it can be called with the lock held; the codes are read
	// after the lock is released.
	EXPECT_EQ(layout.startStop->Invoke(), B_OK);
	layout.about->SetTarget(other);
	EXPECT_EQ(layout.about->Invoke(), B_OK);
	layout.window->Unlock();

	EXPECT_EQ(layout.window->WaitFor(1), (std::vector<uint32>{ 'nagb' }));
	EXPECT_EQ(other->WaitFor(1), (std::vector<uint32>{ B_ABOUT_REQUESTED }));
	// WaitFor(1) would return before a stray second message came in. Settling shows that About's
	// message went to its target alone.
	EXPECT_EQ(Settle(layout.window), (std::vector<uint32>{ 'nagb' }));

	// A control outside any window and without a target has nowhere to
	// send; one without a message has nothing to send.
	BButton loose(BRect(0, 0, 10, 10), "loose", "Loose", new BMessage('lose'));
	EXPECT_EQ(loose.Invoke(), B_BAD_HANDLER);
	loose.SetMessage(NULL);
	// The button still has no target either, so this also fixes which error comes first: the
	// missing message.
	EXPECT_EQ(loose.Invoke(), B_BAD_VALUE);

	QuitWindow(other);
	QuitWindow(layout.window);
}


TEST_F(InterfaceTest, SetLabelRedrawsTheButton)
{
	StatusLayout layout = StatusLayout::Make();
	BRect frame = layout.startStop->Frame();
	// Takes a new snapshot at each call and packs the button's pixels into 24-bit values, so that
	// two states can be compared as whole vectors.
	auto buttonPixels = [&]() {
		WindowPixels pixels(layout.window);
		std::vector<uint32> inside;
		for (int32 y = (int32)frame.top; y <= frame.bottom; y++) {
			for (int32 x = (int32)frame.left; x <= frame.right; x++) {
				rgb_color c = pixels.At(x, y);
				inside.push_back((c.red << 16) | (c.green << 8) | c.blue);
			}
		}
		return inside;
	};
	std::vector<uint32> before = buttonPixels();
	ASSERT_TRUE(layout.window->Lock());
	layout.startStop->SetLabel("Stop Wuffering");
	EXPECT_STREQ(layout.startStop->Label(), "Stop Wuffering");
	layout.window->Unlock();
	// Handled on the window's thread: the redraw comes with no help.
	Settle(layout.window);
	// Must come before buttonPixels() takes its own snapshot, so that it shows what the window's
	// thread drew by itself.
	WindowPixels drawnByWindow(layout.window, false);
	std::vector<uint32> after = buttonPixels();
	EXPECT_NE(before, after);
	// The offsets lead to (245, 32), the middle of the button, where the label is.
	EXPECT_EQ(drawnByWindow.At((int32)frame.left + 45, (int32)frame.top + 22),
		WindowPixels(layout.window).At((int32)frame.left + 45, (int32)frame.top + 22));
	QuitWindow(layout.window);
}


TEST_F(InterfaceTest, WindowOwnsAndDeletesItsViews)
{
	// A view that reports its own end.
	struct Watched : BView {
		bool* deleted;
		Watched(bool* flag) : BView(BRect(0, 0, 5, 5), "watched", B_FOLLOW_NONE,
			B_WILL_DRAW), deleted(flag) {}
		// The flag lives in the test's frame and so outlasts the view, which is deleted together
		// with the window.
		~Watched() { *deleted = true; }
	};
	bool deleted = false;
	BWindow* window = new BWindow(BRect(0, 0, 99, 99), "owner", B_TITLED_WINDOW, 0);
	window->Lock();
	BView* parent = new BView(window->Bounds(), "parent", B_FOLLOW_ALL, 0);
	window->AddChild(parent);
	Watched* child = new Watched(&deleted);
	parent->AddChild(child);
	EXPECT_EQ(child->Window(), window);
	EXPECT_EQ(child->Parent(), parent);
	// A view attached directly to the window has no parent view, even though Window() is set.
	EXPECT_EQ(parent->Parent(), (BView*)NULL);
	EXPECT_EQ(window->FindView("watched"), child);
	// The point lies in both the parent and the child; the innermost view is the one found.
	EXPECT_EQ(window->FindView(BPoint(3, 3)), child);
	EXPECT_EQ(window->CountChildren(), 1);
	EXPECT_EQ(window->ChildAt(0), parent);
	// The window was never shown, so it has no thread to wait for. Quit deletes it here, and with
	// it the parent and the parent's child.
	window->Quit();
	EXPECT_TRUE(deleted);
}


TEST(TextView, FontAndColorOverARangeLeavesTheRestAndTheColours)
{
	BTextView text(BRect(0, 0, 199, 99), "text", BRect(0, 0, 199, 99),
		B_FOLLOW_NONE, B_WILL_DRAW);
	const char* about = "Tobrel\n  - Wuffer for BeOS\n\nMore text\n";
	text.SetText(about);
	EXPECT_EQ(text.TextLength(), (int32)strlen(about));
	EXPECT_STREQ(text.Text(), about);
	text.SetStylable(true);
	BFont bold;
	bold.SetSize(20.0);
	bold.SetFace(B_BOLD_FACE);
	// The end of the range is exclusive: "Tobrel" and its newline are offsets 0 to 6. The NULL
	// colour leaves the colours as they are.
	text.SetFontAndColor(0, 7, &bold, B_FONT_ALL, NULL);

	rgb_color black = { 0, 0, 0, 255 };
	for (int32 offset = 0; offset < text.TextLength(); offset++) {
		BFont font;
		rgb_color color;
		text.GetFontAndColor(offset, &font, &color);
		bool styled = offset < 7;
		EXPECT_EQ(font.Size(), styled ? 20.0f : 10.0f) << "offset " << offset;
		EXPECT_EQ(font.Face(), styled ? B_BOLD_FACE : B_REGULAR_FACE)
			<< "offset " << offset;
		EXPECT_EQ(color, black) << "offset " << offset;
	}
	// One run for offsets 0 to 6 and one for the rest.
	EXPECT_EQ(text.CountRuns(), 2);

	// A colour applies to its range only; the size alone leaves the face.
	rgb_color red = kHomepageRed;
	BFont small;
	small.SetSize(12);
	// The range 3 to 9 crosses the edge of the bold run at 7. Offset 5 becomes 12 points, bold and
	// red, offset 8 becomes 12 points and regular, and offsets 2 and 10 keep their old style.
	text.SetFontAndColor(3, 10, &small, B_FONT_SIZE, &red);
	BFont font;
	rgb_color color;
	text.GetFontAndColor(2, &font, &color);
	EXPECT_EQ(font.Size(), 20.0f);
	EXPECT_EQ(color, black);
	text.GetFontAndColor(5, &font, &color);
	EXPECT_EQ(font.Size(), 12.0f);
	EXPECT_EQ(font.Face(), B_BOLD_FACE);
	EXPECT_EQ(color, red);
	text.GetFontAndColor(8, &font, &color);
	EXPECT_EQ(font.Size(), 12.0f);
	EXPECT_EQ(font.Face(), B_REGULAR_FACE);
	text.GetFontAndColor(10, &font, &color);
	EXPECT_EQ(font.Size(), 10.0f);
	EXPECT_EQ(color, black);

	// The first line's larger font makes it taller than the others.
	EXPECT_EQ(text.CountLines(), 5);
	// The first three letters are still at 20 points, so the first line needs at least that
	// height. The other four lines, the empty one after the last newline included, are reckoned at
	// 11 each.
	EXPECT_GT(text.TextHeight(), 20 + 4 * 11);
}


TEST(TextView, NotStylableMeansOneStyleAndWrapsAtWords)
{
	BTextView text(BRect(0, 0, 59, 99), "text", BRect(0, 0, 59, 99),
		B_FOLLOW_NONE, B_WILL_DRAW);
	text.SetText("one two three four five six");
	BFont big;
	big.SetSize(14);
	// Without styles the range is ignored and the whole text takes the size, which is why offset
	// 20 below reports 14 points.
	text.SetFontAndColor(0, 3, &big, B_FONT_SIZE);
	BFont font;
	text.GetFontAndColor(20, &font);
	EXPECT_EQ(font.Size(), 14.0f);
	EXPECT_EQ(text.CountRuns(), 1);
	EXPECT_GT(text.CountLines(), 2);
	text.SetWordWrap(false);
	EXPECT_EQ(text.CountLines(), 1);

	// Past the end and empty ranges change nothing and break nothing.
	text.SetStylable(true);
	text.SetFontAndColor(500, 600, &font);
	text.SetFontAndColor(5, 5, &font);
	EXPECT_EQ(text.CountRuns(), 1);
}


TEST_F(InterfaceTest, ShowingAWindowOffscreenMakesItAndItsApplicationActive)
{
	ASSERT_EQ(fApplication->InitCheck(), B_OK);
	StatusLayout layout = StatusLayout::Make();
	bool active = false;
	// Activation is handled on the window's thread, so it is polled for up to about 2.5 seconds.
	// The lock is released on each turn to let that thread work.
	for (int i = 0; i < 500 && !active; i++) {
		snooze(5000);
		ASSERT_TRUE(layout.window->Lock());
		active = layout.window->IsActive();
		layout.window->Unlock();
	}
	EXPECT_TRUE(active);
	app_info info;
	EXPECT_EQ(be_roster->GetActiveAppInfo(&info), B_OK);
	// A team is a process here, so its id is the process id.
	EXPECT_EQ(info.team, getpid());
	QuitWindow(layout.window);
}


TEST_F(InterfaceTest, TabMovesTheFocusAndSpacePressesTheFocusedButton)
{
	StatusLayout layout = StatusLayout::Make();
	// Tab order is the tree's: the Start/Stop button, then About.
	PostKey(layout.window, "\t");
	// Only the two buttons are navigable; the string views between them are passed over, and this
	// second Tab already reaches About.
	PostKey(layout.window, "\t");
	PostKey(layout.window, " ");
	// Space goes to the focused button, not to the default one, which Enter would press.
	EXPECT_EQ(Settle(layout.window), (std::vector<uint32>{ B_ABOUT_REQUESTED }));
	ASSERT_TRUE(layout.window->Lock());
	EXPECT_EQ(layout.window->CurrentFocus(), layout.about);
	layout.window->Unlock();
	// From the last navigable view Tab goes round to the first, the Start/Stop button.
	PostKey(layout.window, "\t");
	PostKey(layout.window, " ");
	EXPECT_EQ(Settle(layout.window),
		(std::vector<uint32>{ B_ABOUT_REQUESTED, 'nagb' }));
	QuitWindow(layout.window);
}
