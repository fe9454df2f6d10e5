/*
 * Builds the scripting messages of the window scan and takes the wanted field out of each reply.
 * The Make functions all start from Renew; the Read functions succeed only when the field is there
 * with the expected type.
 */
#include "WindowRequests.h"

#include <cstring>

#include <AppDefs.h>

const char* strOperaBrowser = "suite/x-vnd.opera-browserwindow";

namespace {

const char* const kWindowProperty = "Window";


void
Renew(BMessage* request, uint32 what)
{
	// Specifiers add up in a message: without this, a reused request would still carry those of
	// its last use.
	request->MakeEmpty();
	request->what = what;
}

} // namespace


void
WindowRequests::MakeCount(BMessage* request)
{
	Renew(request, B_COUNT_PROPERTIES);
	request->AddSpecifier(kWindowProperty);
}


void
WindowRequests::MakeSuites(BMessage* request, int32 index)
{
	Renew(request, B_GET_SUPPORTED_SUITES);
	request->AddSpecifier(kWindowProperty, index);
}


void
WindowRequests::MakeTitle(BMessage* request, int32 index)
{
	Renew(request, B_GET_PROPERTY);
	// The window goes in last so that it is resolved first and is then asked for its title.
	request->AddSpecifier("Title");
	request->AddSpecifier(kWindowProperty, index);
}


void
WindowRequests::MakeFrame(BMessage* request, int32 index)
{
	Renew(request, B_GET_PROPERTY);
	request->AddSpecifier("Frame");
	request->AddSpecifier(kWindowProperty, index);
}


void
WindowRequests::MakeQuit(BMessage* request, int32 index)
{
	Renew(request, B_QUIT_REQUESTED);
	// The field before the specifier.
	request->AddBool("shortcut", false);
	request->AddSpecifier(kWindowProperty, index);
}


bool
WindowRequests::ReadCount(const BMessage& reply, int32* count)
{
	return reply.FindInt32("result", 0, count) == B_OK;
}


bool
WindowRequests::ReadFirstSuite(const BMessage& reply, const char** suite)
{
	// The string belongs to the reply and is gone once the reply is refilled.
	return reply.FindString("suites", 0, suite) == B_OK;
}


bool
WindowRequests::NamesBrowserSuite(const BMessage& reply, const char* browserSuite)
{
	// Set only when a suite is found, so the comparison must stay behind the &&.
	const char* firstSuite;
	return ReadFirstSuite(reply, &firstSuite)
		&& strcmp(firstSuite, browserSuite) == 0;
}


bool
WindowRequests::ReadTitle(const BMessage& reply, BString* title)
{
	return reply.FindString("result", 0, title) == B_OK;
}


bool
WindowRequests::ReadFrame(const BMessage& reply, BRect* frame)
{
	return reply.FindRect("result", 0, frame) == B_OK;
}
