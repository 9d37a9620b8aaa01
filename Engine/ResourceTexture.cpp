/*
 * Turns a resource name into a path and folder, then either queues that file for preheating or
 * reads it whole into memory. Preheat and Load both go through ResolveFile with the same flags, so
 * the file asked for ahead is the one opened later.
 */
#include "Engine/ResourceTexture.h"

#include <cstdio>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/ResourceManager.h"

ResourceTexture::~ResourceTexture() { MemoryFree(Data); }

bool ResourceTexture::ResolveFile(char* path, uint32_t pathSize, const char*& directory) const
{
    const char* name = GetName();
    if (!name || !path || pathSize == 0)
        return false;
    const uint32_t flags = GetFlags();
    if (flags & RESOURCEFLAG_TEXTURE_FULLFILENAME)
    {
        directory = nullptr;
        const int n = std::snprintf(path, pathSize, "%s", name);
        // snprintf returns the length it wanted, so a name that would be cut short fails here
        // instead of naming another file.
        return n >= 0 && static_cast<uint32_t>(n) < pathSize;
    }
    directory = (flags & RESOURCEFLAG_LIGHTMAP) ? "scenes" : "textures";
    // The base name: without a patch part after the last '|' and without
    // the extension.
    char base[ResourceManager::MAX_NAME];
    const int n = std::snprintf(base, sizeof(base), "%s", name);
    if (n < 0 || static_cast<uint32_t>(n) >= sizeof(base))
        return false;
    // The patch part goes first, so that a dot inside it is not taken for the extension:
    // "a.tga|b.c" becomes "a.tga", then "a".
    if (char* bar = std::strrchr(base, '|'))
        *bar = 0;
    char* dot = std::strrchr(base, '.');
    char* slash = std::strrchr(base, '/');
    // A dot before the last slash belongs to a folder, so "v1.2/wall" stays whole.
    if (dot && (!slash || dot > slash))
        *dot = 0;
    if (gResourceManager.IsBinaryDataMode())
        return gResourceManager.ResolveSuffixedName(base, "texture", directory, path, pathSize);
    const int m = std::snprintf(path, pathSize, "%s", base);
    return m >= 0 && static_cast<uint32_t>(m) < pathSize;
}

void ResourceTexture::Preheat()
{
    char path[ResourceManager::MAX_NAME];
    const char* directory = nullptr;
    if (ResolveFile(path, sizeof(path), directory))
        FileSystem::SetPreheatRequest(path, (GetFlags() & RESOURCEFLAG_TEXTURE_FULLFILENAME) ? nullptr : "texture",
                                      directory, 0);
}

bool ResourceTexture::Load()
{
    char path[ResourceManager::MAX_NAME];
    const char* directory = nullptr;
    const bool fullName = (GetFlags() & RESOURCEFLAG_TEXTURE_FULLFILENAME) != 0;
    FileReader reader;
    if (!ResolveFile(path, sizeof(path), directory) ||
        !reader.Open(path, fullName ? nullptr : "texture", directory, 0))
    {
        GameConsole::PrintError(3, "Unable to open texture file %s", GetName() ? GetName() : "");
        return false;
    }
    gResourceManager.PreheatNextResource();
    // Tested before the old bytes are released: a file of 144 bytes or fewer leaves an earlier
    // load's data in place.
    if (reader.GetSize() <= HEADER_SIZE)
        return false;
    MemoryFree(Data);
    Data = ReadWholeFile(reader, DataSize);
    SetSize(DataSize);
    return Data != nullptr;
}
