// Delivery of messages that arrive from outside the receiving looper's own
// thread: from another team through the transport, or forwarded between
// loopers while a specifier is resolved.
#ifndef _KITS_MESSAGE_DELIVERY_H
#define _KITS_MESSAGE_DELIVERY_H

#include <Message.h>

namespace kits {

// Every BHandler has a token that names it within its team and across
// teams. This one names the application looper's preferred handler: the
// target of a messenger made from a signature and a team.
const int32 kPreferredHandlerToken = -1;

// Takes a message that the transport received (with its reply route
// attached, when the sender waits) and hands it to the handler that the
// token names. When the handler's looper is idle (nothing queued, its lock
// free), the message is dispatched at once on the calling thread while it
// holds the looper's lock, which saves the hand-over to the looper's thread;
// otherwise it is queued in order of arrival. A token that names no live
// handler deletes the message (a waiting sender then gets B_NO_REPLY) and
// answers B_BAD_HANDLER. Ownership of the message passes in every case.
status_t deliver_incoming_message(BMessage* message, int32 token);

}	// namespace kits

#endif // _KITS_MESSAGE_DELIVERY_H
