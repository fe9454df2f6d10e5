// Feeds arbitrary list texts, titles and frames to both forms of the window
// rules and stops at the first input on which they answer differently. The
// input's form: WindowTestInput.h.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <Rect.h>
#include <String.h>

#include "CompiledWindowRules.h"
#include "LiteralWindowRules.h"
#include "WindowTestInput.h"

namespace {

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
	WindowTestInput input(data, size);
	const BRect& frame = input.frame;
	const std::string& title = input.title;
	const BString& list = input.list;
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
