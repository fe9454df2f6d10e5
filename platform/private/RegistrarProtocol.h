// What applications and the registrar say to each other: BMessages in
// frames (FrameFormat.h) over the registrar's socket, <runtime>/registrar.
// Every request is answered with a reply of code B_REPLY; a failed one
// carries "error" (int32 status).
//
// The connection on which an application registered is kept open for the
// application's life: the registrar takes its closing as the end of that
// application (also when it crashed), and the application takes the closing
// as the end of the registrar.
#ifndef _KITS_REGISTRAR_PROTOCOL_H
#define _KITS_REGISTRAR_PROTOCOL_H

#include <OS.h>

namespace kits {

// The runtime folder's files of the registrar. The shared roster page is
// no file there: its descriptor comes with the registrar's answers.
const char* const kRegistrarSocketName = "registrar";
const char* const kRegistrarPidFileName = "registrar.pid";
const char* const kRegistrarLockFileName = "registrar.lock";
// The registrar's program, looked for next to the running program.
const char* const kRegistrarProgramName = "registrar";

// The teams that a process serves for programs that are no applications of
// their own (the X11 bridge's) have ids from here up: above every process
// id (pid_max is at most 4194304 and process ids stay below it), so they
// never collide with the team of an application, which is its process.
const team_id kFirstServedTeam = 4194304;

enum {
	// "signature" (string), "thread" (int32), "flags" (int32: launch flags)
	// and, after a registrar was replaced, "active" (bool: the application
	// was the active one). The team is the peer's process id. A single- or
	// exclusive-launch application already running answers
	// B_ALREADY_RUNNING with its "team"; it is then activated. A
	// registration that succeeds is answered with the descriptor of the
	// shared roster page (RosterPage.h) along with the reply.
	kRegisterApp = 'Rreg',
	// Ends the registration of the connection's application.
	kUnregisterApp = 'Runr',
	// "team": makes it the active application and publishes the page.
	kActivateApp = 'Ract',
	// "team" or "signature": answers "team", "thread", "flags",
	// "signature" and "serving" (int32: the process that serves the team's
	// socket, which senders check; the team's own process, or for a served
	// team the process that registered it) of the application (the first registered of that signature); B_BAD_TEAM_ID
	// or B_NAME_NOT_FOUND when there is none.
	kGetAppInfo = 'Rinf',
	// Optional "signature": answers "team" (one item a team, in the order
	// they registered; none when there is none).
	kGetAppList = 'Rlst',
	// "team" (int32, kFirstServedTeam or above) and "signature": registers
	// an application whose socket the connection's process serves, as the
	// kernel names that process, never a claimed one (its "serving"). It
	// may run any number of times, has no "thread" (-1), and ends with
	// kUnregisterServedTeam or when the connection closes. B_BAD_VALUE for
	// a team below the range or a signature that is no application's,
	// B_NAME_IN_USE for a team that is registered already. Served teams do
	// not keep the registrar from ending when it is idle.
	kRegisterServedTeam = 'Rsrv',
	// "team": ends a team that the connection registered with
	// kRegisterServedTeam; B_BAD_TEAM_ID for any other.
	kUnregisterServedTeam = 'Rsun',
	// Tells that the connection's process serves teams of its own
	// (kRegisterServedTeam): the connection is kept while it has none. One
	// that neither registers nor says this is cut after a short while.
	kServeTeams = 'Rsvc',
	// Answers with the descriptor of the shared roster page along with the
	// reply: for a process that reads the roster without registering.
	kGetRosterPage = 'Rpag',
};

}	// namespace kits

#endif // _KITS_REGISTRAR_PROTOCOL_H
