// The scripting protocol of a bridged program, answered from a copy of the
// display alone (no X request, no lock but the copy's), in the platform's
// own reply forms (Scripting.h), so that tobrel, hey, roster and nagcheck
// meet a bridged program as they meet any application:
//
//	application	Window (direct)			B_COUNT_PROPERTIES
//	application	Window by index or name	leads to that window
//	application	(direct)				B_GET_SUPPORTED_SUITES; B_QUIT_REQUESTED
//										is not understood: a real program is
//										never asked to end
//	window		Title, Frame, Active	B_GET_PROPERTY
//	window		(direct)				B_GET_SUPPORTED_SUITES (the browser-
//										window suite first), B_QUIT_REQUESTED
//										(a close asked: WM_DELETE_WINDOW)
//
// A window's index is its place in the client's list of the copy, oldest
// first; a window being closed is not in that list, so the next request at
// its index meets the window behind it, as with a platform window that
// agreed to quit.
#ifndef _KITS_BRIDGED_SCRIPTING_H
#define _KITS_BRIDGED_SCRIPTING_H

#include <functional>

#include <Message.h>

#include "DisplaySnapshot.h"

namespace kits {

class BridgedScripting {
public:
	// The first suite of every bridged window: a watcher takes each window
	// of a program it lists for a browser window.
	static const char* const kBrowserWindowSuite;

	// Asks the X window to close (X11Bridge::Close): B_OK when the close
	// was asked, B_NOT_ALLOWED when the window takes no WM_DELETE_WINDOW,
	// another error when it is not listed (any more).
	typedef std::function<status_t(uint32 window)> CloseFunction;

	// Answers the request to the client's application through the
	// request's reply route; a message that is no scripting request gets no
	// answer (its sender hears B_NO_REPLY). The client need not be in the
	// copy (its windows have all gone): it then has no window.
	static void Answer(BMessage* request, const DisplaySnapshot& snapshot,
		ClientKey client, const CloseFunction& close);

private:
	static void AnswerApplication(BMessage* request,
		const BridgedClient* client, const CloseFunction& close);
	static void AnswerWindow(BMessage* request, const BridgedWindow& window,
		const CloseFunction& close);
	static void AnswerProperty(BMessage* request, const BridgedWindow& window,
		const char* property);
	static void AnswerClose(BMessage* request, const BridgedWindow& window,
		const CloseFunction& close);
	static const BridgedWindow* FindWindow(BMessage* request,
		const BridgedClient* client, const BMessage& specifier, int32 what);
};

}	// namespace kits

#endif // _KITS_BRIDGED_SCRIPTING_H
