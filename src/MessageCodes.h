// The codes of the messages between the parts of the program. Each message
// is posted, never waited for, and carries only its code.
//
//	'nagb'	Start/Stop button -> status window: toggle watching
//	'stop'	status window -> application: suspend the watcher thread
//	'rsum'	status window -> application: resume the watcher thread
//	'nags'	watcher -> status window: one more quit request was sent
#ifndef MESSAGE_CODES_H
#define MESSAGE_CODES_H

#include <SupportDefs.h>

enum : uint32 {
	kMsgToggleWatching = 'nagb',
	kMsgStopWatcher = 'stop',
	kMsgResumeWatcher = 'rsum',
	kMsgNagNotice = 'nags',
};

#endif // MESSAGE_CODES_H
