#include "Engine/Meshes/ResourceAnimation.h"

#include "Core/FileSystem.h"
#include "Core/Memory.h"
#include "Engine/Scene/ResourceManager.h"

ResourceAnimation::~ResourceAnimation() { MemoryFree(Data); }

void ResourceAnimation::Preheat()
{
    if (GetName())
        FileSystem::SetPreheatRequest(GetName(), "bin", "Animations", 0);
}

bool ResourceAnimation::Load()
{
    FileReader reader;
    if (!GetName() || !reader.Open(GetName(), "bin", "Animations", 0))
        return false;
    gResourceManager.PreheatNextResource();
    MemoryFree(Data);
    Data = ReadWholeFile(reader, DataSize);
    SetSize(DataSize);
    return Data != nullptr;
}
