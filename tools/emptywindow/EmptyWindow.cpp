// emptywindow: the smallest program of the platform with a window. It shows
// one empty titled window of the status window's size and quits when that
// window is closed. It is the baseline that the program's start-up time and
// memory are measured against (bench/startup_memory.cpp).
//
//	emptywindow              the empty window
//	emptywindow --text TEXT  the same window with one line of text in it,
//	                         which brings in the fonts and text drawing
#include <cstring>

#include <AppDefs.h>
#include <Application.h>
#include <StringView.h>
#include <Window.h>

namespace {

class EmptyWindow : public BWindow {
public:
	explicit EmptyWindow(const char* text)
		:
		BWindow(BRect(100, 80, 400, 200), "Empty Window", B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
	{
		if (text != NULL)
			AddChild(new BStringView(BRect(10, 25, 150, 35), "text", text));
	}

	virtual bool QuitRequested()
	{
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}
};

} // namespace


int
main(int argc, char** argv)
{
	const char* text = NULL;
	if (argc == 3 && strcmp(argv[1], "--text") == 0)
		text = argv[2];
	BApplication application("application/x-vnd.kits-emptywindow");
	(new EmptyWindow(text))->Show();
	application.Run();
	return 0;
}
