// hey: sends one scripting message to a running application and prints the
// reply (see HeyCommand.h for the command line).
//
// Exit status: 0 when the target took the message: it replied without an
// "error", or it dropped the message unanswered (B_NO_REPLY, which a line on
// standard error tells); 1 when it replied with an "error" or did not
// understand (B_MESSAGE_NOT_UNDERSTOOD); 2 when it cannot be reached or the
// words make no command, with a line on standard error.
#include <cstdio>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <Application.h>
#include <Messenger.h>

#include "HeyCommand.h"
#include "ResultPrinter.h"
#include "ToolArguments.h"

namespace {

const char* const kSignature = "application/x-vnd.kits-hey";
const bigtime_t kReplyTimeout = 5000000;
// hey's own word for a registrar that could not be asked.
const status_t kRegistrarSilent = B_ERROR;

enum {
	kExitReplied = 0,
	kExitRefused = 1,
	kExitUnreachable = 2,
};


const char*
Describe(status_t status)
{
	switch (status) {
		case B_TIMED_OUT:
			return "no reply within 5 seconds";
		case B_BAD_TEAM_ID:
		case B_NAME_NOT_FOUND:
			return "no such application is running";
		case B_BAD_PORT_ID:
			return "the application went away before it replied";
		case B_PERMISSION_DENIED:
			return "the application's socket is not its own";
		case B_MESSAGE_TOO_BIG:
			return "the message is too big";
		case kRegistrarSilent:
			return "the registrar does not answer";
		default:
			return "the application cannot be reached";
	}
}

}	// namespace


int
main(int argc, char** argv)
{
	if (ToolArguments::AsksForHelp(argc, argv)) {
		fputs(HeyCommand::Usage(), stdout);
		return 0;
	}
	HeyCommand command;
	if (!command.Parse(std::vector<std::string>(argv + 1, argv + argc))) {
		fprintf(stderr, "hey: %s\n", command.Error().c_str());
		return kExitUnreachable;
	}

	// hey is an application of the platform, registered like any other;
	// it sends its one message and does not run a loop. It needs no
	// registrar to reach a team by its id, so it goes on without one (the
	// kits have said why when the session cannot be joined at all).
	status_t joined;
	BApplication application(kSignature, &joined);

	std::string targetName = command.Team() < 0 ? command.Signature()
		: std::to_string(command.Team());
	status_t status = B_OK;
	BMessenger target;
	if (command.Team() >= 0) {
		target = BMessenger(NULL, command.Team(), &status);
	} else if (joined == B_TIMED_OUT || joined == B_ENTRY_NOT_FOUND) {
		// The registrar did not answer this team just now; it is not asked
		// again.
		status = kRegistrarSilent;
	} else {
		target = BMessenger(command.Signature().c_str(), -1, &status);
		// A signature the roster does not know makes no messenger; one it
		// could not be asked about is the registrar's silence.
		if (status == B_BAD_VALUE)
			status = B_NAME_NOT_FOUND;
		else if (status != B_OK)
			status = kRegistrarSilent;
	}
	BMessage message(command.Message());
	BMessage reply;
	if (status == B_OK) {
		status = target.SendMessage(&message, &reply, kReplyTimeout,
			kReplyTimeout);
	}
	if (status != B_OK) {
		fprintf(stderr, "hey: %s: %s\n", targetName.c_str(), Describe(status));
		return kExitUnreachable;
	}
	if (reply.what == (uint32)B_NO_REPLY) {
		// Taken and let go unanswered, as a handler does with a message it
		// acts on and has nothing to say to (Tobrel's 'nagb').
		fprintf(stderr, "hey: %s took the message and sent no reply\n",
			targetName.c_str());
		return kExitReplied;
	}

	if (command.ResultsOnly())
		ResultPrinter::Print(reply, command.ResultField(), stdout);
	else {
		std::string text = reply.ToString();
		if (!text.empty() && text.back() != '\n')
			text += '\n';
		fputs(text.c_str(), stdout);
	}
	fflush(stdout);

	if (reply.HasName("error") || reply.what == B_MESSAGE_NOT_UNDERSTOOD)
		return kExitRefused;
	return kExitReplied;
}
