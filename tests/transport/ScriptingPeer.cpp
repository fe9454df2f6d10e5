// A peer application for the tests of messaging between teams:
//
//   scripting_peer [--signature SIG] [--window TITLE L,T,R,B]...
//
// It opens the windows (each scriptable through the standard protocol) and
// answers a few codes of its own on the application:
//   'echo'  replies with a copy of the message (code B_REPLY)
//   'slow'  replies like 'echo', after "delay" microseconds (int64)
//   'drop'  never replies (the platform answers B_NO_REPLY for it)
//   'hang'  never returns (for a peer that dies mid-request)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Window.h>

namespace {

struct WindowSpec {
	std::string title;
	BRect frame;
};


class PeerApp : public BApplication {
public:
	PeerApp(const char* signature, std::vector<WindowSpec> windows)
		:
		BApplication(signature),
		fWindows(std::move(windows))
	{
	}

	void ReadyToRun() override
	{
		for (const WindowSpec& spec : fWindows) {
			BWindow* window = new BWindow(spec.frame, spec.title.c_str(),
				B_TITLED_WINDOW, 0);
			window->Show();
		}
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'echo': {
				BMessage reply(*message);
				reply.what = B_REPLY;
				message->SendReply(&reply);
				break;
			}
			case 'slow': {
				int64 delay = 0;
				message->FindInt64("delay", &delay);
				snooze(delay);
				BMessage reply(*message);
				reply.what = B_REPLY;
				message->SendReply(&reply);
				break;
			}
			case 'drop':
				break;
			case 'hang':
				while (true)
					snooze(1000000);
			default:
				BApplication::MessageReceived(message);
		}
	}

	// Quits without asking the windows, so a test's quit is quick.
	bool QuitRequested() override { return true; }

private:
	std::vector<WindowSpec> fWindows;
};


bool
ParseFrame(const char* text, BRect* frame)
{
	float values[4];
	if (sscanf(text, "%f,%f,%f,%f", &values[0], &values[1], &values[2],
			&values[3]) != 4)
		return false;
	*frame = BRect(values[0], values[1], values[2], values[3]);
	return true;
}

}	// namespace


int
main(int argc, char** argv)
{
	const char* signature = "application/x-vnd.kits-test-peer";
	std::vector<WindowSpec> windows;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--signature") == 0 && i + 1 < argc) {
			signature = argv[++i];
		} else if (strcmp(argv[i], "--window") == 0 && i + 2 < argc) {
			WindowSpec spec;
			spec.title = argv[++i];
			if (!ParseFrame(argv[++i], &spec.frame)) {
				fprintf(stderr, "scripting_peer: bad frame %s\n", argv[i]);
				return 2;
			}
			windows.push_back(spec);
		} else {
			fprintf(stderr, "usage: scripting_peer [--signature SIG]"
				" [--window TITLE L,T,R,B]...\n");
			return 2;
		}
	}

	PeerApp app(signature, windows);
	app.Run();
	return 0;
}
