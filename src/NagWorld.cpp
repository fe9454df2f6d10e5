#include "NagWorld.h"

#include <Message.h>

#include "CompiledWindowRules.h"
#include "NagSettings.h"
#include "NagWindow.h"
#include "SettingsPaths.h"
#include "TextFileLoader.h"
#include "WindowScanner.h"

const char* app_signature = "application/x-vnd.kelvorsmidt-Tobrel";
BString fileContent;
BString WufferListContent;

namespace {

// The window rules compiled from the list text, the window test the watcher
// runs. Made once and never destroyed, like every object the watcher reads
// that is not the texts themselves.
CompiledWindowRules& sWindowRules = *new CompiledWindowRules;


status_t
WatcherThreadEntry(void* data)
{
	return NagApplication::MyThread(static_cast<NagApplication*>(data));
}

} // namespace


NagApplication::NagApplication()
	:
	BApplication(app_signature),
	fWatcherThread(-1),
	fStatusWindow(NULL)
{
	ReadWufferList();
	ReadSettingsFile();

	// Made suspended: it runs only once resumed.
	fWatcherThread = spawn_thread(WatcherThreadEntry, "wuffring_thread",
		B_LOWEST_ACTIVE_PRIORITY, this);

	const char* label = "Start Wuffering";
	bool watchFromLaunch = NagSettings(fileContent).AlwaysWuffer();
	if (watchFromLaunch)
		label = "Stop Wuffering";

	fStatusWindow = new NagWindow(BRect(100, 80, 400, 200), label);

	// Only now: the watcher posts its notices through the window pointer.
	if (watchFromLaunch)
		resume_thread(fWatcherThread);

	fStatusWindow->Show();
}


void
NagApplication::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgResumeWatcher:
			resume_thread(fWatcherThread);
			break;
		case kMsgStopWatcher:
			suspend_thread(fWatcherThread);
			break;
		default:
			BApplication::MessageReceived(message);
			break;
	}
}


int32
NagApplication::MyThread(NagApplication* application)
{
	app_info record;
	for (;;) {
		snooze(1);
		// Not examined: the poll goes on with whatever the record holds.
		be_roster->GetActiveAppInfo(&record);
		application->KillWindow(record);
	}
	return 0;
}


void
NagApplication::KillWindow(app_info record)
{
	WindowScanner scanner(fileContent, sWindowRules, strOperaBrowser,
		fStatusWindow);
	scanner.Run(record);
}


bool
NagApplication::CheckForExceptions(const char* title, BRect frame)
{
	return sWindowRules.CheckForExceptions(title, frame);
}


int32
NagApplication::ReadSettingsFile()
{
	TextFileLoader::Load(TobrelConfigFile, fileContent);
	return 0;
}


int32
NagApplication::ReadWufferList()
{
	TextFileLoader::Load(TobrelWufferList, WufferListContent);
	// The text never changes after this, so the rules are compiled once.
	sWindowRules = CompiledWindowRules(WufferListContent);
	return 0;
}


void
NagApplication::StopWatcherForGood()
{
	kill_thread(fWatcherThread);
}


int
main(int argc, char** argv)
{
	NagApplication application;
	application.Run();
	// The status window parks the watcher before it agrees to quit. Should
	// the loop end by another way, the watcher is parked here, before the
	// application object and the texts go; a second call changes nothing.
	application.StopWatcherForGood();
	return 0;
}
