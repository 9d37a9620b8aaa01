// Record encoder: turns the screen recorder's stream of presented frames and
// mixed sound into an Ogg file with a Theora video stream and a Vorbis sound
// stream, which the engine's video decoder plays back.
//
//     BrenilRecordEncoder <output.ogv>
//
// It runs as a process of its own because the reference Vorbis library that
// encodes exports the same symbol names as the integer decoder the engine
// plays sound with; the two cannot share one program.
//
// Standard input carries, in the host's byte order:
//   header: "BRREC001", u32 frames a second, u32 sound rate, u32 sound
//           channels, u32 1 when sound will come (0: the recording is silent)
//   'V' u32 width, u32 height, u8 rows bottom first, width x height x 4 bytes RGBA
//   'A' u32 sample frames, frames x channels x 2 bytes of signed 16-bit samples
//   'E' end of the recording
// The first frame fixes the picture size; later frames of another size are
// cut or padded with black to it. Sound starts with the first frame (what
// comes before it is dropped) and is filled with silence at the end up to
// the video's length; a silent recording gets its silence frame by frame, so
// that the two streams' pages interleave as they go. The file is written as "<output>.part" and renamed to
// the output once complete; on any failure the output is left untouched and
// the exit status is 1 (after one line on standard error).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

namespace
{
const uint32_t MAX_SIDE = 8192;
const uint32_t MAX_SOUND_FRAMES = 1u << 20;
const uint32_t MAX_RATE = 192000;
const uint32_t MAX_CHANNELS = 2;

bool ReadAll(void* buffer, size_t length)
{
    return length == 0 || std::fread(buffer, 1, length, stdin) == length;
}

bool ReadU32(uint32_t& value) { return ReadAll(&value, sizeof(value)); }

struct Page
{
    std::vector<unsigned char> Bytes;
    double Time = 0.0;
};

class Encoder
{
public:
    ~Encoder()
    {
        if (Theora)
            th_encode_free(Theora);
        if (VorbisReady)
        {
            vorbis_block_clear(&VorbisBlock);
            vorbis_dsp_clear(&VorbisDsp);
        }
        vorbis_comment_clear(&VorbisComment);
        vorbis_info_clear(&VorbisInfo);
        ogg_stream_clear(&VideoStream);
        ogg_stream_clear(&SoundStream);
        if (File)
            std::fclose(File);
    }

    bool Open(const std::string& path, uint32_t fps, uint32_t rate, uint32_t channels, bool silent)
    {
        Silent = silent;
        Fps = fps;
        Rate = rate;
        Channels = channels;
        File = std::fopen(path.c_str(), "wb");
        if (!File)
            return Fail("cannot write " + path);
        ogg_stream_init(&VideoStream, 0x42524531);
        ogg_stream_init(&SoundStream, 0x42524532);
        vorbis_info_init(&VorbisInfo);
        vorbis_comment_init(&VorbisComment);
        return true;
    }

    // The first frame: the encoders start and the headers are written.
    bool Start(uint32_t width, uint32_t height)
    {
        Width = width;
        Height = height;
        th_info info;
        th_info_init(&info);
        info.frame_width = (width + 15u) & ~15u;
        info.frame_height = (height + 15u) & ~15u;
        info.pic_width = width;
        info.pic_height = height;
        info.pic_x = 0;
        info.pic_y = 0;
        info.colorspace = TH_CS_UNSPECIFIED;
        info.pixel_fmt = TH_PF_420;
        info.fps_numerator = Fps;
        info.fps_denominator = 1;
        info.aspect_numerator = 1;
        info.aspect_denominator = 1;
        info.quality = 40;
        info.target_bitrate = 0;
        info.keyframe_granule_shift = 6;
        Theora = th_encode_alloc(&info);
        th_info_clear(&info);
        if (!Theora)
            return Fail("the Theora encoder refuses the picture size");
        // The fastest setting keeps up with the game's frames.
        int level = 0;
        if (th_encode_ctl(Theora, TH_ENCCTL_GET_SPLEVEL_MAX, &level, sizeof(level)) == 0)
            th_encode_ctl(Theora, TH_ENCCTL_SET_SPLEVEL, &level, sizeof(level));
        Planes[0].assign(size_t((width + 15u) & ~15u) * ((height + 15u) & ~15u), 16);
        Planes[1].assign(Planes[0].size() / 4, 128);
        Planes[2].assign(Planes[0].size() / 4, 128);

        if (vorbis_encode_init_vbr(&VorbisInfo, long(Channels), long(Rate), 0.3f) != 0)
            return Fail("the Vorbis encoder refuses the sound format");
        vorbis_analysis_init(&VorbisDsp, &VorbisInfo);
        vorbis_block_init(&VorbisDsp, &VorbisBlock);
        VorbisReady = true;

        // Each stream's first header alone on its first page, Theora first;
        // then the remaining headers on pages of their own.
        th_comment comment;
        th_comment_init(&comment);
        ogg_packet packet;
        bool first = true;
        while (th_encode_flushheader(Theora, &comment, &packet) > 0)
        {
            ogg_stream_packetin(&VideoStream, &packet);
            if (first && !FlushHeaderPages(VideoStream))
                return th_comment_clear(&comment), false;
            first = false;
        }
        th_comment_clear(&comment);
        ogg_packet identification, comments, books;
        vorbis_analysis_headerout(&VorbisDsp, &VorbisComment, &identification, &comments, &books);
        ogg_stream_packetin(&SoundStream, &identification);
        if (!FlushHeaderPages(SoundStream))
            return false;
        ogg_stream_packetin(&SoundStream, &comments);
        ogg_stream_packetin(&SoundStream, &books);
        return FlushHeaderPages(VideoStream) && FlushHeaderPages(SoundStream);
    }

    bool Started() const { return Theora != nullptr; }

    bool AddFrame(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, bool bottomUp)
    {
        ConvertFrame(rgba, width, height, bottomUp);
        th_ycbcr_buffer buffer;
        const int frameWidth = int((Width + 15u) & ~15u), frameHeight = int((Height + 15u) & ~15u);
        for (int p = 0; p < 3; ++p)
        {
            buffer[p].width = p ? frameWidth / 2 : frameWidth;
            buffer[p].height = p ? frameHeight / 2 : frameHeight;
            buffer[p].stride = buffer[p].width;
            buffer[p].data = Planes[p].data();
        }
        if (PendingFrame && !EncodePending(false))
            return false;
        if (th_encode_ycbcr_in(Theora, buffer) != 0)
            return Fail("the Theora encoder refuses a frame");
        PendingFrame = true;
        ++Frames;
        if (Silent)
        {
            const uint64_t due = Frames * uint64_t(Rate) / Fps;
            if (due > SoundFrames && !AddSilence(uint32_t(due - SoundFrames)))
                return false;
        }
        return WritePages(false);
    }

    bool AddSound(const int16_t* samples, uint32_t frames)
    {
        return Analyse(samples, frames) && WritePages(false);
    }

    bool Finish()
    {
        if (!Theora)
            return Fail("the recording holds no frame");
        const uint64_t due = Frames * uint64_t(Rate) / Fps;
        while (SoundFrames < due)
            if (!AddSilence(uint32_t(std::min<uint64_t>(due - SoundFrames, 4096))))
                return false;
        if (!EncodePending(true))
            return false;
        vorbis_analysis_wrote(&VorbisDsp, 0);
        if (!DrainSound())
            return false;
        if (!WritePages(true))
            return false;
        if (std::fflush(File) != 0 || std::ferror(File))
            return Fail("writing the file failed");
        std::fclose(File);
        File = nullptr;
        return true;
    }

    uint64_t GetFrames() const { return Frames; }

private:
    bool Fail(const std::string& why)
    {
        std::fprintf(stderr, "BrenilRecordEncoder: %s\n", why.c_str());
        return false;
    }

    bool WriteBytes(const unsigned char* bytes, long length)
    {
        return length <= 0 || std::fwrite(bytes, 1, size_t(length), File) == size_t(length) || Fail("writing failed");
    }

    bool FlushHeaderPages(ogg_stream_state& stream)
    {
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) > 0)
            if (!WriteBytes(page.header, page.header_len) || !WriteBytes(page.body, page.body_len))
                return false;
        return true;
    }

    // RGBA (8 bits a channel) to the planes of Theora's 4:2:0 frame, BT.601
    // studio range, the alpha unseen; the area outside the picture stays black.
    void ConvertFrame(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height, bool bottomUp)
    {
        const uint32_t stride = (Width + 15u) & ~15u;
        const uint32_t rows = std::min(height, Height), columns = std::min(width, Width);
        std::fill(Planes[0].begin(), Planes[0].end(), 16);
        std::fill(Planes[1].begin(), Planes[1].end(), 128);
        std::fill(Planes[2].begin(), Planes[2].end(), 128);
        for (uint32_t y = 0; y < rows; ++y)
        {
            const uint8_t* row = rgba.data() + size_t(bottomUp ? height - 1u - y : y) * width * 4u;
            uint8_t* luma = Planes[0].data() + size_t(y) * stride;
            for (uint32_t x = 0; x < columns; ++x)
            {
                const int r = row[x * 4], g = row[x * 4 + 1], b = row[x * 4 + 2];
                luma[x] = uint8_t((66 * r + 129 * g + 25 * b + 128) / 256 + 16);
            }
        }
        // Chroma from the mean of each 2 x 2 block.
        for (uint32_t cy = 0; cy * 2 < rows; ++cy)
            for (uint32_t cx = 0; cx * 2 < columns; ++cx)
            {
                int r = 0, g = 0, b = 0, n = 0;
                for (uint32_t dy = 0; dy < 2 && cy * 2 + dy < rows; ++dy)
                    for (uint32_t dx = 0; dx < 2 && cx * 2 + dx < columns; ++dx)
                    {
                        const uint32_t y = cy * 2 + dy, x = cx * 2 + dx;
                        const uint8_t* p = rgba.data() + (size_t(bottomUp ? height - 1u - y : y) * width + x) * 4u;
                        r += p[0], g += p[1], b += p[2], ++n;
                    }
                r /= n, g /= n, b /= n;
                const size_t at = size_t(cy) * (stride / 2) + cx;
                Planes[1][at] = uint8_t((-38 * r - 74 * g + 112 * b + 128) / 256 + 128);
                Planes[2][at] = uint8_t((112 * r - 94 * g - 18 * b + 128) / 256 + 128);
            }
    }

    // A frame's packet is taken out when the next frame comes (or at the end,
    // marked as the last), so the last packet carries the end-of-stream flag.
    bool EncodePending(bool last)
    {
        ogg_packet packet;
        int result;
        while ((result = th_encode_packetout(Theora, last ? 1 : 0, &packet)) > 0)
            ogg_stream_packetin(&VideoStream, &packet);
        PendingFrame = false;
        return result == 0 || Fail("the Theora encoder failed");
    }

    bool AddSilence(uint32_t frames)
    {
        std::vector<int16_t> silence(size_t(frames) * Channels, 0);
        return Analyse(silence.data(), frames);
    }

    bool Analyse(const int16_t* samples, uint32_t frames)
    {
        if (frames == 0)
            return true;
        float** buffer = vorbis_analysis_buffer(&VorbisDsp, int(frames));
        for (uint32_t i = 0; i < frames; ++i)
            for (uint32_t c = 0; c < Channels; ++c)
                buffer[c][i] = samples[size_t(i) * Channels + c] / 32768.0f;
        vorbis_analysis_wrote(&VorbisDsp, int(frames));
        SoundFrames += frames;
        return DrainSound();
    }

    bool DrainSound()
    {
        while (vorbis_analysis_blockout(&VorbisDsp, &VorbisBlock) == 1)
        {
            if (vorbis_analysis(&VorbisBlock, nullptr) != 0 || vorbis_bitrate_addblock(&VorbisBlock) != 0)
                return Fail("the Vorbis encoder failed");
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&VorbisDsp, &packet) == 1)
                ogg_stream_packetin(&SoundStream, &packet);
        }
        return true;
    }

    // Pages of both streams go out in the order of their times; while one
    // stream has nothing waiting, the other's pages wait for it (unless the
    // recording ends).
    bool WritePages(bool end)
    {
        TakePages(VideoStream, VideoPages, true, end);
        TakePages(SoundStream, SoundPages, false, end);
        while (!VideoPages.empty() || !SoundPages.empty())
        {
            std::deque<Page>* from;
            if (VideoPages.empty() || SoundPages.empty())
            {
                if (!end)
                    break;
                from = VideoPages.empty() ? &SoundPages : &VideoPages;
            }
            else
                from = VideoPages.front().Time <= SoundPages.front().Time ? &VideoPages : &SoundPages;
            const Page& page = from->front();
            if (!WriteBytes(page.Bytes.data(), long(page.Bytes.size())))
                return false;
            from->pop_front();
        }
        return true;
    }

    void TakePages(ogg_stream_state& stream, std::deque<Page>& pages, bool video, bool end)
    {
        ogg_page page;
        while (end ? ogg_stream_flush(&stream, &page) > 0 : ogg_stream_pageout(&stream, &page) > 0)
        {
            Page copy;
            copy.Bytes.assign(page.header, page.header + page.header_len);
            copy.Bytes.insert(copy.Bytes.end(), page.body, page.body + page.body_len);
            const ogg_int64_t granule = ogg_page_granulepos(&page);
            double& last = video ? LastVideoTime : LastSoundTime;
            if (granule >= 0)
                last = video ? th_granule_time(Theora, granule) : vorbis_granule_time(&VorbisDsp, granule);
            copy.Time = last;
            pages.push_back(std::move(copy));
        }
    }

    FILE* File = nullptr;
    uint32_t Fps = 30, Rate = 44100, Channels = 2;
    uint32_t Width = 0, Height = 0;
    th_enc_ctx* Theora = nullptr;
    std::vector<uint8_t> Planes[3];
    bool PendingFrame = false;
    uint64_t Frames = 0;
    ogg_stream_state VideoStream{}, SoundStream{};
    vorbis_info VorbisInfo{};
    vorbis_comment VorbisComment{};
    vorbis_dsp_state VorbisDsp{};
    vorbis_block VorbisBlock{};
    bool VorbisReady = false;
    bool Silent = true;
    uint64_t SoundFrames = 0;
    std::deque<Page> VideoPages, SoundPages;
    double LastVideoTime = 0.0, LastSoundTime = 0.0;
};

int Run(const std::string& output)
{
    char magic[8];
    uint32_t fps = 0, rate = 0, channels = 0, sound = 0;
    if (!ReadAll(magic, sizeof(magic)) || std::memcmp(magic, "BRREC001", 8) != 0 || !ReadU32(fps) ||
        !ReadU32(rate) || !ReadU32(channels) || !ReadU32(sound))
    {
        std::fprintf(stderr, "BrenilRecordEncoder: no recording header on the input\n");
        return 1;
    }
    if (fps == 0 || fps > 240 || rate < 8000 || rate > MAX_RATE || channels == 0 || channels > MAX_CHANNELS)
    {
        std::fprintf(stderr, "BrenilRecordEncoder: bad recording header (%u frames a second, %u Hz, %u channels)\n",
                     fps, rate, channels);
        return 1;
    }
    const std::string part = output + ".part";
    bool ok = false;
    {
        Encoder encoder;
        if (!encoder.Open(part, fps, rate, channels, sound == 0))
            return 1;
        std::vector<uint8_t> frame;
        std::vector<int16_t> samples;
        for (;;)
        {
            int kind = std::fgetc(stdin);
            if (kind == 'E')
            {
                ok = encoder.Finish();
                break;
            }
            if (kind == 'V')
            {
                uint32_t width = 0, height = 0;
                uint8_t bottomUp = 0;
                if (!ReadU32(width) || !ReadU32(height) || !ReadAll(&bottomUp, 1) || width == 0 || height == 0 ||
                    width > MAX_SIDE || height > MAX_SIDE)
                {
                    std::fprintf(stderr, "BrenilRecordEncoder: bad frame header\n");
                    break;
                }
                frame.resize(size_t(width) * height * 4u);
                if (!ReadAll(frame.data(), frame.size()))
                {
                    std::fprintf(stderr, "BrenilRecordEncoder: the input ends inside a frame\n");
                    break;
                }
                if ((!encoder.Started() && !encoder.Start(width, height)) ||
                    !encoder.AddFrame(frame, width, height, bottomUp != 0))
                    break;
                continue;
            }
            if (kind == 'A')
            {
                uint32_t frames = 0;
                if (!ReadU32(frames) || frames > MAX_SOUND_FRAMES)
                {
                    std::fprintf(stderr, "BrenilRecordEncoder: bad sound header\n");
                    break;
                }
                samples.resize(size_t(frames) * channels);
                if (!ReadAll(samples.data(), samples.size() * sizeof(int16_t)))
                {
                    std::fprintf(stderr, "BrenilRecordEncoder: the input ends inside sound\n");
                    break;
                }
                // The streams start together at the first frame: sound before
                // it is not part of the recording.
                if (encoder.Started() && !encoder.AddSound(samples.data(), frames))
                    break;
                continue;
            }
            std::fprintf(stderr, kind == EOF ? "BrenilRecordEncoder: the input ends before the recording's end\n"
                                             : "BrenilRecordEncoder: unknown input record\n");
            break;
        }
        if (ok)
            std::fprintf(stderr, "BrenilRecordEncoder: %llu frames written\n",
                         static_cast<unsigned long long>(encoder.GetFrames()));
    }
    if (!ok || std::rename(part.c_str(), output.c_str()) != 0)
    {
        std::remove(part.c_str());
        if (ok)
            std::fprintf(stderr, "BrenilRecordEncoder: cannot rename the file to %s\n", output.c_str());
        return 1;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !argv[1][0])
    {
        std::fprintf(stderr, "usage: BrenilRecordEncoder <output.ogv>\n");
        return 2;
    }
    return Run(argv[1]);
}
