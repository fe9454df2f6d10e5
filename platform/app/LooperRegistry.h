// The team's live loopers, by address, and the application among them.
//
// A looper is listed from its construction until its destruction begins.
// Finding a looper here is what makes it safe to post to or lock a looper
// through a pointer that may outlive it: the state found stays valid, and
// tells when the looper has gone. Never destroyed, so threads still running
// while the process exits can look things up.
#ifndef _KITS_LOOPER_REGISTRY_H
#define _KITS_LOOPER_REGISTRY_H

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "InheritingMutex.h"

class BLooper;

namespace kits {

class LooperState;

class LooperRegistry {
public:
	static LooperRegistry& Default();

	void Add(const BLooper* looper, std::shared_ptr<LooperState> state);
	void Remove(const BLooper* looper);
	// NULL when no live looper has that address.
	std::shared_ptr<LooperState> Find(const BLooper* looper) const;

	// The application's looper, NULL when there is none, and the signature
	// it was made with.
	void SetApplication(std::shared_ptr<LooperState> state,
		const char* signature);
	std::shared_ptr<LooperState> Application() const;
	// Whether signature names this team's application (MIME types compare
	// without regard to case).
	bool IsApplicationSignature(const char* signature) const;

private:
	LooperRegistry() = default;

	mutable InheritingMutex fLock;
	std::unordered_map<const BLooper*, std::shared_ptr<LooperState>> fLoopers;
	std::shared_ptr<LooperState> fApplication;
	std::string fApplicationSignature;
};

}	// namespace kits

#endif // _KITS_LOOPER_REGISTRY_H
