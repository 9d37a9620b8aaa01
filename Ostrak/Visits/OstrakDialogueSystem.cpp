#include "Ostrak/Visits/OstrakDialogueSystem.h"

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"

const char* const OstrakDialogueSystem::FILE_NAME = "Dialogues.bin";
OstrakDialogueSystem gOstrakDialogueSystem;

bool OstrakDialogueSystem::Load()
{
    Clear();
    FileReader reader("Dialogues", "bin", "common", 0);
    if (!reader.IsOpen())
        return false;
    return LoadFromReader(reader);
}

bool OstrakDialogueSystem::LoadFromReader(FileReader& reader)
{
    Clear();
    if (!reader.IsOpen())
        return false;
    const uint32_t size = reader.GetSize();
    if (size > MAX_FILE_SIZE)
    {
        GameConsole::PrintError(2, "Dialogues: %u bytes is above the limit of %u", size, MAX_FILE_SIZE);
        return false;
    }
    Data.Resize(static_cast<int>(size));
    if (size && !reader.Read(Data.GetData(), size))
    {
        GameConsole::PrintError(2, "Dialogues: the file ends before its %u bytes", size);
        Clear();
        return false;
    }
    return true;
}
