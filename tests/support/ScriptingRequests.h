// Scripting from the test process, as hey does it: requests to another
// application, by its signature (through the roster) or by its team (which
// needs no registrar), each waiting a few seconds at most for its reply.
#ifndef SCRIPTING_REQUESTS_H
#define SCRIPTING_REQUESTS_H

#include <string>
#include <vector>

#include <Message.h>
#include <Messenger.h>
#include <OS.h>

class ChildProcess;

// Sends a scripting request and waits for the reply.
status_t Script(const char* signature, BMessage& request, BMessage* reply);
status_t Script(team_id team, BMessage& request, BMessage* reply);

// The windows of an application ("count Window"); -1 without an answer.
int32 CountWindows(const char* signature);
int32 CountWindows(team_id team);
int32 CountWindows(const BMessenger& target);

// A request about window index of the application: with a property it is
// that property of the window ("get Title of Window 0").
BMessage WindowRequest(uint32 what, const char* property, int32 index);

// The "suites" of a reply, in order.
std::vector<std::string> Suites(const BMessage& reply);

// Whether the team is the active application, as the roster's page says.
bool IsActive(team_id team);

// Activates the first window of the application that the team runs (its
// "Active" property set to true), and waits until that made the team the
// active application.
bool ActivateFirstWindow(const char* signature, team_id team);

// True once the team's socket accepts a connection and says hello (within
// seconds). The calling process must have applied its test environment.
bool WaitForTeam(team_id team, double seconds = 10.0);

// Ends a program as a person would: closes its first window, as the close
// button does, and waits for the process to end (stopping it when it does
// not within the time).
void CloseWindowAndWait(ChildProcess& process, double seconds = 10.0);

#endif // SCRIPTING_REQUESTS_H
