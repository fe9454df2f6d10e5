// A window of the stand-in browser. A browser window names the browser-window
// suite as its first scripting suite, before the standard window suites; a
// plain window names only those.
#ifndef BROWSER_WINDOW_H
#define BROWSER_WINDOW_H

#include <Window.h>

class BrowserWindow : public BWindow {
public:
	static const char* const kBrowserSuite;

	BrowserWindow(const char* title, BRect frame, bool browser,
		bool declineQuit);

	// False when the window declines to quit.
	virtual bool QuitRequested();
	virtual status_t GetSupportedSuites(BMessage* data);

private:
	const bool fBrowser;
	const bool fDeclineQuit;
};

#endif // BROWSER_WINDOW_H
