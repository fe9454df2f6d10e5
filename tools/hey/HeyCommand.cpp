/*
 * Reads the words of the command from left to right into one BMessage: the target, the verb as the
 * message's code, the specifiers, then an optional value. Parse moves an index over the words and
 * hands the target, verb and value to helpers that fill the members. Failures go through Fail,
 * which keeps the text for Error() and returns false. Parse adds to fMessage without clearing it,
 * so an object serves for one command.
 */
#include "HeyCommand.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <AppDefs.h>
#include <Roster.h>

#include "ToolArguments.h"

namespace {

// A whole word that is a decimal integer within int32.
bool
ParseInt32(const std::string& word, int32* value)
{
	if (word.empty())
		return false;
	size_t start = word[0] == '-' || word[0] == '+' ? 1 : 0;
	if (start == word.size())
		return false;
	// strtoll alone would skip leading blanks and stop quietly at trailing text, so every
	// character after the sign must be a digit first.
	for (size_t i = start; i < word.size(); i++) {
		if (word[i] < '0' || word[i] > '9')
			return false;
	}
	errno = 0;
	char* end;
	long long number = strtoll(word.c_str(), &end, 10);
	// errno catches what overflows long long, the range test what overflows int32: 2147483648 is
	// refused, and AddValue then sends it as a string.
	if (errno != 0 || *end != '\0' || number < INT32_MIN || number > INT32_MAX)
		return false;
	*value = (int32)number;
	return true;
}


}	// namespace


const char*
HeyCommand::Usage()
{
	return
		"usage: hey [-r] TARGET VERB [SPECIFIER [of SPECIFIER]...] [to VALUE]\n"
		"       hey --help\n"
		"\n"
		"Sends one scripting message to a running application of the platform\n"
		"and prints its reply.\n"
		"\n"
		"TARGET     an application signature (application/x-vnd.Example-Browser)\n"
		"           or a team id, a decimal number (roster lists both)\n"
		"VERB       get        B_GET_PROPERTY: the property's value\n"
		"           set        B_SET_PROPERTY: gives the property VALUE\n"
		"           count      B_COUNT_PROPERTIES: how many there are\n"
		"           getsuites  B_GET_SUPPORTED_SUITES: the scripting suites\n"
		"           quit       B_QUIT_REQUESTED: asks the target to quit\n"
		"           'abcd'     any four-character message code, in single\n"
		"                      quotes (which the shell needs quoted: \"'nagb'\")\n"
		"SPECIFIER  PROPERTY         the property itself: Title, Frame, Window\n"
		"           PROPERTY INDEX   by index, a decimal integer: Window 0\n"
		"           PROPERTY NAME    by name, any other word: View \"status\"\n"
		"           Specifiers are joined by \"of\" (one may also stand before\n"
		"           the first) and added in the order written, so the last one\n"
		"           written is resolved first: Title of Window 0 asks window 0\n"
		"           for its title.\n"
		"VALUE      true or false (a bool), a decimal integer (an int32),\n"
		"           L,T,R,B (a BRect) or any other word (a string); it goes\n"
		"           into the field \"data\"\n"
		"\n"
		"  -r       print only the result (\"suites\" for getsuites, else\n"
		"           \"result\"), one value a line, instead of the whole reply\n"
		"  --help   show this text\n"
		"\n"
		"Exit status:\n"
		"  0  the target took the message: it replied without an \"error\", or\n"
		"     it dropped the message without an answer (B_NO_REPLY; said on\n"
		"     standard error)\n"
		"  1  the reply is an error, or the target did not understand the\n"
		"     message (B_MESSAGE_NOT_UNDERSTOOD)\n"
		"  2  the words make no message, the target cannot be reached, or it\n"
		"     gives no reply within 5 seconds\n"
		"\n"
		"Examples:\n"
		"  hey application/x-vnd.kelvorsmidt-Tobrel \"'nagb'\" Window 0\n"
		"      toggles Tobrel's watching, as its Start/Stop button does\n"
		"  hey -r application/x-vnd.kelvorsmidt-Tobrel get Label of View \\\n"
		"      \"tobrel button\" of View \"tobrel status view\" of Window 0\n"
		"      Tobrel's button: \"Stop Wuffering\" while it watches\n"
		"  hey -r application/x-vnd.kelvorsmidt-Tobrel get Text of View \\\n"
		"      \"nagged windows\" of View \"tobrel status view\" of Window 0\n"
		"      its counter line\n"
		"  hey -r application/x-vnd.Example-Browser count Window\n"
		"  hey -r application/x-vnd.Example-Browser getsuites of Window 0\n"
		"  hey -r application/x-vnd.Example-Browser get Frame of Window 0\n"
		"  hey application/x-vnd.Example-Browser set Title of Window 0 to News\n"
		"  hey 4711 quit Window 1\n";
}


bool
HeyCommand::Fail(const std::string& message)
{
	fError = message;
	return false;
}


const char*
HeyCommand::ResultField() const
{
	// Goes by the message code and not by the word typed, so it is meaningful only after Parse has
	// set the verb.
	return fMessage.what == B_GET_SUPPORTED_SUITES ? "suites" : "result";
}


bool
HeyCommand::ParseTarget(const std::string& word)
{
	int32 team;
	if (ParseInt32(word, &team)) {
		// Only positive ids may reach fTeam, because a negative one is how callers recognise a
		// signature target.
		if (team <= 0)
			return Fail("a team id is a positive number: " + word);
		fTeam = team;
		return true;
	}
	// A signature of exactly B_MIME_TYPE_LENGTH characters is refused too, which leaves room for
	// the terminating null.
	if (word.empty() || word.size() >= B_MIME_TYPE_LENGTH)
		return Fail("not an application signature: " + word);
	fSignature = word;
	return true;
}


bool
HeyCommand::ParseVerb(const std::string& word)
{
	static const struct {
		const char* name;
		uint32 what;
	} kVerbs[] = {
		{ "get", B_GET_PROPERTY },
		{ "set", B_SET_PROPERTY },
		{ "count", B_COUNT_PROPERTIES },
		{ "getsuites", B_GET_SUPPORTED_SUITES },
		{ "quit", B_QUIT_REQUESTED },
	};
	for (const auto& verb : kVerbs) {
		if (word == verb.name) {
			fMessage.what = verb.what;
			return true;
		}
	}
	// Six characters are the two quotes and the four of the code. The first ends up in the highest
	// byte: 'nagb' gives 0x6e616762. The uint8 cast keeps a byte above 0x7f from being
	// sign-extended over the bytes before it.
	if (word.size() == 6 && word.front() == '\'' && word.back() == '\'') {
		uint32 what = 0;
		for (size_t i = 1; i < 5; i++)
			what = (what << 8) | (uint8)word[i];
		fMessage.what = what;
		return true;
	}
	return Fail("unknown verb: " + word
		+ " (get, set, count, getsuites, quit or a 'code')");
}


bool
HeyCommand::AddValue(const std::string& word)
{
	int32 number;
	BRect rect;
	// The first form that fits decides the type, and text takes the rest: "12" is an int32,
	// "1,2,3,4" a BRect, while "1.5" and "True" go as strings. So this cannot fail.
	if (word == "true" || word == "false")
		fMessage.AddBool("data", word == "true");
	else if (ParseInt32(word, &number))
		fMessage.AddInt32("data", number);
	else if (ToolArguments::ParseRect(word.c_str(), &rect))
		fMessage.AddRect("data", rect);
	else
		fMessage.AddString("data", word.c_str());
	return true;
}


bool
HeyCommand::Parse(const std::vector<std::string>& arguments)
{
	size_t next = 0;
	if (next < arguments.size() && arguments[next] == "-r") {
		fResultsOnly = true;
		next++;
	}
	// next is 0 or 1 here and never beyond the size, so the unsigned subtraction cannot wrap.
	if (arguments.size() - next < 2)
		return Fail("usage: hey [-r] TARGET VERB [SPECIFIER [of SPECIFIER]...]"
			" [to VALUE] (hey --help tells more)");
	// The || guarantees that the target's word is taken before the verb's, and that a bad target
	// is the one reported.
	if (!ParseTarget(arguments[next++]) || !ParseVerb(arguments[next++]))
		return false;

	// Specifiers: PROPERTY [INDEX | NAME], joined by "of" (which may also
	// stand before the first, as in "getsuites of Window 0").
	bool expectProperty = true;
	if (next < arguments.size() && arguments[next] == "of")
		next++;
	// expectProperty tells whether a property or a joining "of" is due. For "Title of Window 0",
	// Title finds "of" next and is added alone, "of" sets the flag again, and Window takes 0 as
	// its index.
	while (next < arguments.size() && arguments[next] != "to") {
		const std::string& word = arguments[next++];
		if (!expectProperty) {
			if (word != "of")
				return Fail("expected \"of\" or \"to\" before: " + word);
			expectProperty = true;
			continue;
		}
		if (word == "of")
			return Fail("expected a property before \"of\"");
		// "of" and "to" always count as grammar here, so neither can be the name in a specifier.
		bool hasArgument = next < arguments.size() && arguments[next] != "of"
			&& arguments[next] != "to";
		if (!hasArgument) {
			fMessage.AddSpecifier(word.c_str());
		} else {
			const std::string& argument = arguments[next++];
			int32 index;
			// Any int32 selects the index form, a signed one included; a view named "12" therefore
			// cannot be addressed by name.
			if (ParseInt32(argument, &index))
				fMessage.AddSpecifier(word.c_str(), index);
			else
				fMessage.AddSpecifier(word.c_str(), argument.c_str());
		}
		expectProperty = false;
	}
	// The flag is also still set when no specifier was given, as in a plain "quit"; HasSpecifiers
	// lets that pass and leaves the case of a trailing "of".
	if (expectProperty && fMessage.HasSpecifiers())
		return Fail("expected a property after \"of\"");

	// The loop stops only at the end or at "to", so a word left here is "to". The value after it
	// is not compared with the keywords, so "to of" sends the string "of".
	if (next < arguments.size()) {
		next++;		// "to"
		if (arguments.size() - next != 1)
			return Fail("\"to\" takes one value");
		AddValue(arguments[next]);
	}
	return true;
}
