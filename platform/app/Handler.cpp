#include <Handler.h>

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>

#include "HandlerRegistry.h"
#include "LooperAccess.h"
#include "Scripting.h"

using kits::HandlerRegistry;


BHandler::BHandler(const char* name)
	:
	fToken(HandlerRegistry::Default().Register(this)),
	fName(name != NULL ? name : "")
{
}


BHandler::~BHandler()
{
	// A handler deleted while it still belongs to a looper leaves it; the
	// caller holds that looper's lock, as for every change to its handlers.
	BLooper* looper = Looper();
	if (looper != NULL && looper != this)
		looper->RemoveHandler(this);
	HandlerRegistry::Default().Unregister(fToken);
}


void
BHandler::MessageReceived(BMessage* message)
{
	if (message->what == B_GET_SUPPORTED_SUITES && !message->HasSpecifiers()) {
		BMessage reply(B_REPLY);
		status_t status = GetSupportedSuites(&reply);
		if (status == B_OK)
			message->SendReply(&reply);
		else
			kits::reply_script_error(message, status, "cannot list the suites");
		return;
	}
	if (kits::is_scripting_message(message)) {
		kits::reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
			"the command is not understood here");
		return;
	}
	if (fNextHandler != NULL)
		fNextHandler->MessageReceived(message);
}


BLooper*
BHandler::Looper() const
{
	return fLooper.load(std::memory_order_acquire);
}


void
BHandler::SetLooper(BLooper* looper)
{
	fLooper.store(looper, std::memory_order_release);
}


void
BHandler::SetName(const char* name)
{
	fName = name != NULL ? name : "";
}


const char*
BHandler::Name() const
{
	return fName.c_str();
}


void
BHandler::SetNextHandler(BHandler* handler)
{
	if (handler != this)
		fNextHandler = handler;
}


BHandler*
BHandler::NextHandler() const
{
	return fNextHandler;
}


BHandler*
BHandler::ResolveSpecifier(BMessage* message, int32 index,
	BMessage* specifier, int32 what, const char* property)
{
	kits::reply_script_error(message, B_BAD_SCRIPT_SYNTAX,
		"the property is not known here");
	return NULL;
}


status_t
BHandler::GetSupportedSuites(BMessage* data)
{
	if (data == NULL)
		return B_BAD_VALUE;
	return data->AddString("suites", kits::kHandlerSuite);
}


bool
BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	BLooper* looper = Looper();
	if (looper == NULL)
		return B_BAD_VALUE;
	// The looper may be going as this runs; it is locked through the
	// registry, never through a call on it.
	status_t status = kits::LooperAccess::Lock(looper, timeout);
	if (status != B_OK)
		return status;
	// The handler may have moved while the lock was being taken.
	if (Looper() != looper) {
		looper->Unlock();
		return B_BAD_VALUE;
	}
	return B_OK;
}


void
BHandler::UnlockLooper()
{
	BLooper* looper = Looper();
	if (looper != NULL)
		looper->Unlock();
}
