// BHandler: an object that messages are dispatched to.
//
// A handler belongs to at most one looper, which hands it the messages aimed
// at it, one at a time and with the looper locked. Every handler has a token
// that names it within its team and, together with the team, across teams;
// a token is never given to another handler while the process lives.
//
// Scripting: a message with specifiers is resolved by the looper, the last
// specifier added first. For each, the current handler's ResolveSpecifier
// answers the handler that goes on: itself after PopSpecifier, another
// handler, or itself without popping when it handles the property in its own
// MessageReceived. It answers NULL after it has replied with an error.
// GetSupportedSuites adds the names of the scripting suites the handler
// speaks to "suites"; a subclass adds its own first, then calls its base.
#ifndef _HANDLER_H
#define _HANDLER_H

#include <atomic>
#include <string>

#include <Archivable.h>
#include <SupportDefs.h>

class BLooper;
class BMessage;

class BHandler : public BArchivable {
public:
	explicit BHandler(const char* name = NULL);
	virtual ~BHandler();

	// The default: a B_GET_SUPPORTED_SUITES with no specifier left is
	// answered with GetSupportedSuites; any other scripting message (one
	// with specifiers, or a scripting command) that gets this far is
	// answered with an error; every other message goes to the next handler.
	virtual void MessageReceived(BMessage* message);

	// The looper the handler belongs to; NULL when it belongs to none.
	BLooper* Looper() const;

	void SetName(const char* name);
	const char* Name() const;

	// The token of this handler (kits; stable for the handler's life).
	int32 Token() const { return fToken; }

	// The handler that gets the messages this one leaves unhandled. A
	// handler added to a looper that has none gets the looper.
	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const;

	// The default knows no property: it replies B_BAD_SCRIPT_SYNTAX and
	// answers NULL.
	virtual BHandler* ResolveSpecifier(BMessage* message, int32 index,
		BMessage* specifier, int32 what, const char* property);
	virtual status_t GetSupportedSuites(BMessage* data);

	// Locks the handler's looper, and answers true only when the handler
	// still belongs to it once the lock is held.
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

private:
	friend class BLooper;

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	void SetLooper(BLooper* looper);

	const int32 fToken;
	std::string fName;
	// Written by the looper with its lock held; read without a lock by
	// threads that want to reach the handler (LockLooper, messengers).
	std::atomic<BLooper*> fLooper{nullptr};
	BHandler* fNextHandler = nullptr;
};

#endif // _HANDLER_H
