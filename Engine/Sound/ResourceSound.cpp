#include "Engine/Sound/ResourceSound.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Framework/ProjectConfig.h"
#include "Engine/Scene/ResourceManager.h"
#include "Engine/Scene/SysMemPool.h"

namespace
{
// The name without its extension into `base`; the extension or null.
const char* SplitExtension(const char* name, char* base, size_t baseSize)
{
    const char* dot = std::strrchr(name, '.');
    const char* slash = std::strrchr(name, '/');
    if (!dot || (slash && dot < slash))
        return nullptr;
    const size_t length = static_cast<size_t>(dot - name);
    if (length >= baseSize)
        return nullptr;
    std::memcpy(base, name, length);
    base[length] = 0;
    return dot + 1;
}
}  // namespace

ResourceSound::~ResourceSound() { MemoryFree(Data); }

void ResourceSound::Preheat()
{
    char base[ResourceManager::MAX_NAME];
    const char* extension = GetName() ? SplitExtension(GetName(), base, sizeof(base)) : nullptr;
    if (extension)
        FileSystem::SetPreheatRequest(base, strcasecmp(extension, "ogg") == 0 ? "ogg" : "adpcm", "sounds", 0);
}

bool ResourceSound::Load()
{
    char base[ResourceManager::MAX_NAME];
    const char* extension = GetName() ? SplitExtension(GetName(), base, sizeof(base)) : nullptr;
    if (!extension)
        return false;
    FileReader reader;
    if (strcasecmp(extension, "ogg") == 0)
    {
        if (!reader.Open(GetName(), nullptr, "sounds", 0))
            return false;
    }
    else if (strcasecmp(extension, "wav") == 0)
    {
        if (!reader.Open(base, "adpcm", "sounds", 0))
        {
            if (!reader.Open(GetName(), nullptr, "sounds", 0))
                return false;
            GameConsole::PrintWarning(6, "Playing WAV sound file. This is a real waste of precious RAM! Please convert "
                                         "into ADPCM with WavToADPCM.bat utility");
        }
    }
    else
        return false;
    gResourceManager.PreheatNextResource();
    MemoryFree(Data);
    Data = ReadWholeFile(reader, DataSize);
    SetSize(DataSize);
    return Data != nullptr;
}

// The sound pool ("Sound pool MB" mebibytes, 16-byte aligned) lives as long
// as the sound class table.
void ResourceSound::InitMemoryPool() { gSoundMemoryPool.Start(gProjectConfig.GetSoundPoolMB()); }
void ResourceSound::FreeMemory() { gSoundMemoryPool.Stop(); }
void ResourceSound::LogMemoryPool() { gSoundMemoryPool.Dump(); }

ResourceSoundClassTable::~ResourceSoundClassTable()
{
    // The resources go before the pool their data lives in.
    DeleteAllResources();
    ResourceSound::FreeMemory();
}
