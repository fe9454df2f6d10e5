// Kernel services: threads, teams and time.
//
// A thread_id is the Linux thread id, a team_id the process id. Threads made
// by spawn_thread start suspended and run once resume_thread is called.
// Linux cannot stop a thread from outside without risking a stall (it may be
// inside malloc or hold any lock), so suspension is cooperative: the thread
// stops at its next safe point. Every platform call that may block is one
// (snooze, posting and sending messages, roster queries, the wait for a
// reply), so a thread that is suspended never holds a lock another thread
// needs.
#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

typedef int32 thread_id;
typedef int32 team_id;

typedef status_t (*thread_func)(void* data);

#define B_OS_NAME_LENGTH 32

enum {
	B_IDLE_PRIORITY = 0,
	B_LOWEST_ACTIVE_PRIORITY = 1,
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_PRIORITY = 120,
};

typedef enum {
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING,
} thread_state;

typedef struct {
	thread_id thread;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	thread_state state;
	int32 priority;
} thread_info;

#ifdef __cplusplus
extern "C" {
#endif

// Makes a thread that runs func(data) once resumed. Priority maps onto
// Linux: 0 to 4 run under SCHED_IDLE, 5 to 9 under the normal policy with
// the nice value 10 - priority (5 gives nice 5, 9 gives nice 1), 10 and
// above under the normal policy at nice 0. The thread's Linux name is the
// first 15 bytes of name. Returns the thread's id, or a negative status.
thread_id spawn_thread(thread_func func, const char* name, int32 priority,
	void* data);

// Starts a thread that has never run, or lets a suspended one go on from
// the safe point where it stopped. B_BAD_THREAD_STATE when the thread is
// neither.
status_t resume_thread(thread_id thread);

// Asks the thread to stop at its next safe point and returns at once. A
// thread that has never run is left as it is (resume_thread starts it).
status_t suspend_thread(thread_id thread);

// Parks the thread for good: from its next safe point on it never runs any
// code of its own again. Returns once the thread is parked or waits inside a
// platform call from which it will not return (it may still be sleeping in
// snooze or waiting for a reply). This is what lets the owner of a thread
// destroy what the thread reads while the process ends. A thread cannot
// kill itself (B_NOT_ALLOWED). A killed thread is gone for every other call.
status_t kill_thread(thread_id thread);

// Waits until the thread's function has returned and gives its result; a
// thread that has never run is started first, since nothing else would.
// B_INTERRUPTED when the thread is killed during the wait.
status_t wait_for_thread(thread_id thread, status_t* exitValue);

// The id of the named thread of this team (the first made, when several
// share the name), or of the calling thread when name is NULL;
// B_NAME_NOT_FOUND when there is none. The main thread goes by the
// program's name.
thread_id find_thread(const char* name);

status_t get_thread_info(thread_id thread, thread_info* info);
status_t rename_thread(thread_id thread, const char* name);

// Sleeps for about that many microseconds. A safe point.
status_t snooze(bigtime_t microseconds);

// Microseconds on the monotonic clock.
bigtime_t system_time(void);

#ifdef __cplusplus
}
#endif

#endif // _OS_H
