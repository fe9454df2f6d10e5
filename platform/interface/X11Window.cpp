/*
 * Puts one window on the X server and keeps its title, size, hints and picture there up to date.
 * The constructor sets the properties a window manager reads, makes a cairo surface on the window
 * and registers with X11Display, whose event thread may call Present from then on. Present copies
 * the owner's image to that surface. fSurfaceLock guards the surface, because drawing, resizing
 * and destruction can come from different threads. Requests are only buffered by xcb, so the
 * methods that change something visible end in a flush.
 */
#include "X11Window.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <cairo-xcb.h>
#include <unistd.h>

#include <GraphicsDefs.h>
#include <Window.h>

#include "DisplayWindow.h"
#include "ProgramIcons.h"
#include "X11Display.h"

namespace kits {

namespace {

// WM_NORMAL_HINTS flags.
const uint32 kUserPosition = 1 << 0;
const uint32 kProgramPosition = 1 << 2;
const uint32 kProgramSize = 1 << 3;
const uint32 kMinimumSize = 1 << 4;
const uint32 kMaximumSize = 1 << 5;

// _MOTIF_WM_HINTS: which functions the window manager offers.
const uint32 kMotifFunctionsHint = 1 << 0;
const uint32 kMotifResize = 1 << 1;
const uint32 kMotifMove = 1 << 2;
const uint32 kMotifMinimize = 1 << 3;
const uint32 kMotifMaximize = 1 << 4;
const uint32 kMotifClose = 1 << 5;

// X11Display depends on these: exposure leads to Present, structure changes to B_WINDOW_MOVED, and
// the others to input and activation messages. An event not selected here does not arrive.
const uint32 kEventMask = XCB_EVENT_MASK_EXPOSURE
	| XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
	| XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS
	| XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE
	| XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// Scales each 8 bit channel to the width of the visual's mask, rounding to the nearest step. For a
// red mask of 0xf800 the shift is 11 and the maximum 31, so 128 becomes 16 and is placed as
// 0x8000.
uint32
PixelFor(const xcb_visualtype_t* visual, rgb_color color)
{
	auto channel = [](uint8 value, uint32 mask) -> uint32 {
		// __builtin_ctz has no defined result for 0.
		if (mask == 0)
			return 0;
		int shift = __builtin_ctz(mask);
		uint32 maximum = mask >> shift;
		return ((value * maximum + 127) / 255) << shift;
	};
	return channel(color.red, visual->red_mask)
		| channel(color.green, visual->green_mask)
		| channel(color.blue, visual->blue_mask);
}

// A BRect's width is the distance between its first and last pixel, so 99 means 100 pixels. The
// lower limit matters because X refuses a window with a side of 0.
uint16
Dimension(float length)
{
	int value = (int)length + 1;
	return (uint16)(value < 1 ? 1 : value > 32767 ? 32767 : value);
}

}	// namespace


X11Window::X11Window(X11Display& display, DisplayWindow* owner, BRect frame,
	const char* title)
	:
	fDisplay(display),
	fOwner(owner)
{
	xcb_connection_t* connection = display.Connection();
	xcb_screen_t* screen = display.Screen();
	fId = xcb_generate_id(connection);
	// The values must stand in the order of their bits in the mask: the back pixel before the
	// event mask.
	uint32 values[] = {
		PixelFor(display.Visual(), ui_color(B_PANEL_BACKGROUND_COLOR)),
		kEventMask
	};
	xcb_create_window(connection, XCB_COPY_FROM_PARENT, fId, screen->root,
		(int16)frame.left, (int16)frame.top, Dimension(frame.Width()),
		Dimension(frame.Height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
		screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

	// These properties are in place before Show maps the window, which is when a window manager
	// first looks at them.
	SetTitle(title);
	SetSizeHints(frame);
	SetProtocols();
	SetWindowType();
	SetIcons();

	const X11Display::Atoms& atoms = display.AtomsOf();
	uint32 pid = (uint32)getpid();
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fId, atoms.netWmPid,
		XCB_ATOM_CARDINAL, 32, 1, &pid);
	// Set before the window is first mapped, so that the X11 bridge never
	// takes it for an X program of its own.
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fId, atoms.kitsTeam,
		XCB_ATOM_CARDINAL, 32, 1, &pid);
	std::string instance = program_invocation_short_name;
	std::string windowClass = instance;
	if (!windowClass.empty())
		windowClass[0] = (char)toupper((unsigned char)windowClass[0]);
	// WM_CLASS is two strings in a row, each with its terminating zero: a program called "clock"
	// gives "clock\0Clock\0", 12 bytes in all.
	std::string classes = instance + '\0' + windowClass + '\0';
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fId,
		XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, (uint32)classes.size(),
		classes.data());
	// WM_HINTS: the window takes the input focus, and starts as normal.
	uint32 hints[9] = { (1 << 0) | (1 << 1), 1, 1, 0, 0, 0, 0, 0, 0 };
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fId,
		XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);

	// The visual and the size have to agree with those the window was created with.
	fSurface = cairo_xcb_surface_create(connection, fId, display.Visual(),
		Dimension(frame.Width()), Dimension(frame.Height()));
	// Registered only after the surface exists, as an expose event may bring the event thread into
	// Present at once.
	display.Register(fId, this);
	xcb_flush(connection);
}


X11Window::~X11Window()
{
	// Comes first: the event thread holds the display's window lock while it presents, so after
	// this call it is no longer in Present for this window and cannot find it again. That lock is
	// released before fSurfaceLock is taken, so the two are never held here in the opposite order.
	fDisplay.Unregister(fId);
	{
		std::lock_guard<std::mutex> guard(fSurfaceLock);
		// The surface draws on the X window and so has to be finished before that window is
		// destroyed.
		cairo_surface_finish(fSurface);
		cairo_surface_destroy(fSurface);
		fSurface = nullptr;
	}
	xcb_destroy_window(fDisplay.Connection(), fId);
	xcb_flush(fDisplay.Connection());
}


// Sets both the old WM_NAME and the newer _NET_WM_NAME, for window managers that read only one of
// them. The title must not be NULL, as its length is taken.
void
X11Window::SetTitle(const char* title)
{
	xcb_connection_t* connection = fDisplay.Connection();
	const X11Display::Atoms& atoms = fDisplay.AtomsOf();
	uint32 length = (uint32)strlen(title);
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fId,
		XCB_ATOM_WM_NAME, atoms.utf8String, 8, length, title);
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fId,
		atoms.netWmName, atoms.utf8String, 8, length, title);
	xcb_flush(connection);
}


void
X11Window::SetSizeHints(BRect frame)
{
	uint32 width = Dimension(frame.Width());
	uint32 height = Dimension(frame.Height());
	// flags, x, y, width, height, minimum, maximum, increments, aspects,
	// base size, gravity.
	uint32 hints[18] = {};
	hints[0] = kUserPosition | kProgramPosition | kProgramSize;
	// Goes through int32 because a window may stand left of or above the screen: -20 becomes
	// 0xffffffec, which is read back as -20. Converting a negative float straight to an unsigned
	// type is undefined.
	hints[1] = (uint32)(int32)frame.left;
	hints[2] = (uint32)(int32)frame.top;
	hints[3] = width;
	hints[4] = height;
	// A fixed size is expressed as equal minimum and maximum. SetFrame therefore has to renew the
	// hints, or the limits would still name the old size.
	if ((fOwner->Flags() & B_NOT_RESIZABLE) != 0) {
		hints[0] |= kMinimumSize | kMaximumSize;
		hints[5] = width;
		hints[6] = height;
		hints[7] = width;
		hints[8] = height;
	}
	xcb_change_property(fDisplay.Connection(), XCB_PROP_MODE_REPLACE, fId,
		XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}


void
X11Window::SetProtocols()
{
	xcb_connection_t* connection = fDisplay.Connection();
	const X11Display::Atoms& atoms = fDisplay.AtomsOf();
	// With WM_DELETE_WINDOW announced, the close button sends a message, which X11Display posts as
	// B_QUIT_REQUESTED, instead of the window manager cutting the connection.
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fId,
		atoms.wmProtocols, XCB_ATOM_ATOM, 32, 1, &atoms.wmDeleteWindow);

	uint32 flags = fOwner->Flags();
	uint32 functions = 0;
	if ((flags & B_NOT_MOVABLE) == 0)
		functions |= kMotifMove;
	if ((flags & B_NOT_RESIZABLE) == 0)
		functions |= kMotifResize;
	if ((flags & B_NOT_MINIMIZABLE) == 0)
		functions |= kMotifMinimize;
	// Zooming changes the size, so a window that cannot be resized is not offered it either.
	if ((flags & B_NOT_ZOOMABLE) == 0 && (flags & B_NOT_RESIZABLE) == 0)
		functions |= kMotifMaximize;
	if ((flags & B_NOT_CLOSABLE) == 0)
		functions |= kMotifClose;
	// Only the functions field is flagged as valid, so the zeros after it are not taken as
	// settings.
	uint32 motif[5] = { kMotifFunctionsHint, functions, 0, 0, 0 };
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
		xcb_intern_atom(connection, 0, 15, "_MOTIF_WM_HINTS"), NULL);
	if (reply != NULL) {
		xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fId,
			reply->atom, reply->atom, 32, 5, motif);
		free(reply);
	}
}


void
X11Window::SetWindowType()
{
	const X11Display::Atoms& atoms = fDisplay.AtomsOf();
	uint32 type = fOwner->Type();
	xcb_atom_t kind = type == B_MODAL_WINDOW || type == B_FLOATING_WINDOW
		? atoms.netWmWindowTypeDialog : atoms.netWmWindowTypeNormal;
	xcb_change_property(fDisplay.Connection(), XCB_PROP_MODE_REPLACE, fId,
		atoms.netWmWindowType, XCB_ATOM_ATOM, 32, 1, &kind);
}


void
X11Window::SetIcons()
{
	const ProgramIcons& icons = ProgramIcons::Get();
	// Without icons the property is left unset rather than set to an empty list.
	if (icons.IsEmpty())
		return;
	std::vector<uint32> list = icons.AsArgbList();
	xcb_change_property(fDisplay.Connection(), XCB_PROP_MODE_REPLACE, fId,
		fDisplay.AtomsOf().netWmIcon, XCB_ATOM_CARDINAL, 32,
		(uint32)list.size(), list.data());
}


void
X11Window::Show()
{
	fMapped = true;
	xcb_map_window(fDisplay.Connection(), fId);
	xcb_flush(fDisplay.Connection());
}


void
X11Window::Hide()
{
	fMapped = false;
	xcb_unmap_window(fDisplay.Connection(), fId);
	xcb_flush(fDisplay.Connection());
}


void
X11Window::SetFrame(BRect frame)
{
	uint16 width = Dimension(frame.Width());
	uint16 height = Dimension(frame.Height());
	// As with the creation values, the order follows the mask bits: x, y, width, height.
	uint32 values[] = { (uint32)(int32)frame.left, (uint32)(int32)frame.top,
		width, height };
	xcb_configure_window(fDisplay.Connection(), fId,
		XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
			| XCB_CONFIG_WINDOW_HEIGHT, values);
	SetSizeHints(frame);
	{
		std::lock_guard<std::mutex> guard(fSurfaceLock);
		// Cairo does not notice that the window changed size; without this it would go on clipping
		// its drawing to the old one.
		cairo_xcb_surface_set_size(fSurface, width, height);
	}
	xcb_flush(fDisplay.Connection());
}


void
X11Window::Activate()
{
	// The server answers a focus request for an unmapped window with an error.
	if (!fMapped)
		return;
	xcb_connection_t* connection = fDisplay.Connection();
	// Ask a window manager, if there is one, and set the focus directly
	// for a server without.
	xcb_client_message_event_t request = {};
	request.response_type = XCB_CLIENT_MESSAGE;
	request.format = 32;
	request.window = fId;
	request.type = fDisplay.AtomsOf().netActiveWindow;
	request.data.data32[0] = 1;		// from an application
	// Window managers listen on the root window with these masks, so the request goes there and
	// not to the window itself.
	xcb_send_event(connection, 0, fDisplay.Screen()->root,
		XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		(const char*)&request);
	xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, fId,
		XCB_CURRENT_TIME);
	xcb_flush(connection);
}


void
X11Window::Present()
{
	{
		std::lock_guard<std::mutex> guard(fSurfaceLock);
		// The destructor clears fSurface under the same lock, so NULL means there is nothing left
		// to draw on.
		if (fSurface == nullptr)
			return;
		fOwner->WithImage([this](cairo_surface_t* image) {
			cairo_t* context = cairo_create(fSurface);
			// SOURCE replaces what the window showed instead of blending the image over it.
			cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
			cairo_set_source_surface(context, image, 0, 0);
			cairo_paint(context);
			cairo_destroy(context);
			// Makes cairo hand its pending drawing to xcb; the xcb_flush below then sends it to
			// the server.
			cairo_surface_flush(fSurface);
		});
	}
	xcb_flush(fDisplay.Connection());
}

}	// namespace kits
