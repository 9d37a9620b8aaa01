// The error lines the log has taken: a tool that must print none for valid
// input (the data compiler) fails on any.
#pragma once

#include <cstdint>

// Lines of severity 4 logged since the process started, on any thread.
uint32_t GetGameConsoleErrorCount();
