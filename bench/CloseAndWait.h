// Ends a program of the benchmarks as a person would: closes its first
// window, as its close button does, and waits for the process to end
// (stopping it when it does not).
#ifndef CLOSE_AND_WAIT_H
#define CLOSE_AND_WAIT_H

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

#include "ChildProcess.h"

inline void
CloseWindowAndWait(ChildProcess& process)
{
	BMessage close(B_QUIT_REQUESTED);
	close.AddSpecifier("Window", 0);
	BMessage reply;
	BMessenger(NULL, process.Pid()).SendMessage(&close, &reply, 5000000,
		5000000);
	if (!process.Wait(10.0).has_value())
		process.Stop();
}

#endif // CLOSE_AND_WAIT_H
