// BLooper: a thread of its own that handles queued messages one at a time,
// in the order they arrived, each under the looper's lock.
//
// Posting queues a copy and returns at once. PostMessage and Lock may be
// called through a pointer to a looper that has quit and been deleted: they
// look the looper up among the team's live loopers before touching it, and
// answer B_BAD_VALUE (PostMessage) or false (Lock) when it is gone.
//
// The lock is recursive: the thread that holds it may take it again, and
// lets it go after as many Unlock calls. Every handler of the looper runs
// with the lock held. Usually that is on the looper's own thread; a message
// that arrives from outside while the looper is idle may also be handled at
// once on the thread that brought it, with the lock taken for it. Handlers
// therefore rely on the lock, never on the identity of the thread.
//
// Quit: called while a message is being handled (on the thread handling it),
// the looper finishes that message, stops and deletes itself. Called from
// any other thread, it makes the looper stop and waits until its thread has
// ended; the looper is gone when Quit returns. A looper that never ran is
// deleted at once. Messages still queued when a looper stops are deleted
// unhandled, so senders that wait for their replies get B_NO_REPLY.
#ifndef _LOOPER_H
#define _LOOPER_H

#include <memory>
#include <vector>

#include <Handler.h>
#include <OS.h>

class BMessage;

namespace kits {
class LooperState;
struct LooperAccess;
struct Forwarding;
}

class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = NULL,
		int32 priority = B_NORMAL_PRIORITY);
	virtual ~BLooper();

	// Posting. The forms without a handler aim at the looper itself; a NULL
	// handler means the preferred handler (the looper when it has none).
	// Replies to a posted message go to replyTo, or to the application when
	// replyTo is NULL. The handler must belong to this looper (else
	// B_BAD_HANDLER). Posting is a safe point of the calling thread.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler,
		BHandler* replyTo = NULL);
	status_t PostMessage(BMessage* message, BHandler* handler,
		BHandler* replyTo = NULL);

	// Hands one message to its handler. The default answers a
	// B_QUIT_REQUESTED aimed at the looper itself (no specifier left)
	// through QuitRequested, and gives everything else to the handler's
	// MessageReceived.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);

	// The message being handled (NULL between messages). After
	// DetachCurrentMessage the caller owns it, and with it the duty to
	// reply: the looper no longer deletes it.
	BMessage* CurrentMessage() const;
	BMessage* DetachCurrentMessage();

	// Handlers; the looper itself is the first. Call with the lock held.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;
	BHandler* PreferredHandler() const;
	void SetPreferredHandler(BHandler* handler);

	// Starts the looper's thread (B_ALREADY_RUNNING when it runs already).
	virtual thread_id Run();
	virtual void Quit();
	// Whether the looper agrees to quit; the default does.
	virtual bool QuitRequested();

	bool Lock();
	// B_OK, B_TIMED_OUT, or B_BAD_VALUE when the looper is gone.
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();
	// Whether the calling thread holds the lock.
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;

	// The looper's thread (-1 before Run); for the application, the thread
	// that made it.
	thread_id Thread() const;
	team_id Team() const;

private:
	friend class BApplication;
	friend struct kits::LooperAccess;

	// For the application, which runs its loop on the thread that calls its
	// Run: handles first (owned; may be NULL) before anything queued, then
	// every message until Quit, then lets the lock go and returns.
	void RunOnCallingThread(BMessage* first);
	// For the application's destructor: from now on the looper takes no
	// message (posts fail) and what is still queued is deleted, so that
	// nobody waits on an application that will never answer again.
	void CloseQueue();

	static status_t LoopThread(void* data);
	// Handles messages until the looper is to quit; returns with the lock
	// held.
	void Loop();
	// One message, under the lock. When the specifiers lead into another
	// looper the message is handed back in forward, to be delivered there
	// once this looper's lock has been let go.
	status_t DispatchOne(BMessage* message, int32 token,
		kits::Forwarding* forward);
	BHandler* HandlerForToken(int32 token) const;
	BHandler* ResolveTarget(BMessage* message, BHandler* handler,
		kits::Forwarding* forward);
	void HandleQuitRequest(BMessage* message);

	const int32 fPriority;
	const std::shared_ptr<kits::LooperState> fState;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferred = nullptr;
	BMessage* fCurrentMessage = nullptr;
};

#endif // _LOOPER_H
