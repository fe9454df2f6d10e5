#include "MessageDelivery.h"

#include "LooperAccess.h"
#include "LooperState.h"

namespace kits {

status_t
deliver_incoming_message(BMessage* message, int32 token)
{
	if (message == NULL)
		return B_BAD_VALUE;
	std::shared_ptr<LooperState> looper = LooperAccess::StateFor(token);
	if (looper == nullptr) {
		delete message;
		return B_BAD_HANDLER;
	}
	return LooperAccess::Deliver(std::move(looper), message, token, true);
}

}	// namespace kits
