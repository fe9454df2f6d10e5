// The scripting requests of the watcher's window scan, made and read in one
// place, so that whatever asks a browser about its windows the watcher's
// way asks exactly what the watcher asks (the specifier added last is
// resolved first):
//
//	count	PCNT Window						"result" int32
//	suites	SUIT Window[i]					"suites" strings, the first must
//											be the browser-window suite
//	title	PGET Title; Window[i]			"result" string
//	frame	PGET Frame; Window[i]			"result" BRect
//	quit	_QRQ Window[i] shortcut=false	not read
//
// Each Make function empties the message and makes it that request, so one
// message may serve one kind of request again and again.
#ifndef WINDOW_REQUESTS_H
#define WINDOW_REQUESTS_H

#include <Message.h>
#include <Rect.h>
#include <String.h>

// The suite a browser window names first; only such windows are examined.
extern const char* strOperaBrowser;

class WindowRequests {
public:
	static void MakeCount(BMessage* request);
	static void MakeSuites(BMessage* request, int32 index);
	static void MakeTitle(BMessage* request, int32 index);
	static void MakeFrame(BMessage* request, int32 index);
	static void MakeQuit(BMessage* request, int32 index);

	// What the watcher reads of each reply; false when the reply does not
	// hold it.
	static bool ReadCount(const BMessage& reply, int32* count);
	// The first "suites" entry, when there is one.
	static bool ReadFirstSuite(const BMessage& reply, const char** suite);
	// The first "suites" entry is browserSuite.
	static bool NamesBrowserSuite(const BMessage& reply, const char* browserSuite);
	static bool ReadTitle(const BMessage& reply, BString* title);
	static bool ReadFrame(const BMessage& reply, BRect* frame);
};

#endif // WINDOW_REQUESTS_H
