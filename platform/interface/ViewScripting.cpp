/*
 * Handles the scripting requests that views have in common. ResolveViewSpecifier follows a "View"
 * specifier to a view further down, or settles on the given view when its "Frame" is asked for;
 * HandleViewMessage then sends that frame. Property reads the current specifier for both
 * MessageReceived and HandleViewMessage, and the answers, errors included, go out through Reply.
 */
#include "ViewScripting.h"

#include <cstring>

#include <Handler.h>
#include <View.h>

namespace kits {

const char* const ViewScripting::kViewSuite = "suite/x-vnd.kits-view";
const char* const ViewScripting::kControlSuite = "suite/x-vnd.kits-control";
const char* const ViewScripting::kStringViewSuite = "suite/x-vnd.kits-stringview";


void
ViewScripting::AddSuite(BMessage* data, const char* suite)
{
	if (data != NULL)
		data->AddString("suites", suite);
}


BView*
ViewScripting::ChildFor(BView* parent, BMessage* message, BMessage* specifier,
	int32 what)
{
	int32 count = parent->CountChildren();
	int32 index = -1;
	switch (what) {
		case B_INDEX_SPECIFIER:
		case B_REVERSE_INDEX_SPECIFIER:
		{
			if (specifier->FindInt32("index", &index) != B_OK) {
				ReplyError(message, B_BAD_SCRIPT_SYNTAX, "no index given");
				return NULL;
			}
			// Counts from the last child, which is 0: of four children, index 1 becomes 4 - 1 - 1
			// = 2, the third. ChildAt below answers null for indices out of range, negative ones
			// included.
			if (what == B_REVERSE_INDEX_SPECIFIER)
				index = count - 1 - index;
			BView* child = parent->ChildAt(index);
			if (child == NULL)
				ReplyError(message, B_BAD_INDEX, "no view at that index");
			return child;
		}
		case B_NAME_SPECIFIER:
		{
			const char* name = NULL;
			if (specifier->FindString("name", &name) != B_OK) {
				ReplyError(message, B_BAD_SCRIPT_SYNTAX, "no name given");
				return NULL;
			}
			for (int32 i = 0; i < count; i++) {
				// FindView also searches below each child, so a name can reach deeper than an
				// index. The parent itself is not matched.
				if (BView* found = parent->ChildAt(i)->FindView(name))
					return found;
			}
			ReplyError(message, B_NAME_NOT_FOUND, "no view of that name");
			return NULL;
		}
	}
	ReplyError(message, B_BAD_SCRIPT_SYNTAX, "views go by index or name");
	return NULL;
}


BHandler*
ViewScripting::ResolveViewSpecifier(BView* view, BMessage* message,
	BMessage* specifier, int32 what, const char* property)
{
	if (property == NULL)
		return NULL;
	if (strcmp(property, "View") == 0) {
		BView* child = ChildFor(view, message, specifier, what);
		// ChildFor has sent the error reply by now.
		if (child == NULL)
			return NULL;
		// This specifier is used up; left in place, the child would be asked to resolve the same
		// "View" again.
		message->PopSpecifier();
		return child;
	}
	if (strcmp(property, "Frame") == 0 && what == B_DIRECT_SPECIFIER)
		return view;
	return NULL;
}


const char*
ViewScripting::Property(const BMessage* message, BString* storage)
{
	int32 index;
	BMessage specifier;
	int32 what;
	const char* property = NULL;
	if (message->GetCurrentSpecifier(&index, &specifier, &what, &property)
			!= B_OK || property == NULL)
		return NULL;
	// The name goes into the caller's storage, so it outlives the local specifier and stays valid
	// until storage changes.
	storage->SetTo(property);
	return storage->String();
}


bool
ViewScripting::HandleViewMessage(BView* view, BMessage* message)
{
	BString storage;
	const char* property = Property(message, &storage);
	// Only reading the frame is answered; for a request to set it, false sends the message on to
	// BHandler.
	if (property == NULL || strcmp(property, "Frame") != 0
		|| message->what != B_GET_PROPERTY)
		return false;
	BMessage reply(B_REPLY);
	reply.AddRect("result", view->Frame());
	Reply(message, &reply);
	return true;
}


void
ViewScripting::ReplyError(BMessage* message, status_t error, const char* text)
{
	BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
	reply.AddInt32("error", error);
	reply.AddString("message", text);
	Reply(message, &reply);
}


void
ViewScripting::ReplyOK(BMessage* message)
{
	BMessage reply(B_REPLY);
	Reply(message, &reply);
}


void
ViewScripting::Reply(BMessage* message, BMessage* reply)
{
	message->SendReply(reply);
}

}	// namespace kits
