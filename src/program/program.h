// The program around its start-up: every folder's routines wired in, and its end, which runs
// while the application object still lives.
#pragma once

namespace twr::program {

// Calls every folder's Wire() in layer order and sets the program's end, as the program runs.
void WireProgram();

// Whether the start-up asked the program to end ("0283"). The request also leaves the event
// loop when one runs; the start-up itself unwinds to its caller.
bool EndRequested();

// The end after an end request: every link is closed, then every window goes without its unload
// handlers (no questions), then the communication objects.
void EndProgram();

// Forgets an end request (tests).
void ResetProgram();

}  // namespace twr::program
