/*
 * Maps paths inside a mount to files and directories of the device. Opening streams, testing for
 * files, listing a directory and asking for a physical path all go through
 * DirectoryMountPoint::Resolve first, which joins the path to the mount's directory and corrects
 * its case against what is on disk. The resolved path then goes to a physical or CRC stream, to a
 * directory iterator or into the caller's buffer. Nothing is cached between calls, so each one
 * looks at the disk again.
 */
#include "Core/MountPoint.h"

#include "Core/CrcFile.h"
#include "Core/FileSystem.h"
#include "Core/InputStream.h"
#include "Core/Memory.h"

#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>

MountPoint::MountPoint(const char* name) : Name(name ? name : "") {}

MountPoint::~MountPoint() {}

void MountPoint::Reserved()
{
    BR_ASSERT(false && "Not yet implemented!");
}

bool MountPoint::AddExtraFiles(const char*, uint32_t, uint32_t, uint32_t)
{
    return false;
}

// Splits at both slash kinds and compares whole components, so "a/../b" and "a\.." are caught
// while "a..b" and "..." pass. A null path has no components and gives false.
bool PathHasParentComponent(const char* path)
{
    if (!path)
        return false;
    const char* p = path;
    while (*p)
    {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return true;
        // At the end of the text p stays on the terminator, which ends the loop; stepping past it
        // would read beyond the string.
        p = *end ? end + 1 : end;
    }
    return false;
}

namespace
{
// stat follows symbolic links, so a link to a directory counts as one and a dangling link as
// missing. isDirectory is written only on success.
bool Exists(const std::string& path, bool* isDirectory = nullptr)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

// Finds `name` in `directory` ignoring ASCII case; exact matches were tried before.
bool FindNoCase(const std::string& directory, const std::string& name, std::string& found)
{
    // An empty directory stands for the root, matching the "/" that Resolve puts before each
    // component. If several entries differ only in case, the first one readdir delivers wins.
    DIR* dir = opendir(directory.empty() ? "/" : directory.c_str());
    if (!dir)
        return false;
    bool ok = false;
    while (dirent* entry = readdir(dir))
    {
        if (strcasecmp(entry->d_name, name.c_str()) == 0)
        {
            found = entry->d_name;
            ok = true;
            break;
        }
    }
    closedir(dir);
    return ok;
}

class DirectoryIterator : public MountPointIterator
{
public:
    DirectoryIterator(const std::string& directory, const char* pattern)
        : Directory(directory), Pattern(pattern && *pattern ? pattern : "*")
    {
        // A failed opendir leaves Dir null: IsValid then reports false and GetNextFileName returns
        // null.
        Dir = opendir(directory.c_str());
    }
    ~DirectoryIterator() override
    {
        if (Dir)
            closedir(Dir);
    }
    bool IsValid() const override { return Dir != nullptr; }
    const char* GetNextFileName() override
    {
        if (!Dir)
            return nullptr;
        while (dirent* entry = readdir(Dir))
        {
            // Matching is case-sensitive here, unlike path lookup. With flags 0 a leading dot is
            // not special, so "*" also returns "." and "..".
            if (fnmatch(Pattern.c_str(), entry->d_name, 0) != 0)
                continue;
            // Copied because the next readdir may overwrite the entry; the returned pointer refers
            // to this copy.
            Current = entry->d_name;
            bool isDirectory = false;
            CurrentIsDirectory = Exists(Directory + "/" + Current, &isDirectory) && isDirectory;
            return Current.c_str();
        }
        return nullptr;
    }
    bool IsDirectory() override { return CurrentIsDirectory; }

private:
    DIR* Dir = nullptr;
    std::string Directory;
    std::string Pattern;
    std::string Current;
    bool CurrentIsDirectory = false;
};
}  // namespace

DirectoryMountPoint::DirectoryMountPoint(const char* name, const char* directory) : MountPoint(name)
{
    Directory = directory ? directory : "";
    for (char& c : Directory)
        if (c == '\\')
            c = '/';
    // Set without looking at the disk; a missing directory only shows when paths are resolved.
    Valid = true;
}

// With Directory "/data" and only "/data/gfx/A.png" on disk, "/Gfx/a.png" fails the exact test,
// then the walk turns "Gfx" into "gfx" and "a.png" into "A.png".
bool DirectoryMountPoint::Resolve(const char* path, bool forWriting, std::string& out) const
{
    if (!path || PathHasParentComponent(path))
        return false;
    std::string exact = Directory;
    if (*path != '/')
        exact += '/';
    exact += path;
    if (Exists(exact))
    {
        out = exact;
        return true;
    }

    // Walk the components, taking the exact name where it exists and otherwise
    // the first entry that matches ignoring case.
    std::string resolved = Directory;
    const char* p = path;
    while (*p == '/')
        ++p;
    while (*p)
    {
        const char* end = std::strchr(p, '/');
        const std::string component = end ? std::string(p, end) : std::string(p);
        // A single trailing slash still makes this the last component, so "new/" may name
        // something that does not exist yet when writing.
        const bool last = !end || !end[1];
        if (!component.empty())
        {
            std::string candidate = resolved + "/" + component;
            if (!Exists(candidate))
            {
                std::string found;
                if (FindNoCase(resolved, component, found))
                    candidate = resolved + "/" + found;
                else if (!(forWriting && last))
                    return false;
            }
            // The next component is searched in the directory as spelled on disk, so a corrected
            // case carries forward.
            resolved = candidate;
        }
        if (!end)
            break;
        p = end + 1;
    }
    out = resolved;
    return true;
}

bool DirectoryMountPoint::FileExists(const char* path)
{
    std::string full;
    if (!Resolve(path, false, full))
        return false;
    // Opening the file, not just finding its name, decides the answer.
    FILE* file = OpenRegularFileForReading(full.c_str());
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

InputStream* DirectoryMountPoint::OpenInputStream(const char* path, uint32_t flags)
{
    std::string full;
    if (!Resolve(path, false, full))
        return nullptr;
    if (flags & FILESYSTEMFLAG_CRC)
        return new CrcFileInputStream(full.c_str());
    return new PhysicalFileInputStream(full.c_str());
}

OutputStream* DirectoryMountPoint::OpenOutputStream(const char* path, uint32_t flags)
{
    std::string full;
    // An existing file whose name differs only in case is reused; otherwise the new name is kept
    // as given, but its parent directories must already exist.
    if (!Resolve(path, true, full))
        return nullptr;
    if (flags & FILESYSTEMFLAG_CRC)
        return new CrcFileOutputStream(full.c_str());
    return new PhysicalFileOutputStream(full.c_str());
}

MountPointIterator* DirectoryMountPoint::CreateFileIterator(const char* path, const char* pattern)
{
    std::string full;
    if (!Resolve(path ? path : "", false, full))
        return nullptr;
    return new DirectoryIterator(full, pattern);
}

bool DirectoryMountPoint::GetPhysicalPath(const char* path, char* buffer, uint32_t bufferSize)
{
    if (!buffer || !bufferSize)
        return false;
    if (!path || PathHasParentComponent(path))
        return false;
    // Names that do not exist yet (directories about to be created) stay as given.
    std::string full;
    // Fails here only when a component before the last has no match, since null and ".." paths
    // were refused above.
    if (!Resolve(path, true, full))
    {
        full = Directory;
        if (*path != '/')
            full += '/';
        full += path;
    }
    std::snprintf(buffer, bufferSize, "%s", full.c_str());
    return true;
}
