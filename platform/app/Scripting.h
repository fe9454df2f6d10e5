// Pieces of the standard scripting protocol shared by the kits' handlers:
// the suite names and the form of replies.
//
// A success reply has what B_REPLY and "result" (or "suites"), and no
// "error". A failure has what B_MESSAGE_NOT_UNDERSTOOD, an int32 "error"
// (the status) and a string "message" (a short text for people).
#ifndef _KITS_SCRIPTING_H
#define _KITS_SCRIPTING_H

#include <SupportDefs.h>

class BMessage;

namespace kits {

extern const char* const kApplicationSuite;
extern const char* const kWindowSuite;
extern const char* const kHandlerSuite;

// A scripting command (get, set, count, create, delete, execute, suites) or
// a message that carries specifiers.
bool is_scripting_message(const BMessage* message);

// Sends the failure reply (to whoever is to get replies to the message).
void reply_script_error(BMessage* message, status_t error, const char* text);
// Sends a B_REPLY with nothing in it: a set that worked.
void reply_script_done(BMessage* message);

}	// namespace kits

#endif // _KITS_SCRIPTING_H
