// registrar [--no-detach]
//
// Started on demand by the first application of a user session that finds
// none. Unless told otherwise it detaches into a session of its own at
// once, so it outlives the application that started it (and that
// application's process group).
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "RegistrarProcess.h"

namespace {

const char* const kUsage =
	"usage: registrar [--no-detach]\n"
	"       registrar --help\n"
	"\n"
	"The registrar of the platform: one per user session, it knows every\n"
	"running application (team, signature, launch flags), which one is\n"
	"active, and refuses a second instance of a single-launch program. The\n"
	"first application that finds none starts it; nobody needs to start it by\n"
	"hand. It publishes the active application in a shared page and ends by\n"
	"itself a few seconds after the last application has gone.\n"
	"\n"
	"When it starts with a display (DISPLAY set, unless KITS_X11_BRIDGE=0 or\n"
	"KITS_DISPLAY=offscreen), it starts the X11 bridge, x11bridge, which makes\n"
	"the programs of that display applications of the session until the\n"
	"display or the registrar goes.\n"
	"\n"
	"Its files are in the runtime folder, $XDG_RUNTIME_DIR/kits (else\n"
	"/tmp/kits-UID): the socket \"registrar\", \"registrar.pid\" and\n"
	"\"registrar.lock\". A second registrar of the same session ends at once.\n"
	"When it cannot start it says why on standard error and ends with\n"
	"status 1.\n"
	"\n"
	"  --no-detach   stay in the starter's session and process group\n"
	"  --help        show this text\n";


// A detached registrar says why it cannot start on the standard error it
// was given (its starter waits there to hear it); once it serves it lets go
// of it, so the starter's wait ends and nothing of the starter's is held.
void
LetGoOfStarter()
{
	int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
	if (null >= 0) {
		dup2(null, STDERR_FILENO);
		close(null);
	}
}

}	// namespace


int
main(int argc, char** argv)
{
	bool detach = true;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--no-detach") == 0) {
			detach = false;
		} else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			fputs(kUsage, stdout);
			return 0;
		} else {
			fprintf(stderr, "registrar: unknown option %s\n"
				"usage: registrar [--no-detach] (registrar --help tells more)\n",
				argv[i]);
			return 2;
		}
	}

	if (detach) {
		pid_t child = fork();
		if (child < 0) {
			perror("registrar: fork");
			return 1;
		}
		if (child > 0)
			_exit(0);
		setsid();
	}
	// Keeps nothing of its starter's open but the standard three (a pipe
	// someone waits on to end would stay open as long as the registrar
	// runs), and holds no folder of the user's busy.
	close_range(3, ~0u, 0);
	if (chdir("/") != 0)
		return 1;

	kits::RegistrarProcess registrar;
	status_t status = registrar.Run(detach ? &LetGoOfStarter : nullptr);
	if (status == B_BUSY)
		return 0;	// another registrar serves the session
	if (status != B_OK) {
		std::string problem = registrar.Problem();
		if (problem.empty())
			problem = status_text(status);
		fprintf(stderr, "registrar: cannot start: %s\n", problem.c_str());
		return 1;
	}
	return 0;
}
