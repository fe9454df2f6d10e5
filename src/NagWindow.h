// NagWindow: the status window, the program's only window.
//
// A titled window of fixed size with the Start/Stop button, the count of the
// quit requests the watcher has sent, an About button and the homepage line.
// It talks to the rest of the program only through posted messages:
//
//	'nagb'				from the Start/Stop button: toggles watching by posting
//						'stop' or 'rsum' to be_app, and relabels the button.
//	'nags'				from the watcher, one per quit request: adds one to the
//						counter line.
//	B_ABOUT_REQUESTED	from the About button: shows the About box.
//
// Quitting: QuitRequested must first call
//	static_cast<NagApplication*>(be_app)->StopWatcherForGood();
// and only then post B_QUIT_REQUESTED to be_app and return true. The watcher
// thread posts its notices through this window's pointer and reads the
// application object and the two settings texts; once this window agrees to
// quit, all of those go away, so the watcher has to be parked for good before
// that happens (StopWatcherForGood returns once it is).
#ifndef NAG_WINDOW_H
#define NAG_WINDOW_H

#include <Window.h>

class BButton;
class BMessage;
class BStringView;
class BView;

class NagWindow : public BWindow {
public:
	// frame: the content area in screen coordinates; label: the Start/Stop
	// button's first label ("Start Wuffering" or "Stop Wuffering"). The
	// window is not shown.
	NagWindow(BRect frame, const char* label);
	virtual ~NagWindow();

	virtual void MessageReceived(BMessage* message);
	virtual bool QuitRequested();

private:
	BView* backgroundView;			// fills the window, parent of the others
	BButton* startStopButton;		// the Start/Stop button
	BStringView* counterView;		// "N Wuffered Windows"
};

#endif // NAG_WINDOW_H
