// A real browser's real pop-up: Firefox ESR opens a local page whose onload
// opens a pop-up, and tobrel closes the pop-up through the bridge by a
// NagApp line for application/x-vnd.x11-firefox-esr and the pop-up's exact
// title (the page's title and Firefox's own name). The main window and the
// browser stay.
//
// A browser sends requests of its own, and this machine has no network
// beyond the package mirror: the browser runs only inside a network
// namespace with no way out (unshare --net). Where such a namespace cannot
// be made, the case is skipped; the browser is never started outside one.
// The X display and the platform's sockets are files, which it still
// reaches.
#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

#include "ScriptingRequests.h"
#include "ServiceTesting.h"
#include "WaitUntil.h"

namespace {

const char* const kFirefoxSignature = "application/x-vnd.x11-firefox-esr";
const char* const kFirefox = "/usr/bin/firefox-esr";
const char* const kUnshare = "/usr/bin/unshare";
// The page's title, then an em dash and the browser's name.
const char* const kPopupTitle = "Special offer \xe2\x80\x94 Mozilla Firefox";
const char* const kMainTitle = "Main page \xe2\x80\x94 Mozilla Firefox";

using FirefoxWithOpenbox = BridgedSessionCase;


// A fresh profile that lets a page open a pop-up as it loads and shows no
// first-run pages.
std::string
MakeProfile(const std::string& root)
{
	std::string profile = root + "/profile";
	mkdir(profile.c_str(), 0700);
	std::ofstream(profile + "/user.js")
		<< "user_pref(\"dom.disable_open_during_load\", false);\n"
		"user_pref(\"browser.aboutwelcome.enabled\", false);\n"
		"user_pref(\"startup.homepage_welcome_url\", \"\");\n"
		"user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
		"user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n";
	return profile;
}


std::string
MakeSite(const std::string& root)
{
	std::string site = root + "/site";
	mkdir(site.c_str(), 0700);
	std::ofstream(site + "/index.html")
		<< "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
		"<title>Main page</title></head>\n"
		"<body onload='window.open(\"popup.html\", \"p\", "
		"\"width=320,height=240\")'>The main page</body></html>\n";
	std::ofstream(site + "/popup.html")
		<< "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
		"<title>Special offer</title></head>\n"
		"<body>Buy now</body></html>\n";
	return site;
}


// The titles of the browser's windows, as hey sees them.
std::vector<std::string>
Titles(team_id team)
{
	std::vector<std::string> titles;
	int32 count = CountWindows(team);
	for (int32 i = 0; i < count; i++) {
		BMessage request = WindowRequest(B_GET_PROPERTY, "Title", i);
		BMessage reply;
		const char* title;
		if (Script(team, request, &reply) == B_OK
			&& reply.FindString("result", &title) == B_OK)
			titles.push_back(title);
	}
	return titles;
}

}	// namespace


TEST_F(FirefoxWithOpenbox, TobrelClosesThePopupAndLeavesTheBrowser)
{
	ASSERT_TRUE(XPrograms::Installed(kFirefox)) << "scripts/packages.txt has it";
	ASSERT_TRUE(XPrograms::Installed(kUnshare));
	if (RunCommand({ kUnshare, "--net", "--", "/bin/true" }, {}).status != 0)
		GTEST_SKIP() << "no network namespace can be made here";

	std::string list = std::string("Window rules\r\nTextCondition=") + kPopupTitle
		+ "\r\n";
	std::unique_ptr<TobrelProgram> tobrel = StartTobrel(kFirefoxSignature, list,
		true);
	ASSERT_TRUE(tobrel);

	const std::string& root = fSession->Environment().Root();
	std::string profile = MakeProfile(root);
	std::string site = MakeSite(root);
	ChildProcess& browser = Start(fPrograms->Start({ kUnshare, "--net", "--",
		kFirefox, "-profile", profile, "-no-remote", "-new-instance",
		"file://" + site + "/index.html" }, root + "/firefox-output"));

	// The pop-up comes a second or two after the start, and goes when
	// tobrel asks it to close; each close is counted.
	EXPECT_TRUE(WaitUntil([&] {
		return CounterNumber(tobrel->Counter()) >= 1;
	}, 90.0, 0.05)) << "no pop-up was closed; the browser said:\n"
		<< ReadWholeFile(root + "/firefox-output");
	team_id team = -1;
	ASSERT_TRUE(WaitUntil([&] {
		std::vector<team_id> teams = Teams(kFirefoxSignature);
		if (teams.size() == 1)
			team = teams[0];
		return team > 0 && Titles(team) == std::vector<std::string>{ kMainTitle };
	}, 15.0, 0.05)) << (team > 0 ? Titles(team).size() : 0);

	// A while later: the pop-up has not come back, the main window and the
	// browser are there.
	snooze(2500000);
	EXPECT_EQ(Titles(team), std::vector<std::string>{ kMainTitle });
	EXPECT_TRUE(browser.Running());
	EXPECT_EQ(tobrel->Counter(), "1 Wuffered Windows");
	browser.Stop();
}
