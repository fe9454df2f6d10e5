/*
 * Reads windows over one xcb connection, each query a round trip that waits for its reply.
 * Property, Atom and IsViewable give an empty string, no atom or false when no reply comes.
 * FindMapped polls the root's children through them, and the id it finds is what SendDeleteWindow
 * takes.
 */
#include "XClient.h"

#include <cstdlib>
#include <cstring>

#include <unistd.h>


XClient::XClient(const std::string& display)
	:
	fConnection(xcb_connect(display.c_str(), NULL))
{
}


XClient::~XClient()
{
	xcb_disconnect(fConnection);
}


xcb_window_t
XClient::Root() const
{
	return xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
}


xcb_atom_t
XClient::Atom(const char* name)
{
	// The 0 makes the server create an unknown name, so XCB_ATOM_NONE means the request failed,
	// not that the atom was missing.
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(fConnection,
		xcb_intern_atom(fConnection, 0, strlen(name), name), NULL);
	xcb_atom_t atom = reply != NULL ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
	free(reply);
	return atom;
}


std::string
XClient::Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t* type,
	uint8_t* format)
{
	// The length counts 4-byte units: at most 4 MiB are read, and a longer value is cut.
	xcb_get_property_reply_t* reply = xcb_get_property_reply(fConnection,
		xcb_get_property(fConnection, 0, window, property, XCB_ATOM_ANY, 0,
			1 << 20), NULL);
	std::string value;
	if (reply != NULL) {
		value.assign((const char*)xcb_get_property_value(reply),
			xcb_get_property_value_length(reply));
		if (type != NULL)
			*type = reply->type;
		if (format != NULL)
			*format = reply->format;
	}
	free(reply);
	return value;
}


xcb_window_t
XClient::FindMapped(const char* title, double seconds)
{
	// Counts passes, not time: 5.0 seconds are 500 pauses of 10 ms, plus whatever the queries
	// take.
	for (int attempt = 0; attempt < seconds * 100; attempt++) {
		xcb_query_tree_reply_t* tree = xcb_query_tree_reply(fConnection,
			xcb_query_tree(fConnection, Root()), NULL);
		xcb_window_t found = 0;
		xcb_window_t* children = xcb_query_tree_children(tree);
		for (int i = 0; tree != NULL && i < xcb_query_tree_children_length(tree); i++) {
			// Children come bottom to top and the loop runs on, so the topmost match wins.
			if (Property(children[i], XCB_ATOM_WM_NAME) == title && IsViewable(children[i]))
				found = children[i];
		}
		free(tree);
		if (found != 0)
			return found;
		usleep(10000);
	}
	return 0;
}


bool
XClient::IsViewable(xcb_window_t window)
{
	xcb_get_window_attributes_reply_t* attributes
		= xcb_get_window_attributes_reply(fConnection,
			xcb_get_window_attributes(fConnection, window), NULL);
	bool viewable = attributes != NULL
		&& attributes->map_state == XCB_MAP_STATE_VIEWABLE;
	free(attributes);
	return viewable;
}


void
XClient::SendDeleteWindow(xcb_window_t window)
{
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = window;
	message.type = Atom("WM_PROTOCOLS");
	message.data.data32[0] = Atom("WM_DELETE_WINDOW");
	message.data.data32[1] = XCB_CURRENT_TIME;
	// With an empty event mask the event goes to the client that created the window.
	xcb_send_event(fConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
		(const char*)&message);
	// A round trip: the event has reached the server when it returns.
	free(xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection),
		NULL));
}
