/*
 * Tells scripting messages from ordinary ones and sends the short success and failure replies,
 * leaving the original message with its caller.
 */
#include "Scripting.h"

#include <AppDefs.h>
#include <Message.h>

namespace kits {

const char* const kApplicationSuite = "suite/x-vnd.kits-application";
const char* const kWindowSuite = "suite/x-vnd.kits-window";
const char* const kHandlerSuite = "suite/x-vnd.kits-handler";


bool
is_scripting_message(const BMessage* message)
{
	switch (message->what) {
		case B_GET_PROPERTY:
		case B_SET_PROPERTY:
		case B_COUNT_PROPERTIES:
		case B_CREATE_PROPERTY:
		case B_DELETE_PROPERTY:
		case B_EXECUTE_PROPERTY:
		case B_GET_SUPPORTED_SUITES:
			return true;
		default:
			// Another code still counts while it carries a specifier: a B_QUIT_REQUESTED aimed at
			// a window by its index has to be resolved first.
			return message->CountSpecifiers() > 0;
	}
}


void
reply_script_error(BMessage* message, status_t error, const char* text)
{
	BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
	reply.AddInt32("error", error);
	reply.AddString("message", text);
	message->SendReply(&reply);
}


void
reply_script_done(BMessage* message)
{
	BMessage reply(B_REPLY);
	message->SendReply(&reply);
}

}	// namespace kits
