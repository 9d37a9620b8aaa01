/*
 * Streams a recording to a separate encoder process through a socket pair whose far end is that
 * process's standard input. A start spawns the encoder and sends a header; frames and sound blocks
 * follow as tagged records; a stop sends an end tag, closes the socket and leaves a background
 * thread to reap the process and call the handler. gMutex guards the shared state and keeps
 * records whole when the render and sound threads submit at once. A new start is refused until
 * that thread has finished.
 */
#include "Standin/ScreenRecorder_Standin.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
const char* const ENCODER_NAME = "BrenilRecordEncoder";

// Guards everything below but the capturing flag.
std::mutex gMutex;
std::condition_variable gIdle;
std::string gEncoderPath;
int gSocket = -1;  // the encoder's input, while recording
pid_t gEncoder = -1;
std::string gPath;
uint32_t gFrames = 0;
bool gBroken = false;  // the encoder stopped reading: frames go nowhere
// True from StopRecording until the handler has returned; it blocks a new start and is what
// WaitUntilIdle waits on.
bool gStopping = false;
std::thread gStopper;
uint32_t gSoundRate = 44100, gSoundChannels = 2;
bool gSoundSource = false;
uint32_t gRecordChannels = 2;  // the running recording's
// Kept outside the mutex so that the render thread can ask at every present without waiting for a
// send in progress.
std::atomic<bool> gCapturing{false};

// For a program at /opt/game/bin/app this gives the encoder's name in /opt/game/bin/. If the link
// cannot be read, the bare name is returned, which is then looked up in the working directory.
std::string BesideProgram()
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return ENCODER_NAME;
    // readlink does not terminate its result, which is why one byte of the buffer was held back.
    self[length] = 0;
    std::string path(self);
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ENCODER_NAME;
}

std::string EncoderPathLocked() { return gEncoderPath.empty() ? BesideProgram() : gEncoderPath; }

// Under gMutex: writes everything or marks the encoder broken.
bool SendLocked(const void* data, size_t length)
{
    const char* bytes = static_cast<const char*>(data);
    while (length && !gBroken)
    {
        // A stream socket may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
        // vanished encoder into an error return; otherwise SIGPIPE would by default end the whole
        // program.
        const ssize_t sent = send(gSocket, bytes, length, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
        {
            gBroken = true;
            break;
        }
        bytes += sent;
        length -= size_t(sent);
    }
    return !gBroken;
}

// Call it without gMutex: the stopper takes that mutex to finish, so joining with it held could
// deadlock. A thread cannot join itself either, so a call from the stopper does nothing.
void JoinStopper()
{
    if (gStopper.joinable() && gStopper.get_id() != std::this_thread::get_id())
        gStopper.join();
}
}  // namespace

void ScreenRecorderStandin::SetEncoderPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gEncoderPath = path;
}

std::string ScreenRecorderStandin::GetEncoderPath()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return EncoderPathLocked();
}

bool ScreenRecorderStandin::IsAvailable()
{
    const std::string path = GetEncoderPath();
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool ScreenRecorderStandin::StartRecording(const std::string& path, uint32_t framesPerSecond, std::string& error)
{
    if (!IsAvailable())
    {
        error = "The screen recorder is not available (no record encoder program)";
        return false;
    }
    std::unique_lock<std::mutex> lock(gMutex);
    if (gSocket >= 0 || gStopping)
    {
        error = "A recording is already in progress";
        return false;
    }
    lock.unlock();
    JoinStopper();
    lock.lock();
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
    {
        error = std::string("Cannot connect the record encoder: ") + std::strerror(errno);
        return false;
    }
    // Room for a few frames in flight keeps the render thread from waiting on
    // every frame.
    const int room = 8 << 20;
    setsockopt(sockets[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof(room));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made on descriptor 0 survives the exec, while both original sockets are
    // close-on-exec. The encoder therefore holds no copy of the sending end and sees end of input
    // once this process closes it.
    posix_spawn_file_actions_adddup2(&actions, sockets[1], 0);
    const std::string encoder = EncoderPathLocked();
    std::vector<char> program(encoder.begin(), encoder.end()), output(path.begin(), path.end());
    program.push_back(0);
    output.push_back(0);
    char* argv[] = {program.data(), output.data(), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.data(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy closed, the encoder's exit leaves no reader and sends fail instead of
    // blocking on a full buffer.
    close(sockets[1]);
    if (spawned != 0)
    {
        close(sockets[0]);
        // posix_spawn returns its error code directly, so the message is made from that value and
        // not from errno.
        error = std::string("Cannot start the record encoder: ") + std::strerror(spawned);
        return false;
    }
    gSocket = sockets[0];
    gEncoder = child;
    gPath = path;
    gFrames = 0;
    gBroken = false;
    // Fixed for the whole recording: SetMixedSoundSource may change gSoundChannels meanwhile, but
    // the encoder has been told this count and the sizes of sound records depend on it.
    gRecordChannels = gSoundChannels;
    // Four integers in the host's byte order: frame rate, sound rate, channels and whether a
    // source is attached. A frame rate of 0 with no source sends 30, 44100, 2, 0.
    const uint32_t header[4] = {framesPerSecond ? framesPerSecond : 30u, gSoundRate, gSoundChannels,
                                gSoundSource ? 1u : 0u};
    SendLocked("BRREC001", 8);
    SendLocked(header, sizeof(header));
    gCapturing.store(true, std::memory_order_release);
    return true;
}

bool ScreenRecorderStandin::StopRecording(StopHandler done)
{
    std::unique_lock<std::mutex> lock(gMutex);
    if (gSocket < 0)
        return false;
    // Cleared first, so the render thread stops offering frames; one already on its way is turned
    // away in SubmitFrame once gSocket is -1.
    gCapturing.store(false, std::memory_order_release);
    SendLocked("E", 1);
    shutdown(gSocket, SHUT_WR);
    close(gSocket);
    gSocket = -1;
    gStopping = true;
    const pid_t child = gEncoder;
    gEncoder = -1;
    const std::string path = gPath;
    const uint32_t frames = gFrames;
    lock.unlock();
    // Assigning to a std::thread that is still joinable terminates the program, so the previous
    // stopper is joined first.
    JoinStopper();
    // The thread works on its own copies and runs the handler without gMutex, so the handler can
    // call methods that lock it. gStopping is cleared only after the handler returns, so a
    // successful WaitUntilIdle means the handler is done too.
    gStopper = std::thread([child, path, frames, done] {
        int status = 0;
        pid_t waited;
        do
            waited = waitpid(child, &status, 0);
        while (waited < 0 && errno == EINTR);
        // Success needs a normal exit with status 0; death by a signal counts as failure.
        const bool ok = waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // The encoder writes "<path>.part" and renames it once complete; one
        // that failed, or died, may have left it behind.
        if (!ok)
            unlink((path + ".part").c_str());
        if (done)
            done(ok, path, frames, ok ? std::string() : "The record encoder could not finish the file");
        std::lock_guard<std::mutex> guard(gMutex);
        gStopping = false;
        gIdle.notify_all();
    });
    return true;
}

bool ScreenRecorderStandin::IsRecording()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gSocket >= 0;
}

bool ScreenRecorderStandin::WaitUntilIdle(uint32_t milliseconds)
{
    std::unique_lock<std::mutex> lock(gMutex);
    // The predicate is tested before waiting, so with no stop under way this returns at once, even
    // while a recording is running.
    if (!gIdle.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return !gStopping; }))
        return false;
    lock.unlock();
    JoinStopper();
    return true;
}

bool ScreenRecorderStandin::IsCapturingFrames() { return gCapturing.load(std::memory_order_acquire); }

// A record is the tag, width, height, a row-order byte and the pixels: a 2 by 2 frame takes 1 + 8
// + 1 + 16 = 26 bytes. The frame is counted only if every piece was sent.
void ScreenRecorderStandin::SubmitFrame(const uint8_t* rgba, uint32_t width, uint32_t height, bool bottomUp)
{
    if (!rgba || !width || !height)
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    if (gSocket < 0 || gBroken)
        return;
    const uint32_t size[2] = {width, height};
    const uint8_t rows = bottomUp ? 1 : 0;
    if (SendLocked("V", 1) && SendLocked(size, sizeof(size)) && SendLocked(&rows, 1) &&
        SendLocked(rgba, size_t(width) * height * 4u))
        ++gFrames;
}

void ScreenRecorderStandin::SetMixedSoundSource(uint32_t rate, uint32_t channels)
{
    std::lock_guard<std::mutex> lock(gMutex);
    // Any other format, including a rate of 0, detaches the source and restores the defaults of
    // 44100 and 2 channels.
    gSoundSource = rate >= 8000 && rate <= 192000 && (channels == 1 || channels == 2);
    gSoundRate = gSoundSource ? rate : 44100;
    gSoundChannels = gSoundSource ? channels : 2;
}

void ScreenRecorderStandin::SubmitMixedSound(const int16_t* samples, uint32_t frames)
{
    if (!samples || !frames)
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    if (gSocket < 0 || gBroken)
        return;
    // The encoder takes at most 2^20 sample frames a record.
    while (frames)
    {
        // A block of 1,500,000 frames goes out as records of 1,048,576 and 451,424. The mutex is
        // held throughout, so no video record lands between them.
        const uint32_t part = frames < (1u << 20) ? frames : (1u << 20);
        if (!SendLocked("A", 1) || !SendLocked(&part, sizeof(part)) ||
            !SendLocked(samples, size_t(part) * gRecordChannels * sizeof(int16_t)))
            return;
        samples += size_t(part) * gRecordChannels;
        frames -= part;
    }
}
