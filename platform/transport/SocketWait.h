// Waiting on a socket within a deadline.
#ifndef _KITS_SOCKET_WAIT_H
#define _KITS_SOCKET_WAIT_H

#include <SupportDefs.h>

namespace kits {

// The system_time at which a wait of timeout microseconds from now ends;
// B_INFINITE_TIMEOUT for a timeout that does not end (or would overflow).
bigtime_t deadline_after(bigtime_t timeout);

// Waits until fd is ready for events (POLLIN or POLLOUT) or the deadline
// (a system_time value, B_INFINITE_TIMEOUT for none) passes. B_OK when
// ready, also when in error or hung up (the next call on fd tells),
// B_TIMED_OUT.
status_t wait_for_socket(int fd, short events, bigtime_t deadline);

// The status for a failed socket call's errno: B_BAD_PORT_ID when the peer
// has gone (EPIPE, ECONNRESET), else the nearest status.
status_t socket_error(int error);

}	// namespace kits

#endif // _KITS_SOCKET_WAIT_H
