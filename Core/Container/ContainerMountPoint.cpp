/*
 * Serves files out of packed containers by filling consecutive slots, each pairing a data file
 * with its loaded index. The constructor and AddExtraFiles both go through AddContainerFiles,
 * which fills the slots and registers the data files with the file reader. FileExists and
 * OpenInputStream share FindEntry, whose slot number then picks the index, path and container id
 * for the stream. The per-slot arrays therefore have to stay in step, and only slots below
 * ContainerFileNum count as filled.
 */
#include "Core/Container/ContainerMountPoint.h"

#include "Core/Container/FileSystemInputStream.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"

#include <sys/stat.h>

#include <cstdio>

ContainerMountPoint::ContainerMountPoint(const char* name, const char* dataFilePath, uint32_t containerId,
                                         uint32_t hashMultiplier, uint32_t extraFileCount)
    : MountPoint(name)
{
    Valid = AddContainerFiles(dataFilePath, containerId, hashMultiplier, extraFileCount);
}

ContainerMountPoint::~ContainerMountPoint()
{
    // The reader lets go of the data files with the mount.
    for (uint32_t slot = 0; slot < ContainerFileNum; ++slot)
    {
        bool seen = false;
        // Slots filled by one call share a container id, so an id is closed only at its first
        // slot. With ids 5, 5, 7 the reader is asked to close 5 and then 7.
        for (uint32_t earlier = 0; earlier < slot; ++earlier)
            seen = seen || ContainerIds[earlier] == ContainerIds[slot];
        if (!seen)
            PhysicalFileReader::Get().CloseContainer(ContainerIds[slot]);
    }
}

bool ContainerMountPoint::AddContainerFiles(const char* dataFilePath, uint32_t containerId, uint32_t hashMultiplier,
                                            uint32_t extraFileCount)
{
    if (!BR_CHECK(ContainerFileNum < MAX_CONTAINER_FILE_NUM))
        return false;
    if (!BR_CHECK(containerId<CONTAINER_MAX) || !dataFilePath)
        return false;
    std::string base = dataFilePath;
    for (char& c : base)
        if (c == '\\')
            c = '/';
    // The extra names replace ".dat", the index names "dat".
    if (base.size() < 4)
        return false;

    // One slot goes to the base file, the rest to extras. With four slots, two of them filled, a
    // request for 5 extras gives 2 + 1 + 5 = 8 and is cut to 1.
    if (ContainerFileNum + 1 + extraFileCount > MAX_CONTAINER_FILE_NUM)
    {
        // The engine asks for more extra files than a mount holds at every
        // mount: only an extra file that is there and left out is a fault
        // of the data worth a warning.
        extraFileCount = MAX_CONTAINER_FILE_NUM - 1 - ContainerFileNum;
        // Extra files are numbered by slot, so the first name that can never get a slot carries
        // the maximum itself, "_004.dat" for four slots.
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "_%03u.dat", MAX_CONTAINER_FILE_NUM);
        struct stat left;
        if (stat((base.substr(0, base.size() - 4) + suffix).c_str(), &left) == 0)
            GameConsole::PrintWarning(2, "More than MAX_CONTAINER_FILE_NUM container files required");
    }

    const uint32_t first = ContainerFileNum;
    const uint32_t last = first + extraFileCount;
    uint32_t loaded = 0;
    // The first slot takes the base name and `last` is inclusive. Any failure ends the loop, which
    // keeps the filled slots free of gaps; FindEntry relies on that.
    for (uint32_t slot = first; slot <= last; ++slot)
    {
        std::string dataPath = base;
        if (slot != first)
        {
            // The number is the slot within the whole mount, not a count from this base name.
            // "main.dat" added to an empty mount continues with "main_001.dat"; added when two
            // slots are filled, it takes slot 2 and continues with "main_003.dat".
            char suffix[16];
            std::snprintf(suffix, sizeof(suffix), "_%03u.dat", slot);
            dataPath = base.substr(0, base.size() - 4) + suffix;
        }
        const std::string indexPath = dataPath.substr(0, dataPath.size() - 3) + "idx";

        // Entries are checked against the data file's size; without a data
        // file there is nothing to read.
        struct stat info;
        if (stat(dataPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            break;
        ContainerIndex& index = Indexes[slot];
        index.SetHashMultiplier(hashMultiplier);
        if (!index.Load(indexPath.c_str(), static_cast<uint64_t>(info.st_size)))
            break;
        DataFilePaths[slot] = dataPath;
        IndexFilePaths[slot] = indexPath;
        ContainerIds[slot] = containerId;
        // Registration comes after the index has loaded, so the reader is never given a data file
        // whose entries failed their checks.
        PhysicalFileReader::Get().RegisterContainerFile(containerId, slot, dataPath.c_str());
        ++loaded;
    }
    // The count moves only here, once all slots of this call are filled in.
    ContainerFileNum += loaded;
    return loaded > 0;
}

bool ContainerMountPoint::AddExtraFiles(const char* dataFilePath, uint32_t containerId, uint32_t hashMultiplier,
                                        uint32_t extraFileCount)
{
    if (ContainerFileNum >= MAX_CONTAINER_FILE_NUM)
    {
        GameConsole::PrintWarning(2, "AddExtraFiles failed - too many containers already added");
        return false;
    }
    // The result is not passed on: true means the mount had room, not that a file was added.
    AddContainerFiles(dataFilePath, containerId, hashMultiplier, extraFileCount);
    return true;
}

int ContainerMountPoint::FindEntry(const char* path, ContainerIndexEntry& entry) const
{
    // Walks from the newest slot down so that later files override earlier ones. The signed
    // counter lets the loop end below zero, and an empty mount starts at -1 and finds nothing.
    for (int slot = static_cast<int>(ContainerFileNum) - 1; slot >= 0; --slot)
        if (Indexes[slot].Find(path, entry))
            return slot;
    return -1;
}

bool ContainerMountPoint::FileExists(const char* path)
{
    ContainerIndexEntry entry;
    return FindEntry(path, entry) >= 0;
}

InputStream* ContainerMountPoint::OpenInputStream(const char* path, uint32_t)
{
    ContainerIndexEntry entry;
    const int slot = FindEntry(path, entry);
    if (slot < 0)
        return nullptr;
    // The index header names one compression kind for the whole file, but each entry has its own
    // flag. An unflagged entry gets kind 0 and is read as plain bytes.
    const uint8_t kind = entry.Compressed ? Indexes[slot].GetCompressionKind() : 0;
    return new FileSystemInputStream(entry, kind, DataFilePaths[slot].c_str(), ContainerIds[slot],
                                     static_cast<uint32_t>(slot));
}
