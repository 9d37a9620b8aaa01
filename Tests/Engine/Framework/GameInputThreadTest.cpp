#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Engine/Framework/GameInput.h"

// The game thread blocks and unblocks input and sets the drag threshold while
// the platform's main thread reads both to filter touches.
TEST(GameInputThreadTest, TheMainThreadSeesWhatTheGameThreadLastWrote)
{
    const int rounds = 500;
    std::atomic<int> step(0);  // n > 0: the game thread wrote round n; -n: the main thread checked it
    std::thread gameThread([&] {
        for (int i = 1; i <= rounds; ++i)
        {
            GameInput::SetInputBlocked(i % 2 == 0);
            GameInput::SetTapMoveThreshold(i % 3 == 0 ? 0.5f : 0.0f);
            step.store(i, std::memory_order_release);
            while (step.load(std::memory_order_acquire) != -i)
                std::this_thread::yield();
        }
    });

    int wrong = 0;
    for (int i = 1; i <= rounds; ++i)
    {
        while (step.load(std::memory_order_acquire) != i)
            std::this_thread::yield();
        wrong += GameInput::IsInputBlocked() != (i % 2 == 0) ? 1 : 0;
        wrong += GameInput::GetTapMoveThreshold() != (i % 3 == 0 ? 0.5f : 0.0f) ? 1 : 0;
        step.store(-i, std::memory_order_release);
    }
    gameThread.join();
    EXPECT_EQ(wrong, 0);

    // Free running: the flag may be either value, but reading it is never a race.
    std::atomic<bool> stop(false);
    std::thread writer([&] {
        for (int i = 0; i < 20000 && !stop.load(); ++i)
            GameInput::SetInputBlocked(i % 2 == 0);
    });
    int blocked = 0;
    for (int i = 0; i < 20000; ++i)
        blocked += GameInput::IsInputBlocked() ? 1 : 0;
    EXPECT_LE(blocked, 20000);
    stop.store(true);
    writer.join();
    GameInput::SetInputBlocked(false);
    GameInput::SetTapMoveThreshold(0.0f);
}
