// The program's entry and its application object.
//
// NagApplication starts up in this order: it loads the list file and then
// the settings file, spawns the watcher thread (suspended, priority 1),
// picks the Start/Stop label from the first AlwaysWuffer entry, makes the
// status window, resumes the watcher when AlwaysWuffer said "yes", and shows
// the window. Afterwards it only suspends ('stop') and resumes ('rsum') the
// watcher; watching is switched by the thread's state alone, never a flag.
//
// The watcher thread polls the active application for the life of the
// process: a pause of one microsecond, the active application's record from
// the roster, and one call of KillWindow with a copy of it.
#ifndef NAG_WORLD_H
#define NAG_WORLD_H

#include <Application.h>
#include <OS.h>
#include <Rect.h>
#include <Roster.h>
#include <String.h>

#include "MessageCodes.h"

class BMessage;
class NagWindow;

// The signature the application registers under.
extern const char* app_signature;
// The suite a browser window names first; only such windows are examined.
extern const char* strOperaBrowser;
// The settings text and the list text: each file's bytes up to its first
// NUL, empty when it cannot be read. Written once at start-up, before the
// watcher thread exists, and only read afterwards.
extern BString fileContent;
extern BString WufferListContent;

class NagApplication : public BApplication {
public:
	NagApplication();

	virtual void MessageReceived(BMessage* message);

	// The watcher thread's body; never returns.
	static int32 MyThread(NagApplication* application);
	// One poll's scan of the active application's windows.
	void KillWindow(app_info record);
	// True when no exception of the list file spares the window.
	bool CheckForExceptions(const char* title, BRect frame);

	int32 ReadSettingsFile();
	int32 ReadWufferList();

	// Parks the watcher thread for good and returns once it is parked: from
	// then on it never touches the status window, this object or the two
	// texts again. The status window calls this before it agrees to quit.
	void StopWatcherForGood();

private:
	thread_id fWatcherThread;
	NagWindow* fStatusWindow;
};

#endif // NAG_WORLD_H
