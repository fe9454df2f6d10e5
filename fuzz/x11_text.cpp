// The texts that any X client can put into a window's properties, as the
// X11 bridge reads them: titles (UTF8_STRING, STRING, COMPOUND_TEXT) and
// WM_CLASS. The first byte picks the kind; whatever the bytes, the result is
// valid UTF-8 without NUL within the bound, and a signature fits the
// platform.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <Roster.h>

#include "ClientSignature.h"
#include "CompoundText.h"
#include "PropertyText.h"

namespace {

void
Check(bool condition)
{
	if (!condition)
		abort();
}

void
CheckText(const std::string& text, size_t limit)
{
	Check(text.size() <= limit);
	Check(text.find('\0') == std::string::npos);
	Check(kits::PropertyText::IsValidUtf8(text.data(), text.size()));
}

}	// namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size == 0)
		return 0;
	static kits::CompoundText decoder;
	const char* bytes = (const char*)data + 1;
	size_t length = size - 1;
	// Small bounds as well as the real one, so that cuts are met often.
	size_t limit = (data[0] & 0x80) != 0 ? 64 : kits::PropertyText::kMaxBytes;
	switch (data[0] & 3) {
		case 0:
			CheckText(kits::PropertyText::FromUtf8(bytes, length, limit), limit);
			break;
		case 1:
			CheckText(kits::PropertyText::FromLatin1(bytes, length, limit), limit);
			break;
		case 2:
			CheckText(decoder.Decode(bytes, length, limit), limit);
			break;
		case 3:
		{
			std::string signature
				= kits::ClientSignature::FromClassProperty(bytes, length);
			Check(signature.size() < B_MIME_TYPE_LENGTH);
			Check(signature.compare(0, 22, "application/x-vnd.x11-") == 0);
			for (size_t i = 22; i < signature.size(); i++) {
				char c = signature[i];
				Check((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
					|| c == '.' || c == '+' || c == '-');
			}
			break;
		}
	}
	return 0;
}
