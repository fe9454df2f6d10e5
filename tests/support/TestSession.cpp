/*
 * Sets up a private session in a fixed order: the folders and their variables, the caller's
 * variables, the prepare hook, and last the application, which thus starts with all of them in
 * place.
 */
#include "TestSession.h"

#include <cstdlib>


TestSession::TestSession(const char* signature)
	:
	TestSession(signature, {})
{
}


TestSession::TestSession(const char* signature,
	const std::vector<std::string>& variables)
	:
	TestSession(signature, variables, nullptr)
{
}


TestSession::TestSession(const char* signature,
	const std::vector<std::string>& variables,
	const std::function<void(const TestEnvironment&)>& prepare)
{
	fEnvironment.Apply();
	for (const std::string& entry : variables) {
		size_t equals = entry.find('=');
		setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(),
			1);
	}
	if (prepare)
		prepare(fEnvironment);
	fApplication = std::make_unique<BApplication>(signature);
}


TestSession::~TestSession()
{
	// Runs before fEnvironment is destroyed, so the application ends while its folders still
	// exist; after an earlier Leave it does nothing.
	Leave();
}


void
TestSession::Leave()
{
	fApplication.reset();
}


std::vector<std::string>
TestSession::ChildEnvironment(const std::vector<std::string>& extra) const
{
	return fEnvironment.OffscreenChildEnvironment(extra);
}


std::vector<std::string>
TestSession::ChildEnvironmentOnDisplay(const std::string& display) const
{
	std::vector<std::string> environment;
	for (const std::string& entry : fEnvironment.ChildEnvironment(
			{"DISPLAY=" + display})) {
		// Drops a KITS_DISPLAY that the child would otherwise inherit from this process.
		if (entry.rfind("KITS_DISPLAY=", 0) != 0)
			environment.push_back(entry);
	}
	return environment;
}
