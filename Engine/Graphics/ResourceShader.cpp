/*
 * Turns a shader resource's name into source text and gives that text to a shader object. Load and
 * Reload both go through LoadSource to BuildSource, which writes the name's options as #define
 * lines ahead of the family's source file and lets ResolveIncludes expand the includes in place.
 * Load makes a new shader object, while Reload keeps the existing one and passes it new text only
 * if the source or an include has changed. Stamps decide this: one for the definition file, one
 * for the source and one for each recorded include. Text travels as a CountedMalloc block with its
 * length, NUL-terminated.
 */
#include "Engine/Graphics/ResourceShader.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Renderer/BrenilRendererStreamingInterface.h"
#include "Engine/Graphics/ShaderManager.h"
#include "Engine/Graphics/ShaderObject.h"

namespace
{
const char INCLUDE_DIRECTIVE[] = "#include";
const uint32_t INCLUDE_DIRECTIVE_LENGTH = sizeof(INCLUDE_DIRECTIVE) - 1;

// The render thread deletes shader objects; when it is gone there is nobody
// left to use the object, so it goes at once.
void DestroyShaderObject(ShaderObject* object)
{
    if (!object)
        return;
    if (gBrenilRenderer.IsRunning())
        BrenilRendererStreamingInterface::DestroyObjectJob(object, false);
    else
        object->DeleteRendererObject();
}

// First occurrence of `what` in [text + from, text + length); -1 when none.
int64_t Find(const char* text, uint32_t length, uint32_t from, const char* what, uint32_t whatLength)
{
    // Testing from first keeps the unsigned subtraction from wrapping round.
    if (from > length || length - from < whatLength)
        return -1;
    const void* hit = memmem(text + from, length - from, what, whatLength);
    return hit ? static_cast<const char*>(hit) - text : -1;
}

// A whole file into a CountedMalloc block with a NUL after it; false when the
// file is larger than `limit` or cannot be read.
bool ReadFileText(FileReader& reader, uint32_t limit, char*& text, uint32_t& length)
{
    // An empty file is a success and yields an empty string; on failure text is null, though
    // length may still hold the file's size.
    text = nullptr;
    length = reader.GetSize();
    if (length > limit)
        return false;
    text = static_cast<char*>(CountedMalloc(length + 1));
    if (length && !reader.Read(text, length))
    {
        MemoryFree(text);
        text = nullptr;
        return false;
    }
    text[length] = 0;
    return true;
}

// Splits an include name into the directory under the root and the file name.
void IncludeDirectory(const char* rootDirectory, const char* name, char* directory, size_t directorySize,
                      const char*& fileName)
{
    // With the root "root", "common/light.h" gives "root/common" and "light.h", while plain
    // "light.h" gives "root/" and "light.h". The file name points into the given name, which
    // therefore has to outlive it.
    const char* lastSlash = std::strrchr(name, '/');
    if (lastSlash)
    {
        std::snprintf(directory, directorySize, "%s/%.*s", rootDirectory, static_cast<int>(lastSlash - name), name);
        fileName = lastSlash + 1;
    }
    else
    {
        std::snprintf(directory, directorySize, "%s/", rootDirectory);
        fileName = name;
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// ShaderIncludeRecord

ShaderIncludeRecord::~ShaderIncludeRecord()
{
    MemoryFree(Names);
    Names = nullptr;
}

// Walks the '|'-separated names in step with Stamps. Empty entries use up no stamp: "a.h||b.h"
// compares a.h with Stamps[0] and b.h with Stamps[1]. A name that is too long, cannot be opened or
// has no stamp counts as changed, which leads Reload to build the source again.
bool ShaderIncludeRecord::AreIncludesUnchanged() const
{
    if (!Names || !Names[0])
        return true;
    int index = 0;
    for (const char* p = Names; *p;)
    {
        if (*p == '|')
        {
            ++p;
            continue;
        }
        const char* end = std::strchr(p, '|');
        const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        char name[4096];
        if (length >= sizeof(name))
            return false;
        std::memcpy(name, p, length);
        name[length] = 0;
        FileReader reader(name, nullptr, ShaderManager::GetShaderSourceRoot(), 0);
        if (!reader.IsOpen() || index >= Stamps.Size() || reader.GetStreamValue() != Stamps[index])
            return false;
        ++index;
        p += length;
    }
    return true;
}

// ---------------------------------------------------------------------------
// ResourceShader

ResourceShader::ResourceShader(const char* name) : Resource(name)
{
    // Only the first two letters after the last dot count, in either case, so "vs", "VS" and "vsh"
    // all select the vertex type.
    const char* dot = GetName() ? std::strrchr(GetName(), '.') : nullptr;
    if (dot && strncasecmp(dot + 1, "vs", 2) == 0)
        Type = SHADERTYPE_VERTEX;
    else if (dot && strncasecmp(dot + 1, "ps", 2) == 0)
        Type = SHADERTYPE_PIXEL;
    else
        BR_ASSERT(false);
}

ResourceShader::~ResourceShader()
{
    DestroyShaderObject(Shader);
    Shader = nullptr;
    delete Includes;
    Includes = nullptr;
}

// Answers null for a shader of the other type, so a caller may ask for either kind without
// checking the type first.
ShaderObject* ResourceShader::GetVertexShader() const
{
    if (Type != SHADERTYPE_VERTEX)
        return nullptr;
    BR_ASSERT(!Shader || Shader->IsVertexShader());
    return Shader;
}

ShaderObject* ResourceShader::GetPixelShader() const
{
    if (Type != SHADERTYPE_PIXEL)
        return nullptr;
    BR_ASSERT(!Shader || Shader->IsPixelShader());
    return Shader;
}

bool ResourceShader::Load()
{
    // The previous object is given up before its successor exists, so a failed load does not bring
    // the old shader back.
    DestroyShaderObject(Shader);
    Shader = nullptr;
    if (Type == SHADERTYPE_VERTEX)
        Shader = new VertexShaderObject(this);
    else if (Type == SHADERTYPE_PIXEL)
        Shader = new PixelShaderObject(this);
    else
        return false;

    char* text = nullptr;
    uint32_t length = 0;
    // Without a previous stamp the source is always built, never reported as unchanged.
    if (!LoadSource(this, text, length, nullptr))
        return false;
    Shader->HandOverToRenderThread();
    Shader->Create(text, length);
    // Reload compares this stamp with the manager's current one and refuses to work once they
    // differ.
    DefinitionStamp = gShaderManager.GetDefinitionStamp();
    return Shader != nullptr;
}

// Replaces the source inside the existing shader object, so pointers to that object stay valid.
// Every early return leaves the object as it was.
void ResourceShader::Reload()
{
    if (gShaderManager.GetDefinitionStamp() != DefinitionStamp)
    {
        GameConsole::PrintError(
            5, "Cannot reload shader %s because definition file has changed. Please restart the application.",
            GetName() ? GetName() : "");
        return;
    }
    if (!BR_CHECK(Shader))
        return;
    // The source's own stamp says nothing about its includes. When one of them has changed, the
    // stamp is withheld below, so that an untouched source file is still built again. A shader
    // without an include record counts as unchanged here.
    const bool includesUnchanged = !Includes || Includes->AreIncludesUnchanged();
    char* text = nullptr;
    uint32_t length = 0;
    // False covers both an unchanged source and a failed build; either way there is no text to
    // pass on.
    if (!LoadSource(this, text, length, includesUnchanged ? &SourceStamp : nullptr))
        return;
    WriteCompiledCache(text, length);
    if (Type == SHADERTYPE_VERTEX)
        BR_ASSERT(Shader->IsVertexShader());
    else
        BR_ASSERT(Shader->IsPixelShader());
    Shader->Create(text, length);
}

bool ResourceShader::LoadSource(const ResourceShader* shader, char*& text, uint32_t& length,
                                const uint64_t* previousStamp)
{
    text = nullptr;
    length = 0;
    if (!shader || !shader->GetName())
        return false;
    return BuildSource(shader->GetName(), shader->Type, text, length, previousStamp);
}

// On true the caller receives a CountedMalloc block, on false a null text and a length of 0. False
// also means "unchanged" when a previous stamp was given. The name's part before the first '/'
// selects the file: "Light/x.ps" reads light.fsh, and the whole name is what selects the options.
bool ResourceShader::BuildSource(const char* name, uint32_t type, char*& text, uint32_t& length,
                                 const uint64_t* previousStamp)
{
    text = nullptr;
    length = 0;
    const char* extension = type == SHADERTYPE_VERTEX ? "vsh" : type == SHADERTYPE_PIXEL ? "fsh" : nullptr;
    if (!extension || !name)
        return false;

    // The source file is the family name in lower case.
    char family[256];
    size_t familyLength = 0;
    for (; name[familyLength] && name[familyLength] != '/' && familyLength < sizeof(family) - 1; ++familyLength)
        family[familyLength] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[familyLength])));
    family[familyLength] = 0;

    FileReader reader(family, extension, ShaderManager::GetShaderSourceRoot(), 0);
    if (!reader.IsOpen())
    {
        GameConsole::PrintError(2, "Unable to load shader source: %s.%s", family, extension);
        return false;
    }
    DynArray<ShaderOptionName> options;
    if (!gShaderManager.ResolveShaderFile(name, options, false))
        return false;
    // A stamp of 0 was never taken from a file, so it tells nothing.
    if (previousStamp && *previousStamp != 0 && reader.GetStreamValue() == *previousStamp)
        return false;  // unchanged

    // Counts exactly what the sprintf loop below writes: 8 characters for "#define ", the option
    // and a newline. The option FOG takes 8 + 3 + 1 = 12. Both loops have to skip the same empty
    // options, or the file text would not fit the rest of the block.
    uint64_t prefixLength = 0;
    for (int i = 0; i < options.Size(); ++i)
        if (options[i].Text[0])
            prefixLength += 8 + std::strlen(options[i].Text) + 1;
    const uint32_t fileSize = reader.GetSize();
    // An empty source file is a failure here, unlike an empty include. The sum is formed in 64
    // bits and tested before it is narrowed.
    if (fileSize == 0 || prefixLength + fileSize > MAX_SOURCE_SIZE)
        return false;

    const uint32_t total = static_cast<uint32_t>(prefixLength) + fileSize;
    char* buffer = static_cast<char*>(CountedMalloc(total + 1));
    char* p = buffer;
    for (int i = 0; i < options.Size(); ++i)
        if (options[i].Text[0])
            p += std::sprintf(p, "#define %s\n", options[i].Text);
    // The file starts on the NUL that the last sprintf left, so the defines and the source form
    // one string.
    if (!reader.Read(p, fileSize))
    {
        MemoryFree(buffer);
        return false;
    }
    buffer[total] = 0;
    length = total;
    // May replace the block and its length, both passed by reference. Its answer is not passed on:
    // a missing include is logged, and the remaining text still goes to the caller.
    ResolveIncludes(buffer, length, ShaderManager::GetShaderSourceRoot());
    text = buffer;
    return true;
}

// Expands one directive per round until none is left, and answers whether every quoted include
// went in. The text has to be a CountedMalloc block, since each round frees it and puts a new one
// in its place. The search is purely textual: a directive inside a comment or an inactive #if is
// expanded as well.
bool ResourceShader::ResolveIncludes(char*& text, uint32_t& length, const char* rootDirectory)
{
    if (!text)
        return false;
    if (!rootDirectory)
        rootDirectory = "";
    bool complete = true;
    // Ends of the inserted texts that enclose the current search position,
    // innermost last: their count is the include depth there.
    DynArray<uint32_t> openInserts;
    uint32_t from = 0;
    for (;;)
    {
        const int64_t found = Find(text, length, from, INCLUDE_DIRECTIVE, INCLUDE_DIRECTIVE_LENGTH);
        if (found < 0)
            break;
        const uint32_t position = static_cast<uint32_t>(found);
        // Inserts that end at or before this directive no longer enclose it. An inner insert never
        // ends after an outer one, so popping from the back is enough.
        while (openInserts.Size() > 0 && openInserts[openInserts.Size() - 1] <= position)
            openInserts.Resize(openInserts.Size() - 1);

        // The line runs to the next newline; the tail starts after it.
        const int64_t newline = Find(text, length, position, "\n", 1);
        const uint32_t lineEnd = newline < 0 ? length : static_cast<uint32_t>(newline);
        const uint32_t tailStart = newline < 0 ? length : lineEnd + 1;

        char* inserted = nullptr;
        uint32_t insertedLength = 0;
        bool insert = false;
        const char* firstQuote = static_cast<const char*>(std::memchr(text + position, '"', lineEnd - position));
        const char* lastQuote = nullptr;
        // Scans back from the line's end. A lone quote is found as both first and last and is
        // rejected below; such a line, like one without quotes, is dropped without an insert and
        // without making the result false.
        for (const char* q = text + lineEnd; firstQuote && q > firstQuote && !lastQuote; --q)
            if (q[-1] == '"')
                lastQuote = q - 1;
        if (firstQuote && lastQuote && lastQuote != firstQuote)
        {
            char name[1024];
            const size_t nameLength = static_cast<size_t>(lastQuote - firstQuote - 1);
            std::snprintf(name, sizeof(name), "%.*s", static_cast<int>(nameLength), firstQuote + 1);
            char directory[2048];
            const char* fileName = name;
            IncludeDirectory(rootDirectory, name, directory, sizeof(directory), fileName);

            // Stops a file that includes itself, directly or through others: at the limit the
            // directive is removed instead of expanded, so the loop still comes to an end.
            if (openInserts.Size() >= static_cast<int>(MAX_INCLUDE_DEPTH))
            {
                GameConsole::PrintError(3, "Unable to include: %s (nested deeper than %u files)", fileName,
                                        MAX_INCLUDE_DEPTH);
                complete = false;
            }
            else
            {
                FileReader reader(fileName, nullptr, directory, 0);
                if (!reader.IsOpen())
                {
                    GameConsole::PrintError(3, "Unable to include: %s (path: %s)", fileName, directory);
                    std::strncat(directory, "../../Shaders/", sizeof(directory) - std::strlen(directory) - 1);
                    reader.Open(fileName, nullptr, directory, 0);
                    if (!reader.IsOpen())
                        GameConsole::PrintError(3, "Unable to include: %s (path: %s)", fileName, directory);
                }
                if (reader.IsOpen())
                    insert = ReadFileText(reader, MAX_SOURCE_SIZE, inserted, insertedLength);
                complete = complete && insert;
            }
        }

        // before + inserted + "\n" + tail, or before + tail when nothing goes in.
        const uint64_t newLength =
            static_cast<uint64_t>(position) + (insert ? insertedLength + 1 : 0) + (length - tailStart);
        // The text and length are still those of the previous round here, so the caller keeps a
        // valid block with the remaining directives unexpanded.
        if (newLength > MAX_SOURCE_SIZE)
        {
            GameConsole::PrintError(3, "Shader source grows past %u bytes while including; includes stop here",
                                    MAX_SOURCE_SIZE);
            MemoryFree(inserted);
            return false;
        }
        char* expanded = static_cast<char*>(CountedMalloc(newLength + 1));
        std::memcpy(expanded, text, position);
        uint32_t at = position;
        if (insert)
        {
            std::memcpy(expanded + at, inserted, insertedLength);
            at += insertedLength;
            // The added newline keeps an include without a final line break from running into the
            // tail. It also means that a directive's line inside an insert ends within that
            // insert.
            expanded[at++] = '\n';
        }
        std::memcpy(expanded + at, text + tailStart, length - tailStart);
        expanded[newLength] = 0;
        MemoryFree(inserted);
        MemoryFree(text);

        // For "A\n#include \"x\"\nB" with x holding "XY", position is 2, tailStart 15 and length
        // 16. The new length is 2 + 3 + 1 = 6, so delta is -10, and an enclosing insert that ended
        // at 15 now ends at 5.
        const int64_t delta = static_cast<int64_t>(newLength) - static_cast<int64_t>(length);
        for (int i = 0; i < openInserts.Size(); ++i)
            openInserts[i] = static_cast<uint32_t>(openInserts[i] + delta);
        // Added after the shift because this end is already an offset in the new text: 2 + 2 + 1 =
        // 5 in the example.
        if (insert)
            openInserts.Add(position + insertedLength + 1);
        text = expanded;
        length = static_cast<uint32_t>(newLength);
        // Everything before the expanded line holds no directive, except one
        // that the inserted text may complete across the join.
        from = position > INCLUDE_DIRECTIVE_LENGTH ? position - INCLUDE_DIRECTIVE_LENGTH : 0;
    }
    return complete;
}

// Stores the expanded text with the stamps it belongs to. A name without a '/' has no family
// directory and is not cached; a file that cannot be opened is passed over silently.
void ResourceShader::WriteCompiledCache(const char* text, uint32_t length) const
{
    const char* name = GetName();
    const char* slash = name ? std::strchr(name, '/') : nullptr;
    if (!slash)
        return;
    char family[256];
    std::snprintf(family, sizeof(family), "%.*s", static_cast<int>(slash - name), name);
    const char* directory = gShaderManager.GetCompiledShaderDirectory();
    // The writer opens the full name, family part included, so that directory is created first.
    FileSystem::CreateDirectory(family, directory);
    FileWriter writer(name, nullptr, directory, 0);
    if (!writer.IsOpen())
        return;
    const uint32_t magic = 0xF3981BD6u;
    const uint32_t version = 4;
    const uint64_t definitionStamp = gShaderManager.GetDefinitionStamp();
    // Without an include record both counts are 0 but are still written, so the fields keep their
    // order. A text of 100 bytes then makes a file of 4 + 4 + 8 + 8 + 4 + 100 + 4 + 4 = 136 bytes.
    const uint32_t includeLength = Includes && Includes->Names ? static_cast<uint32_t>(std::strlen(Includes->Names)) : 0;
    const uint32_t stampCount = Includes ? static_cast<uint32_t>(Includes->Stamps.Size()) : 0;
    writer.Write(&magic, 4);
    writer.Write(&version, 4);
    writer.Write(&definitionStamp, 8);
    writer.Write(&SourceStamp, 8);
    writer.Write(&length, 4);
    writer.Write(text, length);
    writer.Write(&includeLength, 4);
    if (includeLength)
        writer.Write(Includes->Names, includeLength);
    writer.Write(&stampCount, 4);
    // The count is in stamps, the write in bytes, at 8 bytes per stamp.
    if (stampCount)
        writer.Write(Includes->Stamps.GetData(), stampCount * 8);
}
