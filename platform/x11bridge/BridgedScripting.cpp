#include "BridgedScripting.h"

#include <cstring>
#include <string>

#include <AppDefs.h>

#include "Scripting.h"

namespace kits {

namespace {

void
ReplySuites(BMessage* request, std::initializer_list<const char*> suites)
{
	BMessage reply(B_REPLY);
	for (const char* suite : suites)
		reply.AddString("suites", suite);
	request->SendReply(&reply);
}


bool
IsWindowProperty(const char* property)
{
	return strcmp(property, "Title") == 0 || strcmp(property, "Frame") == 0
		|| strcmp(property, "Active") == 0;
}

}	// namespace


const char* const BridgedScripting::kBrowserWindowSuite
	= "suite/x-vnd.opera-browserwindow";


void
BridgedScripting::Answer(BMessage* request, const DisplaySnapshot& snapshot,
	ClientKey client, const CloseFunction& close)
{
	AnswerApplication(request, snapshot.Find(client), close);
}


void
BridgedScripting::AnswerApplication(BMessage* request,
	const BridgedClient* client, const CloseFunction& close)
{
	int32 index;
	BMessage specifier;
	int32 what;
	const char* property;
	if (request->GetCurrentSpecifier(&index, &specifier, &what, &property)
			!= B_OK) {
		switch (request->what) {
			case B_GET_SUPPORTED_SUITES:
				ReplySuites(request, { kApplicationSuite, kHandlerSuite });
				break;
			case B_QUIT_REQUESTED:
				reply_script_error(request, B_NOT_ALLOWED,
					"a bridged program is never asked to quit; its windows are");
				break;
			default:
				if (is_scripting_message(request)) {
					reply_script_error(request, B_BAD_SCRIPT_SYNTAX,
						"the command is not understood here");
				}
				break;
		}
		return;
	}

	if (property == NULL) {
		reply_script_error(request, B_BAD_SCRIPT_SYNTAX,
			"a specifier names no property");
		return;
	}
	if (strcmp(property, "Window") != 0) {
		reply_script_error(request, B_BAD_SCRIPT_SYNTAX,
			"the property is not known here");
		return;
	}
	if (what == B_DIRECT_SPECIFIER && request->what == B_COUNT_PROPERTIES) {
		BMessage reply(B_REPLY);
		reply.AddInt32("result",
			client != nullptr ? (int32)client->windows.size() : 0);
		request->SendReply(&reply);
		return;
	}
	const BridgedWindow* window = FindWindow(request, client, specifier, what);
	if (window == nullptr)
		return;
	request->PopSpecifier();
	AnswerWindow(request, *window, close);
}


const BridgedWindow*
BridgedScripting::FindWindow(BMessage* request, const BridgedClient* client,
	const BMessage& specifier, int32 what)
{
	int64 count = client != nullptr ? (int64)client->windows.size() : 0;
	switch (what) {
		case B_INDEX_SPECIFIER:
		case B_REVERSE_INDEX_SPECIFIER:
		{
			int32 given;
			if (specifier.FindInt32("index", &given) != B_OK)
				break;
			int64 index = what == B_INDEX_SPECIFIER ? given : count - 1 - given;
			if (index < 0 || index >= count) {
				reply_script_error(request, B_BAD_INDEX,
					"no window has that index");
				return nullptr;
			}
			return &client->windows[(size_t)index];
		}

		case B_NAME_SPECIFIER:
		{
			const char* title;
			if (specifier.FindString("name", &title) != B_OK)
				break;
			for (int64 i = 0; i < count; i++) {
				if (client->windows[(size_t)i].title == title)
					return &client->windows[(size_t)i];
			}
			reply_script_error(request, B_NAME_NOT_FOUND,
				"no window has that title");
			return nullptr;
		}
	}
	reply_script_error(request, B_BAD_SCRIPT_SYNTAX,
		"Window is not understood in that form");
	return nullptr;
}


void
BridgedScripting::AnswerWindow(BMessage* request, const BridgedWindow& window,
	const CloseFunction& close)
{
	int32 index;
	int32 what;
	const char* property;
	if (request->GetCurrentSpecifier(&index, NULL, &what, &property) == B_OK) {
		if (property == NULL) {
			reply_script_error(request, B_BAD_SCRIPT_SYNTAX,
				"a specifier names no property");
		} else if (!IsWindowProperty(property)) {
			reply_script_error(request, B_BAD_SCRIPT_SYNTAX,
				"the property is not known here");
		} else if (what != B_DIRECT_SPECIFIER) {
			reply_script_error(request, B_BAD_SCRIPT_SYNTAX,
				"the property is named directly");
		} else {
			AnswerProperty(request, window, property);
		}
		return;
	}

	switch (request->what) {
		case B_GET_SUPPORTED_SUITES:
			ReplySuites(request,
				{ kBrowserWindowSuite, kWindowSuite, kHandlerSuite });
			break;
		case B_QUIT_REQUESTED:
			AnswerClose(request, window, close);
			break;
		default:
			reply_script_error(request, B_BAD_SCRIPT_SYNTAX,
				"the command is not understood here");
			break;
	}
}


void
BridgedScripting::AnswerProperty(BMessage* request,
	const BridgedWindow& window, const char* property)
{
	if (request->what != B_GET_PROPERTY) {
		std::string text = std::string(property)
			+ " of a bridged window can only be got";
		reply_script_error(request, B_BAD_SCRIPT_SYNTAX, text.c_str());
		return;
	}
	BMessage reply(B_REPLY);
	if (strcmp(property, "Title") == 0)
		reply.AddString("result", window.title.c_str());
	else if (strcmp(property, "Frame") == 0)
		reply.AddRect("result", window.frame);
	else
		reply.AddBool("result", window.active);
	request->SendReply(&reply);
}


void
BridgedScripting::AnswerClose(BMessage* request, const BridgedWindow& window,
	const CloseFunction& close)
{
	status_t status = close(window.window);
	switch (status) {
		case B_OK:
		{
			// The close was asked; the window may still say no, or take its
			// time. It has left the list already.
			BMessage reply(B_REPLY);
			reply.AddBool("result", true);
			request->SendReply(&reply);
			break;
		}
		case B_NOT_ALLOWED:
			reply_script_error(request, B_NOT_ALLOWED,
				"the window takes no WM_DELETE_WINDOW, so it is not closed");
			break;
		case B_BAD_INDEX:
			reply_script_error(request, B_BAD_INDEX, "no window has that index");
			break;
		default:
			reply_script_error(request, status,
				"the X display cannot be reached");
			break;
	}
}

}	// namespace kits
