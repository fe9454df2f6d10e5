// The scripting of views, controls and string views: what they resolve and
// how they answer. Shared by BView, BControl, BStringView and the window's
// "View" property.
//
// Replies follow the kits' form: B_REPLY with "result", or
// B_MESSAGE_NOT_UNDERSTOOD with "error" (a status) and "message" (text).
#ifndef _KITS_VIEW_SCRIPTING_H
#define _KITS_VIEW_SCRIPTING_H

#include <Message.h>
#include <String.h>

class BHandler;
class BView;

namespace kits {

class ViewScripting {
public:
	static const char* const kViewSuite;
	static const char* const kControlSuite;
	static const char* const kStringViewSuite;

	static void AddSuite(BMessage* data, const char* suite);

	// The child of parent that a "View" specifier names: by index among
	// parent's children, by name anywhere below parent. NULL (after an
	// error reply) when there is none.
	static BView* ChildFor(BView* parent, BMessage* message,
		BMessage* specifier, int32 what);

	// "View" (pops it and answers the child) and "Frame" (the view
	// itself); NULL for every other property.
	static BHandler* ResolveViewSpecifier(BView* view, BMessage* message,
		BMessage* specifier, int32 what, const char* property);

	// The property a message that reached its handler asks about, or NULL
	// when it names none (a message sent to the handler itself).
	static const char* Property(const BMessage* message, BString* storage);

	// Answers B_GET_PROPERTY of "Frame"; false for anything else.
	static bool HandleViewMessage(BView* view, BMessage* message);

	static void ReplyError(BMessage* message, status_t error, const char* text);
	static void ReplyOK(BMessage* message);
	static void Reply(BMessage* message, BMessage* reply);
};

}	// namespace kits

#endif // _KITS_VIEW_SCRIPTING_H
