// Who hears of script errors besides the log: the platform's host writes
// each one to standard error as it happens, with the text the interpreter
// gave it ("Main:19: attempt to index local 'broken' (a nil value)"), which
// the log shows only through the scripts' own _ERRORMESSAGE.
#pragma once

typedef void (*ScriptErrorObserver)(const char* name, const char* message);

// Called on the thread that ran the failing chunk or call, with its name and
// the error text, for every error whose value is a string; null (the
// default) for none. Set it before the scripts run.
void SetScriptErrorObserver(ScriptErrorObserver observer);
