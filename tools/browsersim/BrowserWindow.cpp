#include "BrowserWindow.h"

#include <Message.h>

const char* const BrowserWindow::kBrowserSuite
	= "suite/x-vnd.opera-browserwindow";


BrowserWindow::BrowserWindow(const char* title, BRect frame, bool browser,
		bool declineQuit)
	:
	BWindow(frame, title, B_TITLED_WINDOW, 0),
	fBrowser(browser),
	fDeclineQuit(declineQuit)
{
}


bool
BrowserWindow::QuitRequested()
{
	return !fDeclineQuit;
}


status_t
BrowserWindow::GetSupportedSuites(BMessage* data)
{
	if (fBrowser) {
		status_t status = data->AddString("suites", kBrowserSuite);
		if (status != B_OK)
			return status;
	}
	return BWindow::GetSupportedSuites(data);
}
