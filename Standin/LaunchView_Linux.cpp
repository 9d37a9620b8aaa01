/*
 * Shows a splash image or a Theora video as pixels of the view's size. ShowSplashImage fills
 * Image, while PlayVideo opens a TheoraFile, which turns file chunks into Ogg pages, packets and
 * then RGBA pictures. Pump decodes the pictures due by the caller's clock into Frame, and Compose
 * draws Frame if there is one, otherwise Image, into Pixels. Present counts views and composes the
 * ones due for writing, so Pump has to run before it for a view to show its current picture. The
 * state is shared without locks.
 */
#include "Standin/LaunchView_Linux.h"

#include <fcntl.h>
#include <ogg/ogg.h>
#include <png.h>
#include <sys/stat.h>
#include <theora/theoradec.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Engine/Sound/VideoLimits.h"
#include "Standin/PngWriter.h"
#include "iPhone/UbiquitousKeyValueStore.h"

namespace
{
// The byte limits are checked between reads, so a file can overrun them by at most one chunk.
const size_t READ_CHUNK = 4096;
// A video whose headers take more than this many bytes is not played.
const size_t MAX_HEADER_BYTES = 1u << 20;
// Far below a view's or a frame's time, far above a double's rounding of
// the clocks a launch runs on.
const double FRAME_START_GRACE = 1e-6;

// The colour conversion can leave 0 to 255, and a bare cast would wrap, turning 256 into 0.
uint8_t Clamp(int value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }
}  // namespace

// One Ogg file's Theora stream, decoded frame by frame.
struct LaunchViewLinux::TheoraFile
{
    // Stays set when Open refuses the content, which is how PlayVideo tells an unplayable file
    // from a missing one.
    FILE* File = nullptr;
    ogg_sync_state Sync;
    ogg_stream_state Stream;
    // Stream holds nothing usable until this is true; the destructor and the packet reader test it
    // first.
    bool StreamOpen = false;
    th_info Info;
    th_comment Comment;
    th_setup_info* Setup = nullptr;
    th_dec_ctx* Decoder = nullptr;
    bool Ended = false;
    // Counts repeated pictures too, so it is also the index of the next frame, from which Pump
    // works out when that frame is due.
    int FramesDecoded = 0;
    // Why the file was refused or ended early; empty while it was not.
    std::string Refusal;
    // This counter and the next grow together in ReadChunk, but this one restarts at each page and
    // the other at each decoded picture. A file that keeps delivering pages without pictures is
    // therefore still stopped.
    size_t BytesWithoutPage = 0;
    size_t BytesWithoutPicture = 0;

    // Prepares the structures that the destructor clears unconditionally, so an object whose Open
    // failed at any step can be destroyed.
    TheoraFile()
    {
        ogg_sync_init(&Sync);
        th_info_init(&Info);
        th_comment_init(&Comment);
    }
    ~TheoraFile()
    {
        if (Decoder)
            th_decode_free(Decoder);
        if (Setup)
            th_setup_free(Setup);
        th_comment_clear(&Comment);
        th_info_clear(&Info);
        if (StreamOpen)
            ogg_stream_clear(&Stream);
        ogg_sync_clear(&Sync);
        if (File)
            std::fclose(File);
    }

    bool ReadChunk()
    {
        char* buffer = ogg_sync_buffer(&Sync, READ_CHUNK);
        if (!buffer)
            return false;
        // The bytes go straight into the room libogg handed out, and ogg_sync_wrote must then be
        // told how many arrived. End of file and a read error both come back as 0 bytes and end
        // the reading.
        const size_t read = std::fread(buffer, 1, READ_CHUNK, File);
        ogg_sync_wrote(&Sync, static_cast<long>(read));
        BytesWithoutPage += read;
        BytesWithoutPicture += read;
        return read > 0;
    }

    // The next page of the file; false at its end, or (with the refusal) once
    // the bytes read bring no page or no picture: an endless file (a device,
    // a pipe) is not read for ever.
    bool NextPage(ogg_page& page)
    {
        for (;;)
        {
            const int result = ogg_sync_pageout(&Sync, &page);
            if (result == 1)
            {
                BytesWithoutPage = 0;
                return true;
            }
            char reason[96];
            // A page already buffered is returned before this check, so the limits apply only when
            // more input is needed.
            if (!VideoLimits::CheckBytesRead(BytesWithoutPage, BytesWithoutPicture, reason, sizeof(reason)))
                return Refuse(reason);
            if (!ReadChunk())
                return false;
        }
    }

    // The next packet of the Theora stream; false at the file's end.
    bool NextPacket(ogg_packet& packet)
    {
        for (;;)
        {
            // Takes packets left from earlier pages first: one page can hold several packets, and
            // one packet can span pages.
            if (StreamOpen && ogg_stream_packetout(&Stream, &packet) == 1)
                return true;
            ogg_page page;
            if (!NextPage(page))
                return false;
            // libogg rejects a page whose serial number is not the stream's, so pages of an audio
            // track, for example, are dropped here.
            if (StreamOpen)
                ogg_stream_pagein(&Stream, &page);
        }
    }

    // Finds the Theora stream, reads its three headers and checks the picture's dimensions before
    // a decoder is allocated for them. On failure the object is fit only for reading File and
    // Refusal and for destruction.
    bool Open(const std::string& path)
    {
        // Not blocking: a pipe without a writer would hold the launch.
        const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            return false;
        File = fdopen(descriptor, "rb");
        if (!File)
        {
            // fdopen takes over the descriptor only on success; from then on the destructor's
            // fclose closes it.
            close(descriptor);
            return false;
        }
        struct stat info;
        // Asks about the open descriptor rather than the path, so the answer concerns the very
        // file that will be read.
        if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
            return Refuse("not a regular file");
        // The first logical stream whose first packet is a Theora header.
        size_t bytes = 0;
        ogg_page page;
        int headers = 0;
        while (headers < 3)
        {
            // A refusal already set by NextPage is kept; otherwise StreamOpen tells whether the
            // file ended before or after a Theora stream was found.
            if (!NextPage(page))
                return Refuse(Refusal.empty() ? (StreamOpen ? "the file ends inside its headers" : "no Theora stream")
                                              : Refusal.c_str());
            // Pages of other streams count too, so the limit covers the whole search for headers.
            bytes += static_cast<size_t>(page.header_len + page.body_len);
            if (bytes > MAX_HEADER_BYTES)
                return Refuse("headers longer than 1 MiB");
            if (!StreamOpen)
            {
                // Streams start with a page marked as beginning-of-stream; other pages cannot
                // introduce a candidate.
                if (!ogg_page_bos(&page))
                    continue;
                ogg_stream_state candidate;
                ogg_stream_init(&candidate, ogg_page_serialno(&page));
                ogg_stream_pagein(&candidate, &page);
                ogg_packet packet;
                if (ogg_stream_packetout(&candidate, &packet) == 1 &&
                    th_decode_headerin(&Info, &Comment, &Setup, &packet) > 0)
                {
                    // The struct copy hands the candidate's buffers to Stream, so the candidate is
                    // not cleared on this path; clearing both would free them twice.
                    Stream = candidate;
                    StreamOpen = true;
                    headers = 1;
                }
                else
                    ogg_stream_clear(&candidate);
                continue;
            }
            if (ogg_page_serialno(&page) != Stream.serialno)
                continue;
            ogg_stream_pagein(&Stream, &page);
            ogg_packet packet;
            // Stops at the third header, leaving any later packet in Stream for DecodeFrame.
            while (headers < 3 && ogg_stream_packetout(&Stream, &packet) == 1)
            {
                // A result of 0 means a video data packet, which is as wrong before the third
                // header as a negative error code.
                if (th_decode_headerin(&Info, &Comment, &Setup, &packet) <= 0)
                    return Refuse("a bad Theora header");
                ++headers;
            }
        }
        const VideoLimits::Picture picture = {Info.frame_width, Info.frame_height, Info.pic_width,     Info.pic_height,
                                              Info.pic_x,       Info.pic_y,        Info.fps_numerator, Info.fps_denominator};
        char reason[160];
        if (!VideoLimits::Check(picture, reason, sizeof(reason)))
            return Refuse(reason);
        Decoder = th_decode_alloc(&Info, Setup);
        return Decoder != nullptr || Refuse("the Theora decoder refuses the headers");
    }

    // Copies the reason, so callers may pass a local buffer, and returns false so that a failing
    // step can return it directly.
    bool Refuse(const char* reason)
    {
        Refusal = reason;
        return false;
    }

    // The rate is a fraction: 30000/1001 frames per second give 1001 / 30000, about 0.0334 s.
    double FrameSeconds() const
    {
        return static_cast<double>(Info.fps_denominator) / static_cast<double>(Info.fps_numerator);
    }

    // Decodes the next frame into RGBA of the picture size; false at the end.
    bool DecodeFrame(std::vector<uint8_t>& rgba)
    {
        ogg_packet packet;
        for (;;)
        {
            if (!NextPacket(packet))
            {
                Ended = true;
                return false;
            }
            if (th_packet_isheader(&packet))
                continue;
            ogg_int64_t granule = 0;
            const int result = th_decode_packetin(Decoder, &packet, &granule);
            // A repeated frame leaves rgba as it was, so the caller keeps the previous picture,
            // but it still takes up its frame time.
            if (result == TH_DUPFRAME)
            {
                ++FramesDecoded;
                BytesWithoutPicture = 0;
                return true;  // the same picture again
            }
            // A packet that does not decode is passed over without counting as a frame, and
            // BytesWithoutPicture keeps growing.
            if (result != 0)
                continue;
            th_ycbcr_buffer planes;
            if (th_decode_ycbcr_out(Decoder, planes) != 0)
                continue;
            ++FramesDecoded;
            BytesWithoutPicture = 0;
            const uint32_t w = Info.pic_width, h = Info.pic_height;
            // Chroma planes are halved in width except for 4:4:4, and in height only for 4:2:0,
            // where picture row 7 reads chroma row 3.
            const int xShift = Info.pixel_fmt == TH_PF_444 ? 0 : 1;
            const int yShift = Info.pixel_fmt == TH_PF_420 ? 1 : 0;
            rgba.resize(size_t(w) * h * 4);
            for (uint32_t y = 0; y < h; ++y)
            {
                // The visible picture is a rectangle inside the coded frame; its offset is added
                // before the chroma shift so that both planes refer to the same spot.
                const uint32_t py = y + Info.pic_y;
                const unsigned char* yRow = planes[0].data + ptrdiff_t(py) * planes[0].stride;
                const unsigned char* uRow = planes[1].data + ptrdiff_t(py >> yShift) * planes[1].stride;
                const unsigned char* vRow = planes[2].data + ptrdiff_t(py >> yShift) * planes[2].stride;
                uint8_t* out = &rgba[size_t(y) * w * 4];
                for (uint32_t x = 0; x < w; ++x)
                {
                    const uint32_t px = x + Info.pic_x;
                    // BT.601, studio range.
                    const int c = 298 * (yRow[px] - 16);
                    const int d = uRow[px >> xShift] - 128;
                    const int e = vRow[px >> xShift] - 128;
                    // The factors are scaled by 256, and 128 rounds before the shift. With neutral
                    // chroma, luma 235 gives (298 * 219 + 128) >> 8 = 255 and luma 16 gives 0.
                    out[0] = Clamp((c + 409 * e + 128) >> 8);
                    out[1] = Clamp((c - 100 * d - 208 * e + 128) >> 8);
                    out[2] = Clamp((c + 516 * d + 128) >> 8);
                    out[3] = 255;
                    out += 4;
                }
            }
            return true;
        }
    }
};

// A side of 0 becomes 1, because Compose divides by both sides, and larger sides are cut to
// MAX_SIDE.
LaunchViewLinux::LaunchViewLinux(uint32_t width, uint32_t height)
    : Width(width ? std::min(width, MAX_SIDE) : 1), Height(height ? std::min(height, MAX_SIDE) : 1)
{
}

// Defined here, where TheoraFile is complete, because destroying the unique_ptr needs the full
// type.
LaunchViewLinux::~LaunchViewLinux() = default;

bool LaunchViewLinux::FileExists(const std::string& path)
{
    if (IntroSkipped)
        return false;
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool LaunchViewLinux::ShowSplashImage(const std::string& path, bool rotated)
{
    // The old image goes first, so a failed load leaves no image instead of a stale one.
    RemoveSplashImage();
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    // The size is checked before the pixel buffer is allocated from it. Giving up between begin
    // and finish requires png_image_free; png_image_finish_read releases the image itself.
    if (image.width == 0 || image.height == 0 || image.width > MAX_SIDE || image.height > MAX_SIDE)
    {
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return false;
    const uint32_t w = image.width, h = image.height;
    ImageWidth = rotated ? h : w;
    ImageHeight = rotated ? w : h;
    Image.assign(size_t(ImageWidth) * ImageHeight * 4, 0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            // A quarter turn: the portrait image's top edge becomes the
            // landscape view's right edge.
            const uint32_t ox = rotated ? h - 1 - y : x, oy = rotated ? x : y;
            // A 640x960 portrait image becomes 960x640: its top left pixel (0, 0) lands at (959,
            // 0), its top right pixel (639, 0) at (959, 639).
            std::memcpy(&Image[(size_t(oy) * ImageWidth + ox) * 4], &pixels[(size_t(y) * w + x) * 4], 4);
        }
    return true;
}

// Empty pixels are what tell Compose and GetShown that there is no image. The opacity is left as
// it was and applies to the next image.
void LaunchViewLinux::RemoveSplashImage()
{
    Image.clear();
    ImageWidth = ImageHeight = 0;
}

bool LaunchViewLinux::PlayVideo(const std::string& path)
{
    // Whatever was playing is closed first, even if the new file then turns out to be unplayable.
    CloseVideo();
    if (IntroSkipped)
        return false;
    std::string file = path;
    const size_t dot = file.rfind('.');
    // Only an exact ".mp4" ending is exchanged; another name is opened as given.
    if (dot != std::string::npos && file.compare(dot, std::string::npos, ".mp4") == 0)
        file.replace(dot, std::string::npos, ".ogv");
    std::unique_ptr<TheoraFile> video(new TheoraFile());
    if (!video->Open(file))
    {
        // A file that is there but cannot be played says why; a missing one
        // does not.
        VideoRefusal = video->File ? file.substr(file.rfind('/') + 1) + ": " + video->Refusal : std::string();
        return false;
    }
    VideoRefusal.clear();
    // With no slash rfind returns npos, and npos + 1 is 0, so the whole name is kept.
    VideoName = file.substr(file.rfind('/') + 1);
    Video = std::move(video);
    // A negative start means the clock has not begun; the first unpaused Pump sets it, so time
    // spent before that does not skip frames.
    VideoStart = -1.0;
    VideoPaused = false;
    VideoFramesShown = 0;
    Frame.clear();
    FrameWidth = FrameHeight = 0;
    return true;
}

// Sets only the flag. Pump notes the time when it next runs, so a pause lasts from the first Pump
// that sees it to the first after the resume.
void LaunchViewLinux::PauseVideo() { VideoPaused = true; }

void LaunchViewLinux::ResumeVideo() { VideoPaused = false; }

// Keeps VideoRefusal and VideoFramesShown, which can still be read after the video is gone.
void LaunchViewLinux::CloseVideo()
{
    Video.reset();
    Frame.clear();
    FrameWidth = FrameHeight = 0;
}

void LaunchViewLinux::RemoveVideo() { CloseVideo(); }

void LaunchViewLinux::SynchronizeCloudStore()
{
    if (UbiquitousKeyValueStore::IsClassPresent())
        if (UbiquitousKeyValueStore* store = UbiquitousKeyValueStore::DefaultStore())
            store->Synchronize();
}

bool LaunchViewLinux::Pump(double now)
{
    // Returning false once Ended is set makes the true result below come a single time per video.
    if (!Video || Video->Ended)
        return false;
    if (VideoPaused)
    {
        if (PausedAt < 0.0)
            PausedAt = now;
        return false;
    }
    // Moves the start by the length of the pause: started at 10, paused at 12 and resumed at 15,
    // the start becomes 13 and 2 s have still elapsed. If the video had not started there is no
    // start to move.
    if (PausedAt >= 0.0)
    {
        // A pause holds the video's clock.
        if (VideoStart >= 0.0)
            VideoStart += now - PausedAt;
        PausedAt = -1.0;
    }
    if (VideoStart < 0.0)
        VideoStart = now;
    // Frame n shows from n frame times after the first. A view that falls
    // on a frame's start shows that frame whatever the rounding of the
    // clock's value: a microsecond's grace decides it.
    const double elapsed = now - VideoStart + FRAME_START_GRACE;
    // A late view catches up by decoding each frame due and keeps the last. At 0.1 s a frame, a
    // first decode at 0.25 s elapsed takes frames 0, 1 and 2. With three frames in the file, the
    // end is found at 0.3 s, after the third has had its time.
    while (!Video->Ended && elapsed >= Video->FramesDecoded * Video->FrameSeconds())
    {
        if (!Video->DecodeFrame(Frame))
        {
            // Refusal is empty at an ordinary end of file, so only a stream stopped by the limits
            // is logged.
            if (!Video->Refusal.empty())
                GameConsole::PrintError(4, "Launch: intro video %s ends early: %s", VideoName.c_str(),
                                        Video->Refusal.c_str());
            break;
        }
        FrameWidth = Video->Info.pic_width;
        FrameHeight = Video->Info.pic_height;
        ++VideoFramesShown;
    }
    // The last frame stays its frame time before the video ends.
    return Video->Ended && elapsed >= Video->FramesDecoded * Video->FrameSeconds();
}

// Tests the same conditions in the same order as Compose, so the logged word matches the pixels.
const char* LaunchViewLinux::GetShown() const
{
    if (Video && !Frame.empty())
        return "video";
    if (!Image.empty())
        return "image";
    return "black";
}

// Returns a reference to Pixels, which the next call overwrites.
const std::vector<uint8_t>& LaunchViewLinux::Compose()
{
    Pixels.assign(size_t(Width) * Height * 4, 0);
    // Makes the background opaque; the drawing below writes only the three colour bytes, so the
    // view stays opaque throughout.
    for (size_t i = 3; i < Pixels.size(); i += 4)
        Pixels[i] = 255;
    if (Video && !Frame.empty())
    {
        // Fitted into the view, its aspect kept, black beside it.
        const double scale = std::min(double(Width) / FrameWidth, double(Height) / FrameHeight);
        // A 1280x720 frame in a 960x640 view has scale min(0.75, 0.889) = 0.75 and becomes
        // 960x540, with 50 black rows above and below. A very thin picture keeps at least one
        // pixel.
        const uint32_t w = std::max<uint32_t>(1, static_cast<uint32_t>(FrameWidth * scale));
        const uint32_t h = std::max<uint32_t>(1, static_cast<uint32_t>(FrameHeight * scale));
        const uint32_t left = (Width - std::min(w, Width)) / 2, top = (Height - std::min(h, Height)) / 2;
        for (uint32_t y = 0; y < h && top + y < Height; ++y)
        {
            // Takes the nearest source row at or above; the minimum guards against division
            // rounding stepping past the last row.
            const uint32_t sy = std::min(FrameHeight - 1, static_cast<uint32_t>(y / scale));
            for (uint32_t x = 0; x < w && left + x < Width; ++x)
            {
                const uint32_t sx = std::min(FrameWidth - 1, static_cast<uint32_t>(x / scale));
                const uint8_t* in = &Frame[(size_t(sy) * FrameWidth + sx) * 4];
                std::memcpy(&Pixels[(size_t(top + y) * Width + left + x) * 4], in, 3);
            }
        }
    }
    else if (!Image.empty())
    {
        // The image view has the view's bounds: the image fills it.
        const float alpha = Alpha < 0.0f ? 0.0f : Alpha > 1.0f ? 1.0f : Alpha;
        for (uint32_t y = 0; y < Height; ++y)
        {
            // As y is below Height, the result stays below ImageHeight: in a 640-row view of a
            // 320-row image, row 639 reads row 319.
            const uint32_t sy = static_cast<uint32_t>(uint64_t(y) * ImageHeight / Height);
            for (uint32_t x = 0; x < Width; ++x)
            {
                const uint32_t sx = static_cast<uint32_t>(uint64_t(x) * ImageWidth / Width);
                const uint8_t* in = &Image[(size_t(sy) * ImageWidth + sx) * 4];
                uint8_t* out = &Pixels[(size_t(y) * Width + x) * 4];
                // Combines the view's opacity with the pixel's own and blends over black: opacity
                // 0.5 on an opaque value of 200 gives 100.
                const float a = alpha * in[3] / 255.0f;
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<uint8_t>(in[c] * a + 0.5f);
            }
        }
    }
    return Pixels;
}

void LaunchViewLinux::SetFrameDirectory(const std::string& directory, uint32_t every)
{
    FrameDirectory = directory;
    // Present takes a remainder by Every, so 0 must become 1, which writes each view.
    Every = every ? every : 1;
}

bool LaunchViewLinux::Present()
{
    ++Presented;
    // The count is raised first, so with Every at 30 the first file is launch-000030.png. Views
    // not due skip Compose altogether.
    if (FrameDirectory.empty() || Presented % Every != 0)
        return true;
    const std::vector<uint8_t>& pixels = Compose();
    char path[4200];
    std::snprintf(path, sizeof(path), "%s/launch-%06u.png", FrameDirectory.c_str(), Presented);
    if (!PngWriter::WriteFile(path, pixels.data(), pixels.size(), Width, Height))
        return false;
    GameConsole::Print(1, 4, "Ostrak: launch frame %u written (%s, alpha %.2f)", Presented, GetShown(),
                       static_cast<double>(Alpha));
    return true;
}
