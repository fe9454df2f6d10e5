/*
 * Recognises the requests of a scan and builds the altered replies to them. The two parse
 * functions turn words of the command line into a request and a kind through one table look-up. At
 * run time Classify names the request a message makes, the caller picks a fault whose Which
 * agrees, and Rewrite later turns the true reply into the false one. A fault holds no state that
 * changes, so one object can serve many replies.
 */
#include "ReplyFault.h"

#include <cstring>

#include <AppDefs.h>
#include <Message.h>

namespace {

// The value is a plain int so that one look-up serves both enums; the parse functions cast it
// back.
struct Name {
	const char* text;
	int value;
};

const Name kRequestNames[] = {
	{"count", ReplyFault::kCount},
	{"suites", ReplyFault::kSuites},
	{"title", ReplyFault::kTitle},
	{"frame", ReplyFault::kFrame},
	{"quit", ReplyFault::kQuit},
};

// There is no row for kClaim, so ParseKind fails on "claim".
const Name kKindNames[] = {
	{"wrong-type", ReplyFault::kWrongType},
	{"no-field", ReplyFault::kNoField},
	{"error", ReplyFault::kError},
	{"other-code", ReplyFault::kOtherCode},
	{"no-reply", ReplyFault::kNoReply},
};


// N comes from the array itself, so a new row needs no count. On a miss *value is left untouched.
template<size_t N>
bool
Lookup(const Name (&names)[N], const char* text, int* value)
{
	for (const Name& name : names) {
		if (strcmp(name.text, text) == 0) {
			*value = name.value;
			return true;
		}
	}
	return false;
}


// The specifier at position i: its kind and property.
bool
SpecifierIs(const BMessage& message, int32 i, uint32 kind,
	const char* property, BMessage* specifier)
{
	// The specifier is handed back filled, so that WindowIndex can read the index from it.
	const char* name = NULL;
	return message.SpecifierAt(i, specifier) == B_OK
		&& specifier->what == kind
		&& specifier->FindString("property", &name) == B_OK
		&& strcmp(name, property) == 0;
}


// The index of a trailing Window[i] specifier, the last one appended.
bool
WindowIndex(const BMessage& message, int32* index)
{
	BMessage specifier;
	// Classify checks the number of specifiers first, so the position is 0 or 1 here.
	return SpecifierIs(message, message.CountSpecifiers() - 1,
			B_INDEX_SPECIFIER, "Window", &specifier)
		&& specifier.FindInt32("index", index) == B_OK;
}

} // namespace


ReplyFault::ReplyFault(Request request, Kind kind, int32 claimedCount)
	:
	fRequest(request),
	fKind(kind),
	fClaimedCount(claimedCount)
{
}


bool
ReplyFault::ParseRequest(const char* name, Request* request)
{
	int value;
	if (!Lookup(kRequestNames, name, &value))
		return false;
	*request = (Request)value;
	return true;
}


bool
ReplyFault::ParseKind(const char* name, Kind* kind)
{
	int value;
	if (!Lookup(kKindNames, name, &value))
		return false;
	*kind = (Kind)value;
	return true;
}


bool
ReplyFault::Classify(const BMessage& message, Request* request,
	int32* windowIndex)
{
	// The outputs count only when the result is true: a quit request without specifiers still sets
	// kQuit before it returns false.
	BMessage specifier;
	int32 count = message.CountSpecifiers();
	switch (message.what) {
		case B_COUNT_PROPERTIES:
			*request = kCount;
			*windowIndex = -1;
			return count == 1
				&& SpecifierIs(message, 0, B_DIRECT_SPECIFIER, "Window",
					&specifier);
		case B_GET_SUPPORTED_SUITES:
			*request = kSuites;
			return count == 1 && WindowIndex(message, windowIndex);
		case B_QUIT_REQUESTED:
			*request = kQuit;
			return count == 1 && WindowIndex(message, windowIndex);
		case B_GET_PROPERTY:
			// The property comes at position 0 and the window at 1: `PGET Title; Window[2]` gives
			// kTitle and index 2.
			if (count != 2 || !WindowIndex(message, windowIndex))
				return false;
			if (SpecifierIs(message, 0, B_DIRECT_SPECIFIER, "Title", &specifier))
				*request = kTitle;
			else if (SpecifierIs(message, 0, B_DIRECT_SPECIFIER, "Frame",
					&specifier))
				*request = kFrame;
			else
				return false;
			return true;
		default:
			return false;
	}
}


void
ReplyFault::Rewrite(const BMessage& reply, BMessage* rewritten) const
{
	*rewritten = reply;
	// The copy made above is the starting point, so a kind that edits one field keeps the others.
	switch (fKind) {
		case kWrongType:
			_ChangeFieldType(rewritten);
			break;
		case kNoField:
			rewritten->RemoveName(_FieldName());
			break;
		case kError:
			*rewritten = BMessage(B_MESSAGE_NOT_UNDERSTOOD);
			rewritten->AddInt32("error", B_BAD_SCRIPT_SYNTAX);
			rewritten->AddString("message", "this browser does not answer that");
			break;
		case kOtherCode:
			rewritten->what = kOtherReplyCode;
			break;
		case kNoReply:
			*rewritten = BMessage((uint32)B_NO_REPLY);
			break;
		case kClaim:
			// Removed first, since adding to an existing field appends, and the true count would
			// still be found at item 0.
			rewritten->RemoveName("result");
			rewritten->AddInt32("result", fClaimedCount);
			break;
	}
}


const char*
ReplyFault::_FieldName() const
{
	return fRequest == kSuites ? "suites" : "result";
}


// Every item of the field again under another type, with the same content
// as near as that type holds it.
void
ReplyFault::_ChangeFieldType(BMessage* reply) const
{
	const char* name = _FieldName();
	type_code type;
	int32 count = 0;
	if (reply->GetInfo(name, &type, &count) != B_OK)
		return;
	// The values are read from a copy, because the field is removed from the reply before its
	// items are added again.
	BMessage original(*reply);
	reply->RemoveName(name);
	for (int32 i = 0; i < count; i++) {
		switch (type) {
			case B_INT32_TYPE:
			{
				int32 value = 0;
				original.FindInt32(name, i, &value);
				reply->AddInt64(name, value);
				break;
			}
			case B_STRING_TYPE:
			{
				const char* text = "";
				original.FindString(name, i, &text);
				// The length includes the closing zero byte. The last argument says that the items
				// may differ in size, as texts do.
				reply->AddData(name, B_RAW_TYPE, text, (ssize_t)strlen(text) + 1,
					false);
				break;
			}
			case B_RECT_TYPE:
			{
				BRect frame;
				original.FindRect(name, i, &frame);
				// Only the corner is kept: (50, 50, 450, 350) becomes the point (50, 50).
				reply->AddPoint(name, frame.LeftTop());
				break;
			}
			case B_BOOL_TYPE:
			{
				bool value = false;
				original.FindBool(name, i, &value);
				reply->AddInt32(name, value ? 1 : 0);
				break;
			}
			default:
				// Nothing the scan asks for; the field is left out.
				break;
		}
	}
}
