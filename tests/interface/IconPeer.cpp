// A program with icons in its resources: it shows one window, "Icon Peer",
// and runs until it is stopped.
#include <Application.h>
#include <Window.h>

int
main()
{
	BApplication application("application/x-vnd.kits-icon-peer");
	BWindow* window = new BWindow(BRect(40, 40, 139, 99), "Icon Peer",
		B_TITLED_WINDOW, 0);
	window->Show();
	application.Run();
	return 0;
}
