/*
 * Keeps a list of player profile names in memory, loads it from and saves it to a small binary
 * file, and owns the profile object of the logged-in player. ReadList and SaveProfileList mirror
 * each other, so a change of layout has to be made in both. Profiles are referred to by their
 * position in the list, with 255 standing for no profile. AddProfile and LogIn change memory
 * alone; the file follows when SaveProfileList or Shutdown runs.
 */
#include "Engine/Framework/GameDelegateProfilesModuleLocal.h"

#include <cstring>

#include "Core/FileSystem.h"
#include "Core/Memory.h"
#include "Engine/Framework/GamerProfile.h"

namespace
{
// Built by shifts, so neither the alignment of the buffer nor the byte order of the CPU matters:
// the bytes 01 02 00 00 give 1 + 2 * 256 = 513.
uint32_t ReadU32(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
           (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
}

void PutU32(uint8_t* out, uint32_t value)
{
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
    out[2] = static_cast<uint8_t>(value >> 16);
    out[3] = static_cast<uint8_t>(value >> 24);
}

// Reads the list from an open file whose every length is checked against
// the bytes that are left.
bool ReadList(FileReader& reader, DynArray<NameString>& names, uint32_t& lastIndex)
{
    // Bytes not yet consumed. A file with the single name "Ann" and index 0 has 15 bytes, and this
    // runs 15, 11, 7, 4, 0.
    uint32_t remaining = reader.GetSize();
    uint8_t word[4];
    auto readWord = [&](uint32_t& value) {
        if (remaining < 4 || !reader.Read(word, 4))
            return false;
        remaining -= 4;
        value = ReadU32(word);
        return true;
    };

    uint32_t count = 0;
    if (!readWord(count) || count > static_cast<uint32_t>(GameDelegateProfilesModuleLocal::MAX_PROFILES))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t length = 0;
        if (!readWord(length) || length > remaining)
            return false;
        if (length == 0)
        {
            names.Add(NameString());
            continue;
        }
        char local[513];
        // A name of up to 512 bytes fits in the local buffer with its terminator; a longer one
        // goes to the heap. The length has already been checked against the remaining bytes, so a
        // corrupt one cannot ask for more than the file holds.
        char* text = length < sizeof(local) ? local : static_cast<char*>(CountedMalloc(length + 1));
        const bool ok = text && reader.Read(text, length);
        if (ok)
        {
            text[length] = 0;
            names.Add(NameString(text));
        }
        if (text != local)
            MemoryFree(text);
        if (!ok)
            return false;
        remaining -= length;
    }
    // An empty list has no index after it; lastIndex then keeps the value the caller gave it.
    if (count > 0)
        return readWord(lastIndex);
    return true;
}
}  // namespace

GameDelegateProfilesModuleLocal::~GameDelegateProfilesModuleLocal()
{
    if (LoggedInProfile)
        LoggedInProfile->Release();
    LoggedInProfile = nullptr;
}

bool GameDelegateProfilesModuleLocal::IsIdle() { return !LoggedInProfile || !LoggedInProfile->IsSaving(); }

bool GameDelegateProfilesModuleLocal::Init()
{
    BR_ASSERT(!LoggedInProfile);
    BR_ASSERT(GetAvailableProfilesNumber()==0);
    return LoadProfileList();
}

bool GameDelegateProfilesModuleLocal::LoadProfileList()
{
    BR_ASSERT(!LoggedInProfile);
    ProjectFileWriter::RemoveStaleTemporary(ProfilesFileName);
    FileReader reader(ProfilesFileName, nullptr, "project", 0);
    if (!reader.IsOpen())
        return false;
    AvailableProfiles.Clear();
    LastLoggedInProfileIndex = INVALID_PROFILE_INDEX;

    if (!ReadList(reader, AvailableProfiles, LastLoggedInProfileIndex))
    {
        // A damaged list is dropped whole; the game adds its profile again.
        AvailableProfiles.Clear();
        LastLoggedInProfileIndex = INVALID_PROFILE_INDEX;
        return false;
    }
    // Only the index is dropped here: three names with a stored index of 7 load as three names and
    // INVALID_PROFILE_INDEX, and the load still succeeds.
    if (!BR_CHECK(LastLoggedInProfileIndex<unsigned(AvailableProfiles.Size()) ||
                  LastLoggedInProfileIndex==INVALID_PROFILE_INDEX))
        LastLoggedInProfileIndex = INVALID_PROFILE_INDEX;
    return true;
}

bool GameDelegateProfilesModuleLocal::SaveProfileList()
{
    ProjectFileWriter writer(ProfilesFileName);
    if (!writer.IsOpen())
        return false;
    uint8_t word[4];
    const uint32_t count = static_cast<uint32_t>(AvailableProfiles.Size());
    PutU32(word, count);
    writer.Write(word, 4);
    for (const NameString& name : AvailableProfiles)
    {
        const uint32_t length = name.IsEmpty() ? 0 : static_cast<uint32_t>(std::strlen(name.GetText()));
        PutU32(word, length);
        writer.Write(word, 4);
        writer.Write(name.GetText(), length);
    }
    if (count > 0)
    {
        PutU32(word, LastLoggedInProfileIndex);
        writer.Write(word, 4);
    }
    return writer.Commit();
}

int GameDelegateProfilesModuleLocal::FindProfile(const char* name) const
{
    const char* wanted = name ? name : "";
    for (int i = 0; i < AvailableProfiles.Size(); ++i)
        if (std::strcmp(AvailableProfiles[i].GetTextSafe(), wanted) == 0)
            return i;
    return -1;
}

bool GameDelegateProfilesModuleLocal::HasProfile(const char* name) const { return FindProfile(name) >= 0; }

bool GameDelegateProfilesModuleLocal::AddProfile(const char* name)
{
    // 255 names occupy the indexes 0 to 254, so no valid index equals INVALID_PROFILE_INDEX and a
    // saved count passes the limit in ReadList.
    if (AvailableProfiles.Size() > MAX_PROFILES - 1)
        return false;
    if (HasProfile(name))
        return false;
    AvailableProfiles.Add(NameString(name));
    return true;
}

bool GameDelegateProfilesModuleLocal::LogIn(const char* name, uint32_t extra)
{
    if (LoggedInProfile || AvailableProfiles.IsEmpty())
        return false;
    const int index = FindProfile(name);
    if (index < 0 || static_cast<uint32_t>(index) == INVALID_PROFILE_INDEX)
        return false;
    LoggedInProfile = CreateProfile();
    if (!BR_CHECK(LoggedInProfile))
        return false;
    LoggedInProfile->Init(AvailableProfiles[index], extra);
    // Set only once the profile object exists, so a failed login leaves the previous index in
    // place.
    LastLoggedInProfileIndex = static_cast<uint32_t>(index);
    return true;
}

void GameDelegateProfilesModuleLocal::Shutdown()
{
    // Saved first, because the steps below empty the list and reset the index that go into the
    // file.
    SaveProfileList();
    if (LoggedInProfile)
        LoggedInProfile->Release();
    LoggedInProfile = nullptr;
    AvailableProfiles.Clear();
    LastLoggedInProfileIndex = INVALID_PROFILE_INDEX;
}
