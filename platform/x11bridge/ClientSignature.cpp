/*
 * Turns the class of an X client into a MIME-style signature. FromClassProperty only finds the
 * class within the raw property and leaves the mapping to FromClass, so both share one fallback.
 */
#include "ClientSignature.h"

#include <cstring>

#include <Roster.h>

namespace kits {

const char* const ClientSignature::kPrefix = "application/x-vnd.x11-";
const char* const ClientSignature::kUnknown = "application/x-vnd.x11-unknown";


std::string
ClientSignature::FromClassProperty(const char* bytes, size_t length)
{
	const char* nul = (const char*)memchr(bytes, '\0', length);
	if (nul == NULL)
		return kUnknown;
	const char* name = nul + 1;
	// For "xterm\0XTerm\0" (12 bytes) the name starts at 6 and rest is 6; the second NUL at 11
	// gives a length of 5. Without that NUL, all of rest is the class.
	size_t rest = length - (name - bytes);
	const char* end = (const char*)memchr(name, '\0', rest);
	return FromClass(name, end != NULL ? (size_t)(end - name) : rest);
}


std::string
ClientSignature::FromClass(const char* name, size_t length)
{
	if (length == 0)
		return kUnknown;
	std::string signature = kPrefix;
	size_t room = B_MIME_TYPE_LENGTH - 1 - signature.size();
	for (size_t i = 0; i < length && i < room; i++) {
		char c = name[i];
		if (c >= 'A' && c <= 'Z')
			c = (char)(c - 'A' + 'a');
		bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
			|| c == '.' || c == '+' || c == '-';
		signature.push_back(kept ? c : '-');
	}
	return signature;
}

}	// namespace kits
