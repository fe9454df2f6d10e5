/*
 * Maps looper addresses to shared states under one mutex, using an address only as a key and never
 * following it. Lookups hand out a shared_ptr of their own, so a state stays usable after Remove
 * has dropped the registry's reference. The application's state sits in a separate slot beside its
 * signature, which Add and Remove leave alone.
 */
#include "LooperRegistry.h"

#include <strings.h>

#include "LooperState.h"

namespace kits {

LooperRegistry&
LooperRegistry::Default()
{
	static LooperRegistry& registry = *new LooperRegistry;
	return registry;
}


void
LooperRegistry::Add(const BLooper* looper, std::shared_ptr<LooperState> state)
{
	std::lock_guard<InheritingMutex> guard(fLock);
	fLoopers[looper] = std::move(state);
}


void
LooperRegistry::Remove(const BLooper* looper)
{
	std::shared_ptr<LooperState> removed;
	{
		std::lock_guard<InheritingMutex> guard(fLock);
		auto found = fLoopers.find(looper);
		if (found == fLoopers.end())
			return;
		removed = std::move(found->second);
		fLoopers.erase(found);
	}
	// The state may be destroyed here, outside the registry's lock.
}


std::shared_ptr<LooperState>
LooperRegistry::Find(const BLooper* looper) const
{
	std::lock_guard<InheritingMutex> guard(fLock);
	auto found = fLoopers.find(looper);
	return found != fLoopers.end() ? found->second : nullptr;
}


void
LooperRegistry::SetApplication(std::shared_ptr<LooperState> state,
	const char* signature)
{
	// Declared before the guard, so it is destroyed after it: the old state may go with the lock
	// already released.
	std::shared_ptr<LooperState> previous;
	std::lock_guard<InheritingMutex> guard(fLock);
	previous = std::move(fApplication);
	fApplication = std::move(state);
	fApplicationSignature = signature != NULL ? signature : "";
}


std::shared_ptr<LooperState>
LooperRegistry::Application() const
{
	std::lock_guard<InheritingMutex> guard(fLock);
	return fApplication;
}


bool
LooperRegistry::IsApplicationSignature(const char* signature) const
{
	std::lock_guard<InheritingMutex> guard(fLock);
	// Without an application nothing matches, whatever signature was stored last.
	return fApplication != nullptr && signature != NULL
		&& strcasecmp(signature, fApplicationSignature.c_str()) == 0;
}

}	// namespace kits
