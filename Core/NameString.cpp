#include "Core/NameString.h"

#include <cstring>

#include "Core/InputStream.h"
#include "Core/Memory.h"

namespace
{
// Header of a table entry; the characters and a terminating zero follow it.
struct NameStringEntryHeader
{
    int32_t ReferenceCount;
    int32_t Length;
};
static_assert(sizeof(NameStringEntryHeader) == 8, "entry header is two 32-bit values");

inline NameStringEntryHeader* HeaderOf(const char* characters)
{
    return reinterpret_cast<NameStringEntryHeader*>(const_cast<char*>(characters) - sizeof(NameStringEntryHeader));
}

// Set by the table's destructor at exit; plain static storage, so it can still
// be read by names destroyed after the table.
bool TableDestroyed = false;

// Byte-wise order of an entry against (text, length), as strcmp orders texts.
int CompareEntry(const char* entry, const char* text, int32_t length)
{
    const int32_t entryLength = HeaderOf(entry)->Length;
    const int32_t common = entryLength < length ? entryLength : length;
    const int result = std::memcmp(entry, text, static_cast<size_t>(common));
    if (result != 0)
        return result;
    return entryLength < length ? -1 : (entryLength > length ? 1 : 0);
}

inline int FoldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

int CompareTextsNoCase(const char* a, const char* b)
{
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb)
    {
        const int ca = FoldAscii(*pa);
        const int cb = FoldAscii(*pb);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

// Longest name read through the stack; longer ones use the heap.
const uint32_t StackNameLength = 512;
// A lying length only costs memory as fast as the stream really delivers.
const uint32_t HeapReadStep = 64 * 1024;
}  // namespace

// ---------------------------------------------------------------------------
// NameStringTable

NameStringTable& NameStringTable::Instance()
{
    // Built on first use, so names may be made by any static initialiser.
    static NameStringTable table;
    return table;
}

NameStringTable::~NameStringTable()
{
    Lock.Enter();
    TableDestroyed = true;
    for (int i = 0; i < Entries.Size(); ++i)
        MemoryFree(HeaderOf(Entries.Data[i]));
    Entries.Reset();
    Lock.Leave();
}

const char* NameStringTable::Intern(const char* text)
{
    if (!text || !*text)
        return nullptr;
    return Intern(text, static_cast<int32_t>(std::strlen(text)));
}

const char* NameStringTable::Intern(const char* text, int32_t length)
{
    if (!text || length <= 0)
        return nullptr;
    length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(length)));
    if (length == 0)
        return nullptr;

    ScopedCriticalSection scope(Lock);
    // Upper bound: the first entry greater than the text.
    int low = 0;
    int high = Entries.Size();
    while (low < high)
    {
        const int middle = low + (high - low) / 2;
        if (CompareEntry(Entries.Data[middle], text, length) > 0)
            high = middle;
        else
            low = middle + 1;
    }
    if (low > 0 && CompareEntry(Entries.Data[low - 1], text, length) == 0)
    {
        char* existing = Entries.Data[low - 1];
        ++HeaderOf(existing)->ReferenceCount;
        return existing;
    }

    const size_t blockSize = sizeof(NameStringEntryHeader) + static_cast<size_t>(length) + 1;
    NameStringEntryHeader* header = static_cast<NameStringEntryHeader*>(CountedMalloc(blockSize));
    header->ReferenceCount = 1;
    header->Length = length;
    char* characters = reinterpret_cast<char*>(header + 1);
    std::memcpy(characters, text, static_cast<size_t>(length));
    characters[length] = 0;
    TotalSize += static_cast<size_t>(length) + 9;
    Entries.Insert(low, characters);
    return characters;
}

void NameStringTable::AddRef(const char* characters)
{
    if (!characters || TableDestroyed)
        return;
    ScopedCriticalSection scope(Lock);
    ++HeaderOf(characters)->ReferenceCount;
}

void NameStringTable::Release(const char* characters)
{
    if (!characters || TableDestroyed)
        return;
    ScopedCriticalSection scope(Lock);
    NameStringEntryHeader* header = HeaderOf(characters);
    if (!BR_CHECK(header->ReferenceCount>0))
        return;
    --header->ReferenceCount;
}

int32_t NameStringTable::GetReferenceCount(const char* characters)
{
    if (!characters)
        return 0;
    ScopedCriticalSection scope(Lock);
    return HeaderOf(characters)->ReferenceCount;
}

int32_t NameStringTable::GetEntryCount()
{
    ScopedCriticalSection scope(Lock);
    return Entries.Size();
}

size_t NameStringTable::GetTotalSize()
{
    ScopedCriticalSection scope(Lock);
    return TotalSize;
}

// ---------------------------------------------------------------------------
// NameString

const NameString NameString::Null;

NameString::NameString(const char* text) : Text(NameStringTable::Instance().Intern(text)) {}

NameString::NameString(const NameString& other) : Text(other.Text)
{
    if (Text)
        NameStringTable::Instance().AddRef(Text);
}

NameString& NameString::operator=(const NameString& other)
{
    if (Text != other.Text)
    {
        NameStringTable& table = NameStringTable::Instance();
        table.Release(Text);
        Text = other.Text;
        table.AddRef(Text);
    }
    return *this;
}

NameString& NameString::operator=(NameString&& other) noexcept
{
    if (this != &other)
    {
        if (Text)
            NameStringTable::Instance().Release(Text);
        Text = other.Text;
        other.Text = nullptr;
    }
    return *this;
}

NameString::~NameString()
{
    if (Text)
        NameStringTable::Instance().Release(Text);
}

void NameString::Set(const char* text)
{
    NameStringTable& table = NameStringTable::Instance();
    // Intern first: `text` may be this name's own characters.
    const char* interned = table.Intern(text);
    table.Release(Text);
    Text = interned;
}

int32_t NameString::GetLength() const { return Text ? HeaderOf(Text)->Length : 0; }

NameString NameString::operator+(const NameString& other) const
{
    if (!other.Text)
        return *this;
    if (!Text)
        return other;
    const int32_t lengthA = GetLength();
    const int32_t lengthB = other.GetLength();
    const size_t total = static_cast<size_t>(lengthA) + static_cast<size_t>(lengthB);
    char stackBuffer[StackNameLength];
    char* buffer = total <= sizeof(stackBuffer) ? stackBuffer : static_cast<char*>(CountedMalloc(total));
    std::memcpy(buffer, Text, static_cast<size_t>(lengthA));
    std::memcpy(buffer + lengthA, other.Text, static_cast<size_t>(lengthB));
    NameString result(NameStringTable::Instance().Intern(buffer, static_cast<int32_t>(total)), true);
    if (buffer != stackBuffer)
        MemoryFree(buffer);
    return result;
}

bool NameString::operator==(const char* text) const
{
    if (!Text)
        return !text || !*text;
    if (!text)
        return false;
    return std::strcmp(Text, text) == 0;
}

bool NameString::EqualsNoCase(const NameString& other) const
{
    if (Text == other.Text)
        return true;
    if (!Text || !other.Text)
        return false;
    return CompareTextsNoCase(Text, other.Text) == 0;
}

int NameString::CompareNoCase(const NameString& other) const
{
    if (Text == other.Text)
        return 0;
    return CompareTextsNoCase(GetTextSafe(), other.GetTextSafe());
}

int NameString::Compare(const NameString& other) const
{
    if (Text == other.Text)
        return 0;
    if (!Text)
        return -1;
    if (!other.Text)
        return 1;
    return std::strcmp(Text, other.Text);
}

bool NameString::Save(OutputStream& writer) const
{
    const uint32_t length = static_cast<uint32_t>(GetLength());
    if (!writer.Write(&length, sizeof(length)))
        return false;
    return length == 0 || writer.Write(Text, length);
}

bool NameString::Load(InputStream& reader)
{
    uint32_t length = 0;
    if (!reader.Read(&length, sizeof(length)))
        return false;
    if (length == 0)
        return true;
    if (length <= StackNameLength)
    {
        char buffer[StackNameLength + 1];
        if (!reader.Read(buffer, length))
            return false;
        buffer[length] = 0;
        Set(buffer);
        return true;
    }
    if (length > static_cast<uint32_t>(INT32_MAX) - 1)
        return false;

    // Read in steps so that a corrupt length fails at the end of the stream
    // instead of allocating what it claims.
    char* buffer = nullptr;
    uint32_t done = 0;
    while (done < length)
    {
        const uint32_t step = (length - done) < HeapReadStep ? (length - done) : HeapReadStep;
        char* grown = static_cast<char*>(CountedRealloc(buffer, static_cast<size_t>(done) + step + 1));
        if (!grown)
        {
            MemoryFree(buffer);
            return false;
        }
        buffer = grown;
        if (!reader.Read(buffer + done, step))
        {
            MemoryFree(buffer);
            return false;
        }
        done += step;
    }
    buffer[length] = 0;
    Set(buffer);
    MemoryFree(buffer);
    return true;
}
