// Requests for the host's main thread: any thread posts one without
// waiting; the main thread runs them in the order posted.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <utility>

class MainThreadRequests
{
public:
    void Post(std::function<void()> request)
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Requests.push_back(std::move(request));
    }
    // Runs every request, those posted meanwhile too; each runs outside the
    // queue's lock, so it may post again.
    void Run()
    {
        for (;;)
        {
            std::function<void()> request;
            {
                std::lock_guard<std::mutex> lock(Mutex);
                if (Requests.empty())
                    return;
                request = std::move(Requests.front());
                Requests.pop_front();
            }
            request();
        }
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Requests.clear();
    }

private:
    std::mutex Mutex;
    std::deque<std::function<void()>> Requests;
};
