// registrar [--no-detach]
//
// Started on demand by the first application of a user session that finds
// none. Unless told otherwise it detaches into a session of its own at
// once, so it outlives the application that started it (and that
// application's process group).
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "Registrar.h"

int
main(int argc, char** argv)
{
	bool detach = true;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--no-detach") == 0) {
			detach = false;
		} else {
			fprintf(stderr, "usage: registrar [--no-detach]\n");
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

	kits::Registrar registrar;
	status_t status = registrar.Init();
	if (status == B_BUSY)
		return 0;	// another registrar serves the session
	if (status != B_OK) {
		fprintf(stderr, "registrar: cannot start (%d)\n", (int)status);
		return 1;
	}
	registrar.Run();
	return 0;
}
