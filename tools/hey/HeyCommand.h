// The command line of hey, read into the message it sends:
//
//   hey [-r] TARGET VERB [SPECIFIER [of SPECIFIER]...] [to VALUE]
//
// TARGET: an application signature, or a team id (a decimal number).
// VERB: get, set, count, getsuites, quit, or a four-character code written
// with its single quotes ('nagb'). SPECIFIER: PROPERTY, PROPERTY INDEX (a
// decimal integer) or PROPERTY NAME (any other word), joined by "of" (one
// may also stand before the first); they are added in the order written,
// so the last one written is resolved first. VALUE goes into
// "data": true or false a bool, an integer an int32, L,T,R,B a BRect,
// anything else a text.
#ifndef HEY_COMMAND_H
#define HEY_COMMAND_H

#include <string>
#include <vector>

#include <Message.h>

class HeyCommand {
public:
	// The whole usage: the grammar, the verbs, the exit status, examples.
	static const char* Usage();

	// False with a message in Error() when the words make no command.
	bool Parse(const std::vector<std::string>& arguments);

	bool ResultsOnly() const { return fResultsOnly; }
	// A team id, or -1 when the target is a signature.
	team_id Team() const { return fTeam; }
	const std::string& Signature() const { return fSignature; }
	const BMessage& Message() const { return fMessage; }
	// The reply's field that -r prints: "suites" for getsuites, else
	// "result".
	const char* ResultField() const;

	const std::string& Error() const { return fError; }

private:
	bool ParseTarget(const std::string& word);
	bool ParseVerb(const std::string& word);
	bool AddValue(const std::string& word);
	bool Fail(const std::string& message);

	bool fResultsOnly = false;
	team_id fTeam = -1;
	std::string fSignature;
	BMessage fMessage;
	std::string fError;
};

#endif // HEY_COMMAND_H
