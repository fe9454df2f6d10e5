#include "TobrelProgram.h"

#include <cstring>

#include <Message.h>

const char* const kTobrelSignature = "application/x-vnd.kelvorsmidt-Tobrel";
const char* const kSpecialOfferList = "Window rules\r\nTextCondition=Special offer\r\n";


std::string
SettingsListingTheBrowser(bool watchFromLaunch)
{
	std::string text = "Tobrel settings\n";
	if (watchFromLaunch)
		text += "AlwaysWuffer=yes\n";
	return text + "NagApp1=" + kBrowserSignature + "\n";
}


std::vector<std::string>
EnvironmentOnDisplay(const TestSession& session, const std::string& display)
{
	std::vector<std::string> environment;
	for (const std::string& entry : session.Environment().ChildEnvironment()) {
		if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("KITS_DISPLAY=", 0) != 0)
			environment.push_back(entry);
	}
	if (display.empty())
		environment.push_back("KITS_DISPLAY=offscreen");
	else
		environment.push_back("DISPLAY=" + display);
	return environment;
}


TobrelProgram::TobrelProgram(const TestSession& session,
	const std::string& display, const std::string& path)
	:
	fToolEnvironment(EnvironmentOnDisplay(session, ""))
{
	static int sSerial = 0;
	fErrorsPath = session.Environment().Root() + "/tobrel-"
		+ std::to_string(++sSerial) + ".err";
	fProcess = std::make_unique<ChildProcess>(std::vector<std::string>{path},
		EnvironmentOnDisplay(session, display), "", fErrorsPath);
	fStarted = WaitUntil([&] {
		BMessage request(B_COUNT_PROPERTIES);
		request.AddSpecifier("Window");
		BMessage reply;
		int32 count = 0;
		return Script(kTobrelSignature, request, &reply) == B_OK
			&& reply.FindInt32("result", &count) == B_OK && count == 1;
	}, 30.0);
}


std::string
TobrelProgram::Errors() const
{
	return ReadWholeFile(fErrorsPath);
}


std::string
TobrelProgram::Counter() const
{
	CommandResult result = RunCommand({BinaryPath("hey"), "-r", kTobrelSignature,
		"get", "Text", "of", "View", "nagged windows", "of", "View",
		"tobrel status view", "of", "Window", "0"},
		fToolEnvironment, 10.0);
	if (result.status != 0)
		return "<hey: " + result.err + ">";
	std::string text = result.out;
	if (!text.empty() && text.back() == '\n')
		text.pop_back();
	return text;
}


std::string
TobrelProgram::Label() const
{
	BMessage request(B_GET_PROPERTY);
	request.AddSpecifier("Label");
	request.AddSpecifier("View", "tobrel button");
	request.AddSpecifier("View", "tobrel status view");
	request.AddSpecifier("Window", 0);
	BMessage reply;
	const char* label = "";
	if (Script(kTobrelSignature, request, &reply) != B_OK
		|| reply.FindString("result", &label) != B_OK)
		return "<no answer>";
	return label;
}


std::string
StrippedCopy(const TestEnvironment& environment)
{
	std::string copy = environment.Root() + "/tobrel-stripped";
	CommandResult result = RunCommand({"/usr/bin/strip", "-o", copy,
		BinaryPath("tobrel")}, {"PATH=/usr/bin:/bin"}, 30.0);
	if (result.status != 0)
		return "";
	return copy;
}
