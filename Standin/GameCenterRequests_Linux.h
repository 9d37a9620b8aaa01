// What Game Center asks of the platform's main thread: any thread posts a
// request without waiting; GameCenter::RunMainThreadRequests runs them in the
// order posted.
#pragma once

#include <functional>

namespace GameCenterRequests
{
void Post(std::function<void()> request);
}  // namespace GameCenterRequests
