/*
 * Forwards each call to the one SessionLink object, which holds the signature and registration
 * state.
 */
#include "AppSession.h"

#include "SessionLink.h"

namespace kits {

status_t
AppSession::Begin(const char* signature)
{
	return SessionLink::Default().Begin(signature);
}


void
AppSession::End()
{
	SessionLink::Default().End();
}


const char*
AppSession::Signature()
{
	return SessionLink::Default().Signature();
}

}	// namespace kits
