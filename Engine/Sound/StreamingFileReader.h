// StreamingFileReader: readers that stream music, voices and video from disk
// through a cyclic buffer that the resource loader thread refills.
#pragma once

class StreamingFileReader
{
public:
    // Refills the buffer of every live streaming reader: completely when
    // asked, else down to a quarter of the buffer. Loader thread.
    static void RefillAll(bool complete);
};
