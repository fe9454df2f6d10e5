/*
 * Gives each handler a token and keeps two maps under one lock: token to handler and looper, and
 * address back to token. BHandler's constructor registers and its destructor unregisters. Lookups
 * copy the shared looper pointer, so that state outlives the lock; a returned handler pointer has
 * no such hold.
 */
#include "HandlerRegistry.h"

#include <stdio.h>
#include <stdlib.h>

#include "LooperState.h"

namespace kits {

HandlerRegistry&
HandlerRegistry::Default()
{
	static HandlerRegistry& registry = *new HandlerRegistry;
	return registry;
}


int32
HandlerRegistry::Register(BHandler* handler)
{
	std::lock_guard<InheritingMutex> guard(fLock);
	if (fNextToken == INT32_MAX) {
		// Two thousand million handlers: reusing a token could deliver a
		// stranger's message to the wrong handler, so stop instead.
		fprintf(stderr, "kits: handler tokens used up\n");
		abort();
	}
	int32 token = fNextToken++;
	fHandlers.emplace(token, Entry{handler, nullptr});
	fTokens[handler] = token;
	return token;
}


void
HandlerRegistry::Unregister(int32 token)
{
	// Declared before the guard and so destroyed after it: if this is the last reference, the
	// looper's state is torn down with fLock already free.
	std::shared_ptr<LooperState> looper;
	std::lock_guard<InheritingMutex> guard(fLock);
	auto found = fHandlers.find(token);
	if (found == fHandlers.end())
		return;
	looper = std::move(found->second.looper);
	auto byAddress = fTokens.find(found->second.handler);
	// A newer handler at the same address may have replaced the token there; its mapping must
	// stay.
	if (byAddress != fTokens.end() && byAddress->second == token)
		fTokens.erase(byAddress);
	fHandlers.erase(found);
}


void
HandlerRegistry::SetLooper(int32 token, std::shared_ptr<LooperState> looper)
{
	std::lock_guard<InheritingMutex> guard(fLock);
	auto found = fHandlers.find(token);
	// The parameter now holds the old looper, which is released after the guard is gone.
	if (found != fHandlers.end())
		found->second.looper.swap(looper);
}


std::shared_ptr<LooperState>
HandlerRegistry::LooperOf(int32 token) const
{
	std::lock_guard<InheritingMutex> guard(fLock);
	auto found = fHandlers.find(token);
	return found != fHandlers.end() ? found->second.looper : nullptr;
}


BHandler*
HandlerRegistry::HandlerFor(int32 token) const
{
	std::lock_guard<InheritingMutex> guard(fLock);
	auto found = fHandlers.find(token);
	return found != fHandlers.end() ? found->second.handler : nullptr;
}


bool
HandlerRegistry::Locate(const BHandler* handler, int32* token,
	std::shared_ptr<LooperState>* looper) const
{
	std::lock_guard<InheritingMutex> guard(fLock);
	auto byAddress = fTokens.find(handler);
	if (byAddress == fTokens.end())
		return false;
	auto found = fHandlers.find(byAddress->second);
	if (found == fHandlers.end())
		return false;
	*token = byAddress->second;
	*looper = found->second.looper;
	return true;
}

}	// namespace kits
