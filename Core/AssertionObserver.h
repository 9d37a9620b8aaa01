// Who hears of failed assertions besides the log: the test harness counts
// them per test case, so that a test that trips one it does not expect fails.
#pragma once

typedef void (*AssertionObserver)(const char* condition, const char* file, int line);

// Called on the failing thread after each failed assertion's line is
// written; null (the default) for none. Set it before the threads that may
// assert start.
void SetAssertionObserver(AssertionObserver observer);

// Tells the observer of a failed assertion whose line its caller wrote in a
// form of its own (AssertionFailed does this itself).
void NotifyAssertionObserver(const char* condition, const char* file, int line);
