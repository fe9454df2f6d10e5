/*
 * Points the process at the private folders before it makes the BApplication, and hands children
 * the same folders with a display setting added.
 */
#include "TestSession.h"


TestSession::TestSession(const char* signature)
{
	fEnvironment.Apply();
	fApplication = std::make_unique<BApplication>(signature);
}


TestSession::~TestSession()
{
	// The application has to go first, while its folders still exist.
	fApplication.reset();
}


std::vector<std::string>
TestSession::ChildEnvironment(const std::vector<std::string>& extra) const
{
	std::vector<std::string> variables = {"DISPLAY=", "KITS_DISPLAY=offscreen"};
	// Placed after the defaults, so that an extra entry overrides them.
	variables.insert(variables.end(), extra.begin(), extra.end());
	return fEnvironment.ChildEnvironment(variables);
}


std::vector<std::string>
TestSession::ChildEnvironmentOnDisplay(const std::string& display) const
{
	std::vector<std::string> environment;
	for (const std::string& entry : fEnvironment.ChildEnvironment(
			{"DISPLAY=" + display})) {
		// Drops an inherited KITS_DISPLAY too, leaving DISPLAY to name the display.
		if (entry.rfind("KITS_DISPLAY=", 0) != 0)
			environment.push_back(entry);
	}
	return environment;
}
