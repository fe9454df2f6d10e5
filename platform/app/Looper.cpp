#include <Looper.h>

#include <assert.h>

#include <algorithm>

#include <AppDefs.h>
#include <Message.h>

#include "HandlerRegistry.h"
#include "HandlerReplyRoute.h"
#include "LooperAccess.h"
#include "LooperRegistry.h"
#include "LooperState.h"
#include "MessageDelivery.h"
#include "SafePoint.h"
#include "Scripting.h"
#include "ThreadPriority.h"

using namespace kits;

namespace {

// How many handlers one message may pass through while its specifiers are
// resolved within one looper: more than any real chain, few enough to stop
// handlers that hand a message around in a circle.
const int32 kMaxResolutionSteps = 64;


// Posting and locking may be asked of a looper that has been deleted. These
// take its address as a plain pointer and make no member call on it until
// the registry has vouched for it; after that only its state is used.
status_t
post_message(const BLooper* looper, BMessage* message, BHandler* handler,
	BHandler* replyTo)
{
	safe_point();
	if (message == NULL)
		return B_BAD_VALUE;
	std::shared_ptr<LooperState> state = LooperRegistry::Default().Find(looper);
	if (state == nullptr)
		return B_BAD_VALUE;

	int32 token;
	if (handler == looper)
		token = state->LooperToken();
	else if (handler == NULL)
		token = kPreferredHandlerToken;
	else if (handler->Looper() == looper)
		token = handler->Token();
	else
		return B_BAD_HANDLER;

	status_t status = MessageDelivery::Post(std::move(state),
		new BMessage(*message), token, HandlerReplyRoute::To(replyTo));
	// A looper that went meanwhile answers as one the registry no longer
	// knows.
	return status == B_OK ? B_OK : B_BAD_VALUE;
}


status_t
lock_looper(const BLooper* looper, bigtime_t timeout)
{
	std::shared_ptr<LooperState> state = LooperRegistry::Default().Find(looper);
	if (state == nullptr)
		return B_BAD_VALUE;
	return state->Lock(timeout);
}

}	// namespace


BLooper::BLooper(const char* name, int32 priority)
	:
	BHandler(name),
	fPriority(priority),
	fState(std::make_shared<LooperState>(this, Token()))
{
	fHandlers.push_back(this);
	SetLooper(this);
	HandlerRegistry::Default().SetLooper(Token(), fState);
	LooperRegistry::Default().Add(this, fState);
}


BLooper::~BLooper()
{
	// From here on nobody finds the looper: posts and locks through old
	// pointers fail, and the threads that had found it before see its
	// state closed.
	LooperRegistry::Default().Remove(this);
	for (BHandler* handler : fHandlers) {
		if (handler == this)
			continue;
		handler->SetLooper(NULL);
		if (handler->fNextHandler == this)
			handler->fNextHandler = NULL;
		HandlerRegistry::Default().SetLooper(handler->Token(), nullptr);
	}
	fHandlers.clear();
	fPreferred = NULL;
	HandlerRegistry::Default().SetLooper(Token(), nullptr);
	SetLooper(NULL);

	std::deque<QueuedMessage> left = fState->Close();
	delete_queued_messages(left);
}


// #pragma mark - posting


status_t
BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return post_message(this, &message, this, NULL);
}


status_t
BLooper::PostMessage(BMessage* message)
{
	return post_message(this, message, this, NULL);
}


status_t
BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return post_message(this, &message, handler, replyTo);
}


status_t
BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	return post_message(this, message, handler, replyTo);
}


// #pragma mark - dispatching


void
BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this
		&& !message->HasSpecifiers()) {
		HandleQuitRequest(message);
		return;
	}
	handler->MessageReceived(message);
}


void
BLooper::MessageReceived(BMessage* message)
{
	if (message->what == B_QUIT_REQUESTED && !message->HasSpecifiers()) {
		HandleQuitRequest(message);
		return;
	}
	BHandler::MessageReceived(message);
}


BMessage*
BLooper::CurrentMessage() const
{
	return fCurrentMessage;
}


BMessage*
BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	fCurrentMessage = NULL;
	return message;
}


void
BLooper::HandleQuitRequest(BMessage* message)
{
	bool agreed = QuitRequested();
	// Quit on the thread that handles the message takes effect once the
	// message is done, so the answer below still goes out; a window has
	// left its application's list by now, before the asker hears of it.
	if (agreed)
		Quit();
	if (message->IsSourceWaiting()) {
		BMessage reply(B_REPLY);
		reply.AddBool("result", agreed);
		message->SendReply(&reply);
	}
}


status_t
BLooper::DispatchOne(BMessage* message, int32 token, Forwarding* forward)
{
	BHandler* handler = HandlerForToken(token);
	if (handler == NULL) {
		// The handler left the looper while the message was on its way.
		delete message;
		return B_BAD_HANDLER;
	}

	const thread_id previousDispatcher = fState->Dispatcher();
	BMessage* previousMessage = fCurrentMessage;
	fState->SetDispatcher(current_thread_id());
	fCurrentMessage = message;

	BHandler* target = ResolveTarget(message, handler, forward);
	if (target != NULL)
		DispatchMessage(message, target);

	// NULL when the handler detached the message or it is being forwarded.
	BMessage* handled = fCurrentMessage;
	fCurrentMessage = previousMessage;
	fState->SetDispatcher(previousDispatcher);
	delete handled;
	return B_OK;
}


BHandler*
BLooper::HandlerForToken(int32 token) const
{
	if (token == kPreferredHandlerToken)
		return fPreferred != NULL ? fPreferred : const_cast<BLooper*>(this);
	for (BHandler* handler : fHandlers) {
		if (handler->Token() == token)
			return handler;
	}
	return NULL;
}


BHandler*
BLooper::ResolveTarget(BMessage* message, BHandler* handler,
	Forwarding* forward)
{
	for (int32 step = 0; message->HasSpecifiers(); step++) {
		int32 index;
		BMessage specifier;
		int32 what;
		const char* property;
		if (message->GetCurrentSpecifier(&index, &specifier, &what, &property)
				!= B_OK)
			break;
		if (property == NULL) {
			reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
				"a specifier names no property");
			return NULL;
		}
		if (step == kMaxResolutionSteps) {
			reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
				"the specifiers lead round in a circle");
			return NULL;
		}

		BHandler* next = handler->ResolveSpecifier(message, index, &specifier,
			what, property);
		if (next == NULL)
			return NULL;

		if (std::find(fHandlers.begin(), fHandlers.end(), next)
				== fHandlers.end()) {
			// A handler of another looper (or of none). It may be in the
			// middle of being deleted on its own thread, so it is looked up
			// by address and never touched here.
			int32 nextToken;
			std::shared_ptr<LooperState> target;
			if (!HandlerRegistry::Default().Locate(next, &nextToken, &target)
				|| target == nullptr || fCurrentMessage != message) {
				reply_script_error(message, B_BAD_HANDLER,
					"the target has gone");
				return NULL;
			}
			forward->message = message;
			forward->target = std::move(target);
			forward->token = nextToken;
			fCurrentMessage = NULL;
			return NULL;
		}

		int32 current = -1;
		message->GetCurrentSpecifier(&current);
		handler = next;
		// A handler that answers itself without popping handles the
		// property in its own MessageReceived.
		if (current == index)
			break;
	}
	return handler;
}


// #pragma mark - handlers


void
BLooper::AddHandler(BHandler* handler)
{
	if (handler == NULL || handler->Looper() != NULL)
		return;
	assert(IsLocked() || !fState->IsRunning());
	fHandlers.push_back(handler);
	handler->SetLooper(this);
	if (handler->fNextHandler == NULL)
		handler->fNextHandler = this;
	HandlerRegistry::Default().SetLooper(handler->Token(), fState);
}


bool
BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this)
		return false;
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (found == fHandlers.end())
		return false;
	fHandlers.erase(found);
	handler->SetLooper(NULL);
	if (handler->fNextHandler == this)
		handler->fNextHandler = NULL;
	if (fPreferred == handler)
		fPreferred = NULL;
	HandlerRegistry::Default().SetLooper(handler->Token(), nullptr);
	return true;
}


int32
BLooper::CountHandlers() const
{
	return (int32)fHandlers.size();
}


BHandler*
BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= (int32)fHandlers.size())
		return NULL;
	return fHandlers[index];
}


int32
BLooper::IndexOf(BHandler* handler) const
{
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	return found != fHandlers.end() ? (int32)(found - fHandlers.begin()) : -1;
}


BHandler*
BLooper::PreferredHandler() const
{
	return fPreferred;
}


void
BLooper::SetPreferredHandler(BHandler* handler)
{
	if (handler == NULL || IndexOf(handler) >= 0)
		fPreferred = handler;
}


// #pragma mark - running and quitting


thread_id
BLooper::Run()
{
	if (fState->HasThread() || fState->IsRunning())
		return B_ALREADY_RUNNING;
	const char* name = Name()[0] != '\0' ? Name() : "looper";
	thread_id thread = spawn_thread(LoopThread, name, fPriority, this);
	if (thread < 0)
		return thread;
	fState->SetThread(thread);
	fState->StartRunning(thread);
	resume_thread(thread);
	return thread;
}


status_t
BLooper::LoopThread(void* data)
{
	BLooper* looper = static_cast<BLooper*>(data);
	std::shared_ptr<LooperState> state = looper->fState;
	looper->Loop();
	// The lock is held from here on, so nobody else reaches the looper
	// while it is destroyed.
	if (!state->IsClosed())
		delete looper;
	return B_OK;
}


void
BLooper::Loop()
{
	std::shared_ptr<LooperState> state = fState;
	ThreadPriority& priority = ThreadPriority::Current();
	QueuedMessage next;
	while (state->NextMessage(&next)) {
		// Also on into the looper its specifiers lead to.
		if (next.background)
			priority.ServeInBackground(true);
		Forwarding forward;
		DispatchOne(next.message, next.token, &forward);
		state->Unlock();
		if (forward.message != NULL) {
			MessageDelivery::Hand(std::move(forward.target), forward.message,
				forward.token, true);
		}
		if (next.background)
			priority.ServeInBackground(false);
	}
}


void
BLooper::RunOnCallingThread(BMessage* first)
{
	fState->StartRunning(current_thread_id());
	if (first != NULL)
		fState->PutFirst(first, Token());
	Loop();
	fState->UnlockAll();
}


void
BLooper::CloseQueue()
{
	std::deque<QueuedMessage> left = fState->Close();
	delete_queued_messages(left);
}


void
BLooper::Quit()
{
	std::shared_ptr<LooperState> state = fState;
	if (state->Dispatcher() == current_thread_id()) {
		// Called while handling a message: the loop ends after it.
		state->AskQuit();
		return;
	}
	if (!Lock())
		return;
	if (!state->HasThread()) {
		// Never ran: no thread to end, so it goes now.
		delete this;
		return;
	}
	thread_id thread = state->Thread();
	state->AskQuit();
	state->UnlockAll();
	status_t exitValue;
	wait_for_thread(thread, &exitValue);
}


bool
BLooper::QuitRequested()
{
	return true;
}


// #pragma mark - locking


bool
BLooper::Lock()
{
	return lock_looper(this, B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BLooper::LockWithTimeout(bigtime_t timeout)
{
	return lock_looper(this, timeout);
}


void
BLooper::Unlock()
{
	fState->Unlock();
}


bool
BLooper::IsLocked() const
{
	std::shared_ptr<LooperState> state = LooperRegistry::Default().Find(this);
	return state != nullptr && state->IsLockedByCaller();
}


thread_id
BLooper::LockingThread() const
{
	return fState->LockingThread();
}


int32
BLooper::CountLocks() const
{
	return fState->CountLocks();
}


thread_id
BLooper::Thread() const
{
	return fState->Thread();
}


team_id
BLooper::Team() const
{
	return current_team_id();
}


// #pragma mark - LooperAccess


namespace kits {

std::shared_ptr<LooperState>
LooperAccess::StateFor(int32 token)
{
	if (token == kPreferredHandlerToken)
		return LooperRegistry::Default().Application();
	return HandlerRegistry::Default().LooperOf(token);
}


status_t
LooperAccess::Dispatch(LooperState& state, BMessage* message, int32 token,
	Forwarding* forward)
{
	return state.Looper()->DispatchOne(message, token, forward);
}


status_t
LooperAccess::Lock(const BLooper* looper, bigtime_t timeout)
{
	return lock_looper(looper, timeout);
}

}	// namespace kits
