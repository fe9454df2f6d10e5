// A dry run of the watcher's scan over one running application's windows:
// the same scripting requests the watcher sends (WindowRequests), in the
// same order, and the same window test (CompiledWindowRules), but never a
// quit request, and every request waits a bounded time instead of for ever.
// One line a window: its index, the verdict (close, keep, or why it is no
// candidate), its width and height as the rules see them, its title and the
// line that decided.
#ifndef DRY_RUN_H
#define DRY_RUN_H

#include <cstdio>
#include <string>

#include <Roster.h>

class BMessage;
class BMessenger;
class CompiledWindowRules;
class VerdictWords;

class DryRun {
public:
	static constexpr bigtime_t kTimeout = 5000000;

	DryRun(const CompiledWindowRules& rules, const VerdictWords& words);

	// B_OK when the application answered; else the status that ended the
	// run (it cannot be reached, went away or does not answer), with a
	// line that says so in error.
	status_t Run(const app_info& application, FILE* out,
		std::string* error) const;

private:
	status_t _Ask(const BMessenger& messenger, BMessage* request,
		BMessage* reply, const char* what, std::string* error) const;
	// One window; B_OK also when it is no candidate.
	status_t _Window(const BMessenger& messenger, int32 index, FILE* out,
		std::string* error) const;

	const CompiledWindowRules& fRules;
	const VerdictWords& fWords;
};

#endif // DRY_RUN_H
