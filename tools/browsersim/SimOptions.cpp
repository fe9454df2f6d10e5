/*
 * Turns the command line into the settings and window lists that the application reads. Parse
 * walks the arguments once from left to right; each branch checks the values of its option with
 * the helpers above it, stores them and moves the index past them. Repeated window and fault
 * options add up in the order given, while a repeated single value replaces the earlier one. Parse
 * stops at the first error with a reason, and what was stored until then stays, so the settings
 * are complete only when it returns true.
 */
#include "SimOptions.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Accepts whole decimal numbers from 0 to INT32_MAX. On failure *value is left as it was.
bool
ParseMilliseconds(const char* text, int32* value)
{
	// Cleared first, because strtol sets errno on overflow but does not reset it on success.
	errno = 0;
	char* end = nullptr;
	long parsed = strtol(text, &end, 10);
	// An end at the start means that no digits were found, and anything after them fails too, so
	// "250ms" is refused. The upper bound matters where long is wider than 32 bits.
	if (errno != 0 || end == text || *end != '\0' || parsed < 0
		|| parsed > INT32_MAX)
		return false;
	*value = (int32)parsed;
	return true;
}


bool
ParseCoordinate(const char* text, float* value)
{
	errno = 0;
	char* end = nullptr;
	float parsed = strtof(text, &end);
	// strtof also reads "inf" and "nan", which would make a useless frame; isfinite refuses both.
	if (errno != 0 || end == text || *end != '\0' || !std::isfinite(parsed))
		return false;
	*value = parsed;
	return true;
}


bool
ParseInt32(const char* text, int32* value)
{
	errno = 0;
	char* end = nullptr;
	long parsed = strtol(text, &end, 10);
	// Unlike the milliseconds, negative numbers pass here, so that a claimed count may be -1.
	if (errno != 0 || end == text || *end != '\0' || parsed < INT32_MIN
		|| parsed > INT32_MAX)
		return false;
	*value = (int32)parsed;
	return true;
}


// CODE[,CODE...], each four characters.
bool
ParseCodes(const char* text, std::vector<uint32>* codes)
{
	std::string list = text;
	size_t start = 0;
	// The bound includes the end of the text, so that a trailing comma is noticed: "PGET," leaves
	// start at 5, equal to the size, and the empty code there is refused.
	while (start <= list.size()) {
		size_t comma = list.find(',', start);
		std::string code = list.substr(start, comma == std::string::npos
			? std::string::npos : comma - start);
		if (code.size() != 4)
			return false;
		uint32 what = 0;
		// The first character ends up in the highest byte, the order in which the log prints a
		// code. The cast to uint8 keeps a negative char from spreading its sign over the other
		// bytes.
		for (char c : code)
			what = (what << 8) | (uint8)c;
		codes->push_back(what);
		if (comma == std::string::npos)
			break;
		start = comma + 1;
	}
	return !codes->empty();
}


// REQUEST KIND from argv[at] on.
bool
ParseFault(int argc, const char* const* argv, int at,
	std::vector<ReplyFault>* faults)
{
	ReplyFault::Request request;
	ReplyFault::Kind kind;
	// The bound is checked before either argument is read: with at 2, argc has to be at least 4.
	if (at + 2 > argc || !ReplyFault::ParseRequest(argv[at], &request)
		|| !ReplyFault::ParseKind(argv[at + 1], &kind))
		return false;
	faults->emplace_back(request, kind);
	return true;
}


// TITLE L T R B from argv[at] on.
bool
ParseWindow(int argc, const char* const* argv, int at, SimWindowSpec* spec)
{
	// One title and four numbers: with at 2, the last one is argv[6], so argc has to be at least
	// 7.
	if (at + 5 > argc)
		return false;
	// The title is stored before the numbers are checked, so a spec that fails is half filled;
	// Parse discards it.
	spec->title = argv[at];
	float edges[4];
	for (int i = 0; i < 4; i++) {
		if (!ParseCoordinate(argv[at + 1 + i], &edges[i]))
			return false;
	}
	spec->frame = BRect(edges[0], edges[1], edges[2], edges[3]);
	return true;
}

} // namespace


bool
SimOptions::Parse(int argc, const char* const* argv, std::string* error)
{
	for (int i = 1; i < argc; i++) {
		const char* option = argv[i];
		// When a value is missing, the option's branch does not match and the last else reports
		// it. A value is taken whatever it looks like: after --log, even --help is a file name.
		bool hasValue = i + 1 < argc;
		if (strcmp(option, "--help") == 0 || strcmp(option, "-h") == 0) {
			// Does not end the parsing, so a mistake in a later option still makes Parse fail.
			help = true;
		} else if (strcmp(option, "--signature") == 0 && hasValue) {
			signature = argv[++i];
		} else if (strcmp(option, "--log") == 0 && hasValue) {
			logPath = argv[++i];
		} else if (strcmp(option, "--log-times") == 0) {
			logTimes = true;
		} else if (strcmp(option, "--log-windows") == 0) {
			logWindows = true;
		} else if (strcmp(option, "--log-codes") == 0 && hasValue) {
			// The codes are appended, so a repeated --log-codes widens the choice.
			if (!ParseCodes(argv[++i], &logCodes)) {
				*error = "--log-codes wants four-character codes, such as _QRQ,PGET";
				return false;
			}
		} else if (strcmp(option, "--decline-quit") == 0) {
			declineQuit = true;
		} else if (strcmp(option, "--reply-delay") == 0 && hasValue) {
			if (!ParseMilliseconds(argv[++i], &replyDelayMs)) {
				*error = "--reply-delay wants milliseconds";
				return false;
			}
		} else if (strcmp(option, "--hostile-to") == 0 && hasValue) {
			hostileTo = argv[++i];
		} else if (strcmp(option, "--window") == 0
			|| strcmp(option, "--plain-window") == 0) {
			SimWindowSpec spec;
			spec.browser = strcmp(option, "--window") == 0;
			if (!ParseWindow(argc, argv, i + 1, &spec)) {
				*error = std::string(option) + " wants TITLE L T R B";
				return false;
			}
			windows.push_back(spec);
			// Moves to the last value, and the loop's own step then reaches the next option: with
			// --window at 1, i becomes 6 and then 7.
			i += 5;
		} else if (strcmp(option, "--declining-window") == 0) {
			SimWindowSpec spec;
			// This option touches only the quit setting; whether it is a browser window is left to
			// the spec's default.
			spec.declineQuit = true;
			if (!ParseWindow(argc, argv, i + 1, &spec)) {
				*error = "--declining-window wants TITLE L T R B";
				return false;
			}
			windows.push_back(spec);
			i += 5;
		} else if (strcmp(option, "--window-without") == 0) {
			SimWindowSpec spec;
			if (i + 1 >= argc || !ParseWindow(argc, argv, i + 2, &spec)) {
				*error = "--window-without wants PROPERTY TITLE L T R B";
				return false;
			}
			// The name is not checked against a list. One that no get asks for leaves the window
			// answering as usual.
			spec.withheld = argv[i + 1];
			windows.push_back(spec);
			// One more than for --window, for the property ahead of the title.
			i += 6;
		} else if (strcmp(option, "--bad-reply") == 0) {
			if (!ParseFault(argc, argv, i + 1, &replyFaults)) {
				*error = "--bad-reply wants REQUEST KIND";
				return false;
			}
			i += 2;
		} else if (strcmp(option, "--bad-window") == 0) {
			SimWindowSpec spec;
			// ParseFault has to succeed first, as it adds the faults[0] that is read next. A count
			// is refused because it is asked of the application and names no window.
			if (!ParseFault(argc, argv, i + 1, &spec.faults)
				|| spec.faults[0].Which() == ReplyFault::kCount
				|| !ParseWindow(argc, argv, i + 3, &spec)) {
				*error = "--bad-window wants REQUEST KIND TITLE L T R B"
					" (REQUEST not count)";
				return false;
			}
			windows.push_back(spec);
			// Two words for the fault and five for the window.
			i += 7;
		} else if (strcmp(option, "--claim-count") == 0 && hasValue) {
			int32 claimed;
			if (!ParseInt32(argv[++i], &claimed)) {
				*error = "--claim-count wants an int32";
				return false;
			}
			// Joins the list of --bad-reply, where the first fault for a request is used: after
			// `--bad-reply count error`, this claim has no effect.
			replyFaults.emplace_back(ReplyFault::kCount, ReplyFault::kClaim,
				claimed);
		} else if (strcmp(option, "--later") == 0) {
			SimWindowSpec spec;
			// The bound has to come first here, because ParseMilliseconds reads argv[i + 1]
			// without knowing argc.
			if (i + 1 >= argc || !ParseMilliseconds(argv[i + 1], &spec.delayMs)
				|| !ParseWindow(argc, argv, i + 2, &spec)) {
				*error = "--later wants MS TITLE L T R B";
				return false;
			}
			// Kept apart from the windows opened at start, since each of these waits for its own
			// delay.
			later.push_back(spec);
			i += 6;
		} else {
			*error = std::string("unknown option or missing value: ") + option;
			return false;
		}
	}
	// Checked after the loop, so it covers the default as well as a given signature, and applies
	// with --help too. A signature of 239 bytes passes, one of 240 does not.
	if (signature.empty() || signature.size() >= 240) {
		*error = "the signature must have 1 to 239 bytes";
		return false;
	}
	return true;
}


const char*
SimOptions::Usage()
{
	// The pieces join into one literal that lives as long as the program, so the caller must not
	// free it. The option names and value orders repeat what Parse accepts and have to change
	// along with it.
	return
		"usage: browsersim [--signature SIG] [--log FILE] [--log-windows]\n"
		"                  [--log-codes CODE,...] [--log-times]\n"
		"                  [--decline-quit] [--reply-delay MS] [--hostile-to SIG]\n"
		"                  [--declining-window TITLE L T R B]...\n"
		"                  [--window TITLE L T R B]... [--plain-window TITLE L T R B]...\n"
		"                  [--later MS TITLE L T R B]...\n"
		"                  [--bad-reply REQUEST KIND]... [--claim-count N]\n"
		"                  [--bad-window REQUEST KIND TITLE L T R B]...\n"
		"       browsersim --help\n"
		"\n"
		"A scriptable stand-in browser: an application of the platform whose\n"
		"windows answer the standard scripting requests. It runs until it is\n"
		"asked to quit (B_QUIT_REQUESTED, e.g. `hey SIG quit`, or SIGTERM).\n"
		"\n"
		"  --signature SIG     register under SIG (default\n"
		"                      application/x-vnd.Example-Browser)\n"
		"  --window ...        a browser window with that title and frame; its first\n"
		"                      scripting suite is suite/x-vnd.opera-browserwindow\n"
		"  --plain-window ...  a window without that suite\n"
		"  --later MS ...      a browser window opened MS milliseconds after start\n"
		"  --decline-quit      every window refuses to quit\n"
		"  --declining-window TITLE L T R B\n"
		"                      a browser window that refuses to quit\n"
		"  --reply-delay MS    hold every scripting message MS milliseconds before\n"
		"                      it is answered (the application keeps running)\n"
		"  --hostile-to SIG    the reply delay and the rewritten replies (below)\n"
		"                      meet only the messages of the application SIG;\n"
		"                      others are answered at once and as they should be\n"
		"  --log FILE          one line per scripting message, at its arrival:\n"
		"                      CODE SPECIFIERS [FIELDS], e.g. `PGET Title; Window[2]`,\n"
		"                      `_QRQ Window[2] shortcut=false`\n"
		"  --log-windows       with --log, the windows too: every window has a\n"
		"                      number (1, 2, ... in the order they open); it is\n"
		"                      logged as it opens, `open 3 \"Title\" (L, T, R, B)`,\n"
		"                      and as it agrees to quit, `gone 3`, and a request\n"
		"                      for a window index ends with the number of the\n"
		"                      window it reaches: `_QRQ Window[1] shortcut=false @3`\n"
		"  --log-codes CODE,... with --log, only the scripting messages of these\n"
		"                      codes: `--log-codes _QRQ` logs the quit requests\n"
		"\n"
		"For tests and measurements:\n"
		"  --log-times         start every log line with the arrival time, in\n"
		"                      microseconds of the monotonic clock\n"
		"  --window-without PROPERTY TITLE L T R B\n"
		"                      a browser window that answers a get of PROPERTY\n"
		"                      (Title or Frame) with an error\n"
		"  --bad-reply REQUEST KIND\n"
		"                      rewrites the reply to every REQUEST of a scan: count\n"
		"                      (PCNT Window), suites (SUIT Window[i]), title (PGET\n"
		"                      Title; Window[i]), frame (PGET Frame; Window[i]) or\n"
		"                      quit (_QRQ Window[i]); the request itself is handled\n"
		"                      as usual. KIND: wrong-type (the reply field under\n"
		"                      another type), no-field (the field left out), error\n"
		"                      (B_MESSAGE_NOT_UNDERSTOOD with \"error\"), other-code\n"
		"                      (the right field under the code 'bsrc'), no-reply (a\n"
		"                      bare B_NO_REPLY)\n"
		"  --bad-window REQUEST KIND TITLE L T R B\n"
		"                      a browser window whose replies to REQUEST (not\n"
		"                      count) are rewritten as --bad-reply says\n"
		"  --claim-count N     the window count's reply says N (any int32), whatever\n"
		"                      the windows are\n"
		"  message 'bsop'      opens a window now: \"title\" (string), \"frame\"\n"
		"                      (rect), \"plain\" (bool, optional); the reply holds\n"
		"                      \"index\" (int32) and \"shown\" (int64, the monotonic\n"
		"                      time in microseconds when it was shown)\n"
		"\n"
		"Windows open at start in the order given and each makes the application\n"
		"active.\n";
}
