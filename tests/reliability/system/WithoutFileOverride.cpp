// without_file_override PROGRAM [ARGUMENT...]
//
// Runs the program without the capabilities that let root read and search
// whatever the permission bits say (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH),
// so that a file without read permission is unreadable for it even when the
// tests run as root. It stays the same user, so it still joins the session
// of the test. They are taken out of the bounding set, so the program gets
// neither of them when it is executed.
//
// Exit status 77 when they cannot be dropped, 127 when the program cannot
// be executed.
#include <cstdio>
#include <initializer_list>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

int
main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: without_file_override PROGRAM [ARGUMENT...]\n");
		return 2;
	}
	for (int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH }) {
		if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) {
			perror("without_file_override: PR_CAPBSET_DROP");
			return 77;
		}
	}
	execv(argv[1], argv + 1);
	perror("without_file_override: execv");
	return 127;
}
