// Feeds arbitrary list texts, titles and frames to both forms of the window
// rules and stops at the first input on which they answer differently.
//
// Input: one mode byte, then the frame (mode even: four int16 coordinates,
// halved so that fractions occur; mode odd: four raw floats, for NaN,
// infinities and huge values), then the title up to the first NUL, then
// the list text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <Rect.h>
#include <String.h>

#include "CompiledWindowRules.h"
#include "LiteralWindowRules.h"

namespace {

// Takes size bytes from the front of the input, zeros once it runs out.
void
Take(const uint8_t*& data, size_t& size, void* out, size_t wanted)
{
	size_t n = wanted < size ? wanted : size;
	memset(out, 0, wanted);
	memcpy(out, data, n);
	data += n;
	size -= n;
}

BRect
TakeFrame(const uint8_t*& data, size_t& size)
{
	uint8_t mode = 0;
	Take(data, size, &mode, 1);
	float coordinates[4];
	if (mode & 1) {
		Take(data, size, coordinates, sizeof(coordinates));
	} else {
		int16_t integers[4];
		Take(data, size, integers, sizeof(integers));
		for (int i = 0; i < 4; i++)
			coordinates[i] = (mode & 2) ? integers[i] / 2.0f : integers[i];
	}
	return BRect(coordinates[0], coordinates[1], coordinates[2], coordinates[3]);
}

void
Differ(const char* what, const std::string& title, BRect frame, bool literal,
	bool compiled)
{
	fprintf(stderr, "%s differs for title \"%s\" frame (%g, %g, %g, %g): "
		"literal %d, compiled %d\n", what, title.c_str(), frame.left, frame.top,
		frame.right, frame.bottom, literal, compiled);
	abort();
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BRect frame = TakeFrame(data, size);
	const void* end = memchr(data, '\0', size);
	size_t titleLength = end != nullptr ? (const uint8_t*)end - data : size;
	std::string title((const char*)data, titleLength);
	data += titleLength;
	size -= titleLength;
	if (size > 0) {
		data++;
		size--;
	}

	BString list;
	list.SetTo((const char*)data, (int32)(size > INT32_MAX ? INT32_MAX : size));
	LiteralWindowRules literal(list);
	CompiledWindowRules compiled(list);

	bool literalClose = literal.ShouldClose(title.c_str(), frame);
	bool compiledClose = compiled.ShouldClose(title.c_str(), frame);
	if (literalClose != compiledClose)
		Differ("close answer", title, frame, literalClose, compiledClose);

	bool literalKeep = literal.CheckForExceptions(title.c_str(), frame);
	bool compiledKeep = compiled.CheckForExceptions(title.c_str(), frame);
	if (literalKeep != compiledKeep)
		Differ("exception answer", title, frame, literalKeep, compiledKeep);
	return 0;
}
