/*
 * Asks a running application about its windows by synchronous messages and prints a line for each
 * window it gets through. Run reads the window count once and then calls _Window for each index,
 * which asks for suites, title and frame in turn and stops at the first answer that rules the
 * window out. Two kinds of failure are kept apart: a message that could not be exchanged ends the
 * whole run with its status and an error text, while a reply without the wanted content is only
 * printed and gives B_OK.
 */
#include "DryRun.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

#include "ByteText.h"
#include "CompiledWindowRules.h"
#include "VerdictWords.h"
#include "WindowRequests.h"

namespace {

std::string
Unreachable(status_t status)
{
	switch (status) {
		case B_TIMED_OUT:
			return "gives no reply within 5 seconds";
		case B_BAD_TEAM_ID:
			return "is not running";
		case B_BAD_PORT_ID:
			return "went away before it replied";
		case B_PERMISSION_DENIED:
			return "has a socket that is not its own";
		default:
			return "cannot be reached";
	}
}


// Why a reply that came does not hold what the watcher reads.
std::string
Failed(const char* request, const BMessage& reply)
{
	// The reply codes are tested before the error field, so a reply that has both is named by its
	// code.
	std::string why;
	if (reply.what == B_MESSAGE_NOT_UNDERSTOOD)
		why = "not understood";
	else if (reply.what == (uint32)B_NO_REPLY)
		why = "dropped without a reply";
	else if (reply.HasName("error"))
		why = "an error reply";
	else
		why = "the reply lacks the field the watcher reads";
	return std::string("the ") + request + " request failed (" + why + ")";
}


void
NoCandidate(FILE* out, int32 index, const std::string& why)
{
	// The index has the same width as in the verdict line of _Window, so that both kinds of line
	// align.
	fprintf(out, "  %4d  no candidate: %s\n", (int)index, why.c_str());
}

}	// namespace


DryRun::DryRun(const CompiledWindowRules& rules, const VerdictWords& words)
	:
	fRules(rules),
	fWords(words)
{
}


status_t
DryRun::_Ask(const BMessenger& messenger, BMessage* request, BMessage* reply,
	const char* what, std::string* error) const
{
	// The timeout is in microseconds and is given twice, once for the delivery and once for the
	// reply.
	status_t status = messenger.SendMessage(request, reply, kTimeout, kTimeout);
	if (status != B_OK)
		*error = std::string("the application ") + Unreachable(status)
			+ " (at the " + what + " request)";
	return status;
}


status_t
DryRun::Run(const app_info& application, FILE* out, std::string* error) const
{
	BMessenger messenger(application.signature, application.team);
	BMessage request;
	BMessage reply;
	WindowRequests::MakeCount(&request);
	status_t status = _Ask(messenger, &request, &reply, "window count", error);
	if (status != B_OK)
		return status;
	int32 count;
	// The application did answer here, so this is a line of the output and not a failure of the
	// run: error stays unset.
	if (!WindowRequests::ReadCount(reply, &count)) {
		fprintf(out, "  %s: the watcher's scan ends here\n",
			Failed("window count", reply).c_str());
		return B_OK;
	}
	fprintf(out, "  %d window%s (index, verdict, width x height, title, the"
		" line that decided):\n", (int)count, count == 1 ? "" : "s");
	for (int32 index = 0; index < count; index++) {
		status = _Window(messenger, index, out, error);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}


status_t
DryRun::_Window(const BMessenger& messenger, int32 index, FILE* out,
	std::string* error) const
{
	BMessage request;
	BMessage reply;
	WindowRequests::MakeSuites(&request, index);
	status_t status = _Ask(messenger, &request, &reply, "suites", error);
	if (status != B_OK)
		return status;
	// Used only until the title request, which has the same reply message filled anew.
	const char* firstSuite;
	if (!WindowRequests::ReadFirstSuite(reply, &firstSuite)) {
		NoCandidate(out, index, Failed("suites", reply));
		return B_OK;
	}
	if (!WindowRequests::NamesBrowserSuite(reply, strOperaBrowser)) {
		NoCandidate(out, index, "not a browser window (its first suite is "
			+ ByteText::Quoted(firstSuite) + ")");
		return B_OK;
	}

	WindowRequests::MakeTitle(&request, index);
	status = _Ask(messenger, &request, &reply, "title", error);
	if (status != B_OK)
		return status;
	BString title;
	if (!WindowRequests::ReadTitle(reply, &title)) {
		NoCandidate(out, index, Failed("title", reply));
		return B_OK;
	}

	WindowRequests::MakeFrame(&request, index);
	status = _Ask(messenger, &request, &reply, "frame", error);
	if (status != B_OK)
		return status;
	BRect frame;
	// The title is known by now, so the line for an unreadable frame can still say which window it
	// was.
	if (!WindowRequests::ReadFrame(reply, &frame)) {
		NoCandidate(out, index, Failed("frame", reply) + ", title "
			+ ByteText::Quoted(title.String()));
		return B_OK;
	}

	// The verdict is the watcher's window test; the explanation comes from
	// the same rules.
	bool close = fRules.ShouldClose(title.String(), frame);
	// The word close or keep comes from ShouldClose alone; Explain supplies the width, the height
	// and the deciding line printed beside it.
	WindowVerdict verdict = fRules.Explain(title.String(), frame);
	fprintf(out, "  %4d  %-5s  %d x %d  %s  %s\n", (int)index,
		close ? "close" : "keep", (int)verdict.width, (int)verdict.height,
		ByteText::Quoted(title.String()).c_str(),
		fWords.Deciding(verdict).c_str());
	return B_OK;
}
