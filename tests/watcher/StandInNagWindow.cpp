// A stand-in for the status window, for the watcher's tests while the
// program's own status window is not built: the views the tests read (the
// Start/Stop button and the counter line, under the names the real window
// uses), the toggle, the counter and the quit. It has no About box and does
// not care for looks.
#include "NagWindow.h"

#include <Application.h>
#include <Button.h>
#include <Message.h>
#include <String.h>
#include <StringView.h>
#include <View.h>

#include "NagWorld.h"


NagWindow::NagWindow(BRect frame, const char* label)
	:
	BWindow(frame, "Tobrel Status", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
	backgroundView = new BView(Bounds(), "tobrel status view",
		B_FOLLOW_ALL_SIDES, B_FULL_UPDATE_ON_RESIZE);
	AddChild(backgroundView);
	startStopButton = new BButton(BRect(200, 10, 290, 55), "tobrel button",
		label, new BMessage(kMsgToggleWatching));
	backgroundView->AddChild(startStopButton);
	counterView = new BStringView(BRect(10, 25, 150, 35), "nagged windows",
		"0 Wuffered Windows");
	backgroundView->AddChild(counterView);
}


NagWindow::~NagWindow()
{
}


void
NagWindow::MessageReceived(BMessage* message)
{
	static int32 nNags = 0;
	switch (message->what) {
		case kMsgToggleWatching:
			if (BString(startStopButton->Label()) == "Stop Wuffering") {
				be_app->PostMessage(kMsgStopWatcher);
				startStopButton->SetLabel("Start Wuffering");
			} else {
				be_app->PostMessage(kMsgResumeWatcher);
				startStopButton->SetLabel("Stop Wuffering");
			}
			break;
		case kMsgNagNotice:
		{
			nNags++;
			BString text;
			text << nNags << " Wuffered Windows";
			counterView->SetText(text.String());
			break;
		}
		default:
			BWindow::MessageReceived(message);
			break;
	}
}


bool
NagWindow::QuitRequested()
{
	static_cast<NagApplication*>(be_app)->StopWatcherForGood();
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}
