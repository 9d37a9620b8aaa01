/*
 * Checks the memory measurement, the bundle path, the start and shutdown of the core, and the
 * platform queries and link opening. The bundle path, the clock, the registered config and the
 * mounts belong to the process and outlive a single test. Tests that change the path therefore set
 * it back to null, and those that start the core zero Timer::StartTime first and call CoreShutdown
 * afterwards.
 */
#include <gtest/gtest.h>

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Core/CoreConfig.h"
#include "Core/CoreInit.h"
#include "Core/FileSystem.h"
#include "Core/Timer.h"
#include "Support/ExpectedAssertions.h"

TEST(CoreInit, SystemMemoryIsComputedInSixtyFourBits)
{
    struct Case
    {
        uint64_t pages;
        uint64_t pageSize;
        uint32_t megabytes;
    };
    // The expected value is pages times page size divided by 1048576, rounded down: 255 * 4096 is
    // 1044480 bytes, which gives 0.
    const Case cases[] = {
        {1572864, 4096, 6144},     // 6 GiB: wraps to 2048 in 32 bits
        {393216, 16384, 6144},     // 6 GiB of 16 KiB pages
        {1048576, 4096, 4096},     // exactly 4 GiB
        {255, 4096, 0},            // under a MiB
        {6442450944ull, 1, 6144},  // byte units
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemMemoryMB(c.pages, c.pageSize), c.megabytes) << c.pages << " x " << c.pageSize;
}

TEST(CoreInit, MeasuredMemoryMatchesTheKernel)
{
    struct sysinfo info;
    ASSERT_EQ(sysinfo(&info), 0);
    UpdateSystemMemory();
    // totalram counts units of mem_unit bytes, so the two are multiplied, in 64 bits, before the
    // division to megabytes.
    const uint64_t expected = static_cast<uint64_t>(info.totalram) * info.mem_unit / (1024 * 1024);
    EXPECT_EQ(GetSystemMemoryMB(), expected);
}

TEST(CoreInit, BundlePathIsTheExecutablesDirectoryOrTheDataRoot)
{
    char executable[4096] = {};
    // readlink writes no terminating null; the zeroed buffer and the one byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof(executable) - 1), 0);
    std::string directory = executable;
    directory = directory.substr(0, directory.rfind('/'));

    // A null path drops any path set earlier and falls back to the executable's directory.
    SetBundlePath(nullptr);
    EXPECT_EQ(std::string(GetBundlePath()), directory);
    SetBundlePath("/tmp/some data root");
    EXPECT_STREQ(GetBundlePath(), "/tmp/some data root");
    SetBundlePath(nullptr);
    EXPECT_EQ(std::string(GetBundlePath()), directory);
}

TEST(CoreInit, StartMountsTheBundleAsLocalsAndShutdownUnmounts)
{
    char pattern[] = "/tmp/brenil-core-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern has to be a writable array and holds
    // the real path from here on.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    SetBundlePath(pattern);
    CoreConfig config;
    // The core's start starts the clock, once a process: an earlier test's
    // clock is cleared first.
    Timer::StartTime.QuadPart = 0;
    testing::internal::CaptureStderr();
    const bool started = CoreInit(&config);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(started);
    // The core keeps the address of this local config, so CoreShutdown has to run before it goes
    // out of scope.
    EXPECT_EQ(GetCoreConfig(), &config);
    EXPECT_TRUE(pthread_equal(GetMainThreadId(), pthread_self()));
    EXPECT_STREQ(GetBundlePath(), pattern);
    EXPECT_NE(FileSystem::FindMount("locals"), nullptr);

    CoreShutdown();
    EXPECT_EQ(GetCoreConfig(), nullptr);
    EXPECT_EQ(FileSystem::FindMount("locals"), nullptr);
    SetBundlePath(nullptr);
    rmdir(pattern);
}

TEST(CoreInit, FailedMountOfLocalsFailsTheStart)
{
    char pattern[] = "/tmp/brenil-core-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    SetBundlePath(pattern);
    CoreConfig config;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(FileSystem::MountDirectory("locals", pattern));
    Timer::StartTime.QuadPart = 0;
    const bool started = CoreInit(&config);  // "locals" is taken already
    const std::string err = testing::internal::GetCapturedStderr();
    // The clean-up runs before the result is checked, and the shutdown is called even though the
    // start is expected to fail.
    CoreShutdown();
    SetBundlePath(nullptr);
    rmdir(pattern);
    EXPECT_FALSE(started) << err;
}

TEST(CoreInit, PlatformAnswersAndUnavailableServices)
{
    EXPECT_FALSE(IsAndroidTVDevice());
    EXPECT_FALSE(IsFireTVDevice());
    EXPECT_FALSE(IsNvidiaShieldDevice());
    CoreConfig config;
    EXPECT_FALSE(config.IsStandaloneBuild());
    EXPECT_FALSE(config.ConnectToExternalConsole);
    EXPECT_FALSE(config.BreakOnAssert);
    EXPECT_EQ(config.LogFrameInfo, 0);

    // The name buffer starts as "n", so the check below can tell that SplitPath left it alone.
    char drive[8] = "d", directory[8] = "d", name[8] = "n", extension[8] = "e";
    testing::internal::CaptureStderr();
    {
        const TestSupport::ExpectedAssertions assertionsExpected{"false @ CoreInit.cpp"};
        SplitPath("a/b.c", drive, sizeof(drive), directory, sizeof(directory), name, sizeof(name), extension,
                  sizeof(extension));
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Assertion failed! (false)"), std::string::npos) << err;
    EXPECT_STREQ(name, "n") << "fills nothing";

    // Only web and mail links leave the process; nothing is started for these.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(OpenURL("/usr/bin/xterm"));
    EXPECT_FALSE(OpenURL(nullptr));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot open URL: file:///etc/passwd"), std::string::npos) << err;
}
