// A fault in the replies of browsersim: the replies to one request of the
// watcher's scan (count, suites, title, frame, quit) are rewritten before
// they leave, as a broken or hostile browser would answer. The request is
// still handled as usual (a window asked to quit does quit); only what its
// sender hears changes.
//
//	wrong-type	the reply field holds another type (int32 as int64, text as
//				raw bytes, a rectangle as a point, a bool as int32)
//	no-field	the reply field is left out
//	error		an error reply in place of the answer (B_MESSAGE_NOT_UNDERSTOOD
//				with "error" B_BAD_SCRIPT_SYNTAX)
//	other-code	the answer with its field, under another message code
//	no-reply	a bare B_NO_REPLY, as for a message dropped unanswered
//	claim		(count only) the int32 "result" says a given number of windows
#ifndef REPLY_FAULT_H
#define REPLY_FAULT_H

#include <SupportDefs.h>

class BMessage;

class ReplyFault {
public:
	enum Request { kCount, kSuites, kTitle, kFrame, kQuit };
	enum Kind { kWrongType, kNoField, kError, kOtherCode, kNoReply, kClaim };

	// The code of an other-code reply.
	static const uint32 kOtherReplyCode = 'bsrc';

	ReplyFault(Request request, Kind kind, int32 claimedCount = 0);

	// The names of the command line: count, suites, title, frame, quit; and
	// wrong-type, no-field, error, other-code, no-reply (claim has an
	// option of its own).
	static bool ParseRequest(const char* name, Request* request);
	static bool ParseKind(const char* name, Kind* kind);

	// Which request of the scan a scripting message is, by its command and
	// specifiers, and the window index it names (-1 for the count). False
	// for any other message.
	static bool Classify(const BMessage& message, Request* request,
		int32* windowIndex);

	Request Which() const { return fRequest; }

	// What the sender gets in place of reply.
	void Rewrite(const BMessage& reply, BMessage* rewritten) const;

private:
	const char* _FieldName() const;
	void _ChangeFieldType(BMessage* reply) const;

	Request fRequest;
	Kind fKind;
	int32 fClaimedCount;
};

#endif // REPLY_FAULT_H
