#include "NagWindow.h"

#include <cstdint>
#include <cstring>

#include <Alert.h>
#include <Application.h>
#include <Button.h>
#include <Font.h>
#include <Message.h>
#include <String.h>
#include <StringView.h>
#include <TextView.h>
#include <View.h>

#include "AboutText.h"
#include "MessageCodes.h"
#include "NagWorld.h"

namespace {

const char* const kStartLabel = "Start Wuffering";
const char* const kStopLabel = "Stop Wuffering";

const uint32 kFollowTopLeft = B_FOLLOW_LEFT | B_FOLLOW_TOP;
const uint32 kButtonFlags = B_WILL_DRAW | B_NAVIGABLE;


// The label is the only record of whether watching is on: exactly "Stop
// Wuffering" means on, any other text off. The post goes first, the new
// label second, and nothing waits for the application.
void
ToggleWatching(BButton* button)
{
	if (strcmp(button->Label(), kStopLabel) == 0) {
		be_app->PostMessage(kMsgStopWatcher);
		button->SetLabel(kStartLabel);
	} else {
		be_app->PostMessage(kMsgResumeWatcher);
		button->SetLabel(kStopLabel);
	}
}


void
ShowCount(BStringView* counterView, int32 count)
{
	BString text;
	text << count << " Wuffered Windows";
	counterView->SetText(text.String());
}


// Runs the About box on the window's thread until one of its buttons is
// pressed. Either button only closes it; Go disposes of the alert.
void
RunAboutBox()
{
	BAlert* alert = new BAlert("Tobrel Aboutbox", kAboutText,
		"Visit Webpage!", "Cool!", NULL, B_WIDTH_AS_USUAL, B_OFFSET_SPACING,
		B_IDEA_ALERT);
	BTextView* textView = alert->TextView();
	textView->SetStylable(true);
	BFont titleFont;
	titleFont.SetSize(20.0);
	titleFont.SetFace(B_BOLD_FACE);
	textView->SetFontAndColor(0, kAboutTitleLength, &titleFont, B_FONT_ALL,
		NULL);
	alert->Go();
}

} // namespace


NagWindow::NagWindow(BRect frame, const char* label)
	:
	BWindow(frame, "Tobrel Status", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
	backgroundView(NULL),
	startStopButton(NULL),
	counterView(NULL)
{
	backgroundView = new BView(Bounds(), "tobrel status view",
		B_FOLLOW_ALL_SIDES, B_FULL_UPDATE_ON_RESIZE);
	backgroundView->SetViewColor(219, 219, 219, 255);
	AddChild(backgroundView);

	// No control is given a target: each sends its message to this window.
	startStopButton = new BButton(BRect(200, 10, 290, 55), "tobrel button",
		label, new BMessage(kMsgToggleWatching), kFollowTopLeft, kButtonFlags);
	startStopButton->MakeDefault(true);
	backgroundView->AddChild(startStopButton);

	BStringView* heading = new BStringView(BRect(10, 10, 150, 20), "status",
		"Wuffring Status!", kFollowTopLeft, B_WILL_DRAW);
	backgroundView->AddChild(heading);

	counterView = new BStringView(BRect(10, 25, 150, 35), "nagged windows",
		"0 Wuffered Windows", kFollowTopLeft, B_WILL_DRAW);
	backgroundView->AddChild(counterView);

	BButton* aboutButton = new BButton(BRect(5, 65, 95, 115), "about",
		"About Tobrel...", new BMessage(B_ABOUT_REQUESTED), kFollowTopLeft,
		kButtonFlags);
	backgroundView->AddChild(aboutButton);

	BStringView* homepage = new BStringView(BRect(120, 85, 295, 95),
		"homepage", kHomepageLine, kFollowTopLeft, B_WILL_DRAW);
	homepage->SetHighColor(219, 0, 0, 255);
	backgroundView->AddChild(homepage);
}


NagWindow::~NagWindow()
{
}


void
NagWindow::MessageReceived(BMessage* message)
{
	// The quit requests the watcher has sent since the program started.
	// Only this window's thread touches it.
	static int32 nNags = 0;

	switch (message->what) {
		case kMsgToggleWatching:
			ToggleWatching(startStopButton);
			break;
		case kMsgNagNotice:
			// The count stays at the largest int32 once it gets there: one
			// more would overflow the signed counter.
			if (nNags < INT32_MAX)
				nNags++;
			ShowCount(counterView, nNags);
			break;
		case B_ABOUT_REQUESTED:
			// Notices that come meanwhile wait in the queue; the counter
			// catches up once the box is closed.
			RunAboutBox();
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}


bool
NagWindow::QuitRequested()
{
	// The watcher posts through this window and reads the application and
	// its texts, all of which go once the window agrees: park it first.
	static_cast<NagApplication*>(be_app)->StopWatcherForGood();
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}
