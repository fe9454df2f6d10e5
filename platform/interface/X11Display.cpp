/*
 * Connects the team to an X server and turns the server's events into messages for its windows.
 * Open makes the connection, lets the constructor gather the visual, atoms and key table, and
 * starts the event thread last. That thread looks up the X11Window for an event in fWindows, which
 * fWindowsLock guards because windows register and unregister from other threads. Input, focus,
 * moves and close requests are posted with no lock held, whereas exposed windows are repainted
 * directly under the lock.
 */
#include "X11Display.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <Window.h>

#include "DisplayWindow.h"
#include "X11Window.h"

namespace kits {

namespace {

// X counts the middle button as 2 and the right one as 3, so mask 3 is the secondary button and
// mask 2 the tertiary.
int32
ButtonsOf(uint16 state)
{
	int32 buttons = 0;
	if ((state & XCB_BUTTON_MASK_1) != 0)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if ((state & XCB_BUTTON_MASK_3) != 0)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if ((state & XCB_BUTTON_MASK_2) != 0)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}

// Returns 0 for other buttons, such as 4 and 5, which X uses for wheel steps; HandleEvent drops
// those.
int32
ButtonOf(xcb_button_t detail)
{
	switch (detail) {
		case 1: return B_PRIMARY_MOUSE_BUTTON;
		case 2: return B_TERTIARY_MOUSE_BUTTON;
		case 3: return B_SECONDARY_MOUSE_BUTTON;
	}
	return 0;
}

// The position is relative to the window that received the event. The caller owns the message and
// hands it to Post, which deletes it.
BMessage*
MouseMessage(uint32 what, int16 x, int16 y, int32 buttons, uint16 state)
{
	BMessage* message = new BMessage(what);
	message->AddInt64("when", system_time());
	message->AddPoint("where", BPoint(x, y));
	message->AddInt32("buttons", buttons);
	message->AddInt32("modifiers", (int32)X11Keyboard::Modifiers(state));
	if (what == B_MOUSE_DOWN)
		message->AddInt32("clicks", 1);
	return message;
}

}	// namespace


X11Display*
X11Display::Open(std::string* problem)
{
	const char* name = getenv("DISPLAY");
	if (name == NULL || name[0] == '\0')
		return NULL;
	std::string cannot = std::string("cannot open the display ") + name
		+ " ($DISPLAY): ";
	int screenNumber = 0;
	// With NULL, xcb reads $DISPLAY itself. It returns a connection object even on failure, so the
	// error is asked for separately and the object still has to be disconnected.
	xcb_connection_t* connection = xcb_connect(NULL, &screenNumber);
	if (int error = xcb_connection_has_error(connection)) {
		xcb_disconnect(connection);
		switch (error) {
			case XCB_CONN_CLOSED_PARSE_ERR:
				*problem = cannot + "that is no display name";
				break;
			case XCB_CONN_CLOSED_INVALID_SCREEN:
				*problem = cannot + "it has no such screen";
				break;
			case XCB_CONN_ERROR:
				*problem = cannot + "no X server answers there";
				break;
			default:
				*problem = cannot + "the X server refuses the connection";
				break;
		}
		return NULL;
	}
	xcb_screen_iterator_t screens = xcb_setup_roots_iterator(
		xcb_get_setup(connection));
	for (int i = 0; i < screenNumber && screens.rem > 0; i++)
		xcb_screen_next(&screens);
	// The walk ran off the list: with one screen and screenNumber 1, a single step leaves rem at
	// 0.
	if (screens.rem == 0) {
		xcb_disconnect(connection);
		*problem = cannot + "it has no such screen";
		return NULL;
	}
	X11Display* display = new X11Display(connection, screens.data);
	if (display->fVisual == nullptr) {
		// Never deleted, as a display that runs would not be; it has
		// started no thread yet and holds only the connection.
		xcb_disconnect(connection);
		*problem = cannot + "its screen has no visual to draw with";
		return NULL;
	}
	try {
		// Started last, since the thread uses the atoms and the key table at once. It is detached
		// and nothing joins it, so the display must never be deleted while it runs.
		std::thread(EventThread, display).detach();
	} catch (const std::system_error& error) {
		xcb_disconnect(connection);
		*problem = cannot + "its event thread cannot be started: "
			+ error.code().message();
		return NULL;
	}
	return display;
}


X11Display::X11Display(xcb_connection_t* connection, xcb_screen_t* screen)
	:
	fConnection(connection),
	fScreen(screen)
{
	// The screen names its root visual by id only, so the structure is searched for in all depths.
	// The break below leaves just the inner loop; the test of fVisual ends the outer one.
	for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen);
			depths.rem > 0 && fVisual == nullptr; xcb_depth_next(&depths)) {
		for (xcb_visualtype_iterator_t visuals
				= xcb_depth_visuals_iterator(depths.data);
				visuals.rem > 0; xcb_visualtype_next(&visuals)) {
			if (visuals.data->visual_id == screen->root_visual) {
				fVisual = visuals.data;
				break;
			}
		}
	}
	fAtoms.wmProtocols = Intern("WM_PROTOCOLS");
	fAtoms.wmDeleteWindow = Intern("WM_DELETE_WINDOW");
	fAtoms.utf8String = Intern("UTF8_STRING");
	fAtoms.netWmName = Intern("_NET_WM_NAME");
	fAtoms.netWmIcon = Intern("_NET_WM_ICON");
	fAtoms.netWmPid = Intern("_NET_WM_PID");
	fAtoms.netActiveWindow = Intern("_NET_ACTIVE_WINDOW");
	fAtoms.netWmWindowType = Intern("_NET_WM_WINDOW_TYPE");
	fAtoms.netWmWindowTypeNormal = Intern("_NET_WM_WINDOW_TYPE_NORMAL");
	fAtoms.netWmWindowTypeDialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
	fAtoms.kitsTeam = Intern("_KITS_TEAM");
	fKeyboard.Load(connection);
}


xcb_atom_t
X11Display::Intern(const char* name)
{
	// The 0 lets the server create a name it does not know yet, so XCB_ATOM_NONE comes back only
	// when the request fails. Each call waits for the server's answer.
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(fConnection,
		xcb_intern_atom(fConnection, 0, (uint16)strlen(name), name), NULL);
	if (reply == NULL)
		return XCB_ATOM_NONE;
	xcb_atom_t atom = reply->atom;
	free(reply);
	return atom;
}


BRect
X11Display::ScreenFrame() const
{
	// The right and bottom edges of a BRect are inclusive: a screen 1920 pixels wide ends at 1919.
	return BRect(0, 0, fScreen->width_in_pixels - 1.0f,
		fScreen->height_in_pixels - 1.0f);
}


std::unique_ptr<NativeWindow>
X11Display::CreateWindow(DisplayWindow* owner, BRect frame, const char* title)
{
	return std::make_unique<X11Window>(*this, owner, frame, title);
}


void
X11Display::Register(xcb_window_t id, X11Window* window)
{
	std::lock_guard<std::mutex> guard(fWindowsLock);
	fWindows[id] = window;
}


void
X11Display::Unregister(xcb_window_t id)
{
	// Waits while the event thread repaints a window under this lock. Once it returns, that thread
	// can no longer reach the window, which may then be destroyed.
	std::lock_guard<std::mutex> guard(fWindowsLock);
	fWindows.erase(id);
}


X11Window*
X11Display::WindowFor(xcb_window_t id)
{
	auto found = fWindows.find(id);
	return found != fWindows.end() ? found->second : nullptr;
}


BMessenger
X11Display::TargetFor(xcb_window_t id)
{
	std::lock_guard<std::mutex> guard(fWindowsLock);
	X11Window* window = WindowFor(id);
	// Made while the lock keeps the window registered; the messenger can be used after the lock is
	// gone, the X11Window pointer cannot.
	return window != nullptr ? BMessenger(window->Owner()->Window())
		: BMessenger();
}


void
X11Display::Post(const BMessenger& window, BMessage* message)
{
	// The messenger finds the window only while it lives, and no lock of
	// the display is held, so a window that is being destroyed (and so
	// unregisters) never waits for this thread.
	if (window.IsValid())
		window.SendMessage(message);
	// Deleted whether it was sent or not, so callers must not touch a message after posting it.
	delete message;
}


bool
X11Display::ScreenPosition(xcb_window_t id, BPoint* where)
{
	// Translates the window's own origin (0, 0) into root coordinates. This is a round trip to the
	// server, and it fails when the window no longer exists there.
	xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
		fConnection, xcb_translate_coordinates(fConnection, id, fScreen->root,
			0, 0), NULL);
	if (reply == NULL)
		return false;
	*where = BPoint(reply->dst_x, reply->dst_y);
	free(reply);
	return true;
}


void
X11Display::EventThread(X11Display* display)
{
	// Ends only when the connection breaks (the server went away).
	while (xcb_generic_event_t* event = xcb_wait_for_event(display->fConnection)) {
		display->HandleEvent(event);
		// The event is gone after this, so HandleEvent must copy whatever is to last.
		free(event);
	}
}


void
X11Display::HandleEvent(xcb_generic_event_t* event)
{
	// The top bit marks events sent by another client. Close requests arrive that way, as 161 (128
	// + 33), and must still match XCB_CLIENT_MESSAGE, which is 33.
	uint8 type = event->response_type & 0x7f;
	if (type == 0)
		return;		// an error of a request nobody waits for
	if (type == XCB_MAPPING_NOTIFY) {
		fKeyboard.Load(fConnection);
		return;
	}

	switch (type) {
		case XCB_EXPOSE:
		{
			// The window stays registered, and so alive, while the lock is
			// held.
			xcb_expose_event_t* expose = (xcb_expose_event_t*)event;
			std::lock_guard<std::mutex> guard(fWindowsLock);
			// The count tells how many expose events still follow: of a series 2, 1, 0 only the
			// last one repaints, once for all.
			X11Window* window = WindowFor(expose->window);
			if (window != nullptr && expose->count == 0)
				window->Present();
			break;
		}
		case XCB_BUTTON_PRESS:
		case XCB_BUTTON_RELEASE:
		{
			xcb_button_press_event_t* press = (xcb_button_press_event_t*)event;
			BMessenger window = TargetFor(press->event);
			int32 button = ButtonOf(press->detail);
			if (button == 0)
				break;
			// The state is that from before the event: add or take away
			// the button that changed.
			int32 buttons = ButtonsOf(press->state);
			// With the primary button held, pressing the secondary one reports both; releasing the
			// primary one alone reports 0, though the state still contains it.
			buttons = type == XCB_BUTTON_PRESS ? buttons | button
				: buttons & ~button;
			Post(window, MouseMessage(
				type == XCB_BUTTON_PRESS ? B_MOUSE_DOWN : B_MOUSE_UP,
				press->event_x, press->event_y, buttons, press->state));
			break;
		}
		case XCB_MOTION_NOTIFY:
		{
			xcb_motion_notify_event_t* motion = (xcb_motion_notify_event_t*)event;
			BMessenger window = TargetFor(motion->event);
			// No button changes in a motion event, so its state is used as it stands.
			Post(window, MouseMessage(B_MOUSE_MOVED,
				motion->event_x, motion->event_y, ButtonsOf(motion->state),
				motion->state));
			break;
		}
		case XCB_KEY_PRESS:
		case XCB_KEY_RELEASE:
		{
			xcb_key_press_event_t* key = (xcb_key_press_event_t*)event;
			BMessenger window = TargetFor(key->event);
			std::string bytes = fKeyboard.BytesFor(key->detail, key->state);
			// Keys that type nothing, such as Shift, send no message of their own; they show only
			// in the modifiers of others.
			if (bytes.empty())
				break;
			BMessage* message = new BMessage(
				type == XCB_KEY_PRESS ? B_KEY_DOWN : B_KEY_UP);
			message->AddInt64("when", system_time());
			message->AddString("bytes", bytes.c_str());
			message->AddInt32("key", key->detail);
			message->AddInt32("modifiers", (int32)X11Keyboard::Modifiers(key->state));
			// The cast keeps bytes above 127 positive: "é" starts with 0xC3 and gives 195, not
			// -61.
			message->AddInt32("raw_char", (uint8)bytes[0]);
			Post(window, message);
			break;
		}
		case XCB_FOCUS_IN:
		case XCB_FOCUS_OUT:
		{
			xcb_focus_in_event_t* focus = (xcb_focus_in_event_t*)event;
			BMessenger window = TargetFor(focus->event);
			// Focus that only follows the pointer, or a grab's coming and
			// going, is no change of the active window.
			if (focus->detail == XCB_NOTIFY_DETAIL_POINTER
				|| focus->mode == XCB_NOTIFY_MODE_GRAB
				|| focus->mode == XCB_NOTIFY_MODE_UNGRAB)
				break;
			BMessage* message = new BMessage(B_WINDOW_ACTIVATED);
			message->AddBool("active", type == XCB_FOCUS_IN);
			Post(window, message);
			break;
		}
		case XCB_CONFIGURE_NOTIFY:
		{
			// The window manager moves the window (or, without one, the
			// window was moved by whoever asked): the window learns where its
			// content now stands on the screen. The event's own position may
			// be relative to a frame the window manager put around it, so
			// the position is asked of the server.
			xcb_configure_notify_event_t* configure
				= (xcb_configure_notify_event_t*)event;
			BMessenger window = TargetFor(configure->window);
			// Tested first to spare a window that is gone the round trip in ScreenPosition.
			if (!window.IsValid())
				break;
			BPoint where;
			if (ScreenPosition(configure->window, &where)) {
				BMessage* message = new BMessage(B_WINDOW_MOVED);
				message->AddPoint("where", where);
				// Resizes and the program's own moves end up here too; BWindow::DispatchMessage
				// ignores a position it already has.
				Post(window, message);
			}
			break;
		}
		case XCB_CLIENT_MESSAGE:
		{
			xcb_client_message_event_t* client = (xcb_client_message_event_t*)event;
			BMessenger window = TargetFor(client->window);
			// WM_PROTOCOLS carries other requests as well, so the first data word decides; it can
			// be read as 32 bits only when the format is 32.
			if (client->type == fAtoms.wmProtocols
				&& client->format == 32
				&& client->data.data32[0] == fAtoms.wmDeleteWindow) {
				Post(window, new BMessage(B_QUIT_REQUESTED));
			}
			break;
		}
	}
}

}	// namespace kits
