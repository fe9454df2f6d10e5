// The application signature of an X client, made from its windows'
// WM_CLASS: "application/x-vnd.x11-" and the class (the property's second
// string), lower-cased, with every byte outside [a-z0-9.+-] replaced by
// '-', cut so that it fits B_MIME_TYPE_LENGTH with its NUL.
// "application/x-vnd.x11-unknown" stands for a missing or empty class.
#ifndef _KITS_CLIENT_SIGNATURE_H
#define _KITS_CLIENT_SIGNATURE_H

#include <cstddef>
#include <string>

namespace kits {

class ClientSignature {
public:
	static const char* const kPrefix;
	static const char* const kUnknown;

	// bytes: the WM_CLASS property as it is ("instance\0class\0").
	static std::string FromClassProperty(const char* bytes, size_t length);
	static std::string FromClass(const char* name, size_t length);
};

}	// namespace kits

#endif // _KITS_CLIENT_SIGNATURE_H
