// BApplication: the team's application object and its looper, run on the
// thread that calls Run.
//
// There is one per team, reachable as be_app (and be_app_messenger) from its
// constructor to the end of its destructor. The constructor links the team
// to the session (registration, the team's socket); the destructor quits the
// windows that are left and ends that link.
//
// Scripting (suite "suite/x-vnd.kits-application"): "Window" direct with
// B_COUNT_PROPERTIES gives the number of windows; "Window" by index (from the
// front, or from the back for a reverse index) or by title passes the message
// on to that window.
//
// The window list is in the order the windows were made; a window joins it
// in its constructor and leaves it when it agrees to quit or is deleted. The
// list has its own lock, so any thread may count and read it.
#ifndef _APPLICATION_H
#define _APPLICATION_H

#include <Looper.h>
#include <Messenger.h>

class BWindow;

class BApplication : public BLooper {
public:
	// An application that cannot take part in the session (its runtime
	// folder is refused, its socket or threads cannot be made, too few
	// descriptors are left, the registrar cannot start) says why in a line
	// on standard error and ends the process with status 1.
	explicit BApplication(const char* signature);
	// The same, but the status goes to error and the process goes on: the
	// caller decides.
	BApplication(const char* signature, status_t* error);
	virtual ~BApplication();

	// B_OK; B_TIMED_OUT or B_ENTRY_NOT_FOUND when the registrar does not
	// answer (the application works on its own, reachable by its team, and
	// registers once the registrar answers); another error when it cannot
	// take part in the session (only with the error form of the
	// constructor).
	status_t InitCheck() const;

	// Handles messages on the calling thread until a quit request has been
	// granted. The first message handled is B_READY_TO_RUN (ReadyToRun).
	virtual thread_id Run();
	// Ends Run after the message being handled; the object itself stays.
	virtual void Quit();
	// The default asks every window to quit, the one made last first, each
	// on its own thread, and agrees when all of them have agreed. A window
	// that has not come to the request within a few seconds is taken to
	// refuse, and never gets it; one that has is waited for.
	virtual bool QuitRequested();
	virtual void ReadyToRun();

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index,
		BMessage* specifier, int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;

private:
	void Init(const char* signature);
	static bool TakesPartInTheSession(status_t status);
	void QuitRemainingWindows();

	status_t fInitStatus = B_NO_INIT;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;

#endif // _APPLICATION_H
