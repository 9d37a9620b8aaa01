/*
 * Opens the animation's file, checks its magic number and hands the rest to XSIFileAnimation,
 * which keeps the decoded curves and keys.
 */
#include "Engine/Meshes/ResourceAnimation.h"

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/ResourceManager.h"

void ResourceAnimation::Preheat()
{
    if (GetName())
        FileSystem::SetPreheatRequest(GetName(), "bin", "Animations", 0);
}

bool ResourceAnimation::Load()
{
    FileReader file;
    if (!GetName() || !file.Open(GetName(), "bin", "Animations", 0))
        return false;
    gResourceManager.PreheatNextResource();
    const uint32_t size = file.GetSize();
    TemplateBinaryReader reader(file, size);
    uint32_t magic = 0;
    uint32_t version = 0;
    if (!reader.ReadU32(magic) || !reader.ReadU32(version) || magic != ANIMATION_FILE_MAGIC)
        return false;
    // XSIFileAnimation::Read refuses to run while buffers are held, so a reload releases the
    // earlier ones first. A wrong magic returns before this and leaves them untouched.
    Animation.Free();
    if (!reader.Read(&Stamp, 8) || !Animation.Read(reader, version))
    {
        GameConsole::PrintError(3, "Broken animation file %s", GetName());
        return false;
    }
    SetSize(size);
    return true;
}
