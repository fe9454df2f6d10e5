// The team's handlers, by token, with the looper each belongs to.
//
// Tokens count up from 1 and are never given out twice while the process
// lives, so a token kept by a messenger or another team can never reach a
// newer handler by mistake. An entry says which looper's state to lock;
// once that lock is held, the looper's own handler list is what counts.
// Never destroyed, like the looper registry.
#ifndef _KITS_HANDLER_REGISTRY_H
#define _KITS_HANDLER_REGISTRY_H

#include <memory>
#include <mutex>
#include <unordered_map>

#include <SupportDefs.h>

#include "InheritingMutex.h"

class BHandler;

namespace kits {

class LooperState;

class HandlerRegistry {
public:
	static HandlerRegistry& Default();

	int32 Register(BHandler* handler);
	void Unregister(int32 token);
	// The looper the handler now belongs to (NULL: none).
	void SetLooper(int32 token, std::shared_ptr<LooperState> looper);

	// The looper of the handler with that token; NULL when the token names
	// no live handler or the handler belongs to no looper.
	std::shared_ptr<LooperState> LooperOf(int32 token) const;
	// The handler itself, to be touched only with its looper locked.
	BHandler* HandlerFor(int32 token) const;
	// The token and looper of a handler known only by its address, without
	// touching it (it may be in the middle of being deleted by another
	// looper's thread). False when no live handler has that address.
	bool Locate(const BHandler* handler, int32* token,
		std::shared_ptr<LooperState>* looper) const;

private:
	HandlerRegistry() = default;

	struct Entry {
		BHandler* handler;
		std::shared_ptr<LooperState> looper;
	};

	mutable InheritingMutex fLock;
	std::unordered_map<int32, Entry> fHandlers;
	std::unordered_map<const BHandler*, int32> fTokens;
	int32 fNextToken = 1;
};

}	// namespace kits

#endif // _KITS_HANDLER_REGISTRY_H
