#include "Core/NameString.h"

#include <cstdlib>
#include <cstring>

#include "Core/InputStream.h"
#include "Core/Memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define BRENIL_NAMES_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define BRENIL_NAMES_LSAN 1
#endif
#endif
#ifdef BRENIL_NAMES_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
// Header of a table entry; the characters and a terminating zero follow it.
// The reference count is only touched atomically: sharing and releasing a
// name take no lock.
struct NameStringEntryHeader
{
    uint32_t Hash;
    int32_t ReferenceCount;
    int32_t Length;
};
static_assert(sizeof(NameStringEntryHeader) == 12, "entry header is three 32-bit values");

inline NameStringEntryHeader* HeaderOf(const char* characters)
{
    return reinterpret_cast<NameStringEntryHeader*>(const_cast<char*>(characters) - sizeof(NameStringEntryHeader));
}

// Set by the table's destructor at exit; plain static storage, so it can still
// be read by names destroyed after the table.
bool TableDestroyed = false;

// Hash of the text: eight bytes a step, multiplied and folded.
uint32_t HashText(const char* text, int32_t length)
{
    const uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t h = 0xA0761D6478BD642Full ^ (static_cast<uint64_t>(length) * k);
    const char* p = text;
    int32_t left = length;
    for (; left >= 8; left -= 8, p += 8)
    {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * k;
        h ^= h >> 29;
    }
    if (left > 0)
    {
        // The last bytes in whole loads (overlapping ones where the text is
        // long enough), never a byte-wise copy: the length is in the seed, so
        // the overlap is the same for every text of that length.
        uint64_t word;
        if (length >= 8)
        {
            std::memcpy(&word, text + length - 8, 8);
            word >>= 64 - 8 * left;
        }
        else if (left >= 4)
        {
            uint32_t low, high;
            std::memcpy(&low, p, 4);
            std::memcpy(&high, p + left - 4, 4);
            word = low | (static_cast<uint64_t>(high) << 32);
        }
        else
        {
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
            word = bytes[0] | (static_cast<uint64_t>(bytes[left / 2]) << 8) | (static_cast<uint64_t>(bytes[left - 1]) << 16);
        }
        h = (h ^ word) * k;
    }
    h ^= h >> 32;
    h *= 0xE7037ED1A0B428DBull;
    return static_cast<uint32_t>(h ^ (h >> 29));
}

inline bool EntryEquals(const char* entry, uint32_t hash, const char* text, int32_t length)
{
    const NameStringEntryHeader* header = HeaderOf(entry);
    return header->Hash == hash && header->Length == length &&
           std::memcmp(entry, text, static_cast<size_t>(length)) == 0;
}

// A slot of the index keeps the entry's address in its low bits (user-space
// addresses fit in 48 bits on every 64-bit target) and as many high bits of
// the hash as fit above it. The slot array stays half the size of one with a
// separate hash, which keeps lookups of existing names in the cache.
const unsigned AddressBits = sizeof(void*) == 8 ? 48 : 32;
const uint64_t AddressMask = (uint64_t(1) << AddressBits) - 1;

inline uint64_t TagOf(uint32_t hash)
{
    return (static_cast<uint64_t>(hash) >> (AddressBits - 32u)) << AddressBits;
}

inline char* EntryOf(uint64_t slot) { return reinterpret_cast<char*>(static_cast<uintptr_t>(slot & AddressMask)); }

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
    for (uint32_t i = 0; i < Capacity; ++i)
        if (Slots[i])
            MemoryFree(HeaderOf(EntryOf(Slots[i])));
    MemoryFree(Slots);
    __atomic_store_n(&Slots, nullptr, __ATOMIC_RELAXED);
    __atomic_store_n(&Capacity, 0u, __ATOMIC_RELAXED);
    Count = 0;
    Lock.Leave();
}

void NameStringTable::Grow()
{
    const uint32_t capacity = Capacity ? Capacity * 2 : 1024;
    Slot* slots = static_cast<Slot*>(CountedMalloc(sizeof(Slot) * capacity));
    std::memset(slots, 0, sizeof(Slot) * capacity);
    for (uint32_t i = 0; i < Capacity; ++i)
        if (Slots[i])
        {
            uint32_t at = HeaderOf(EntryOf(Slots[i]))->Hash & (capacity - 1);
            while (slots[at])
                at = (at + 1) & (capacity - 1);
            slots[at] = Slots[i];
        }
    MemoryFree(Slots);
    // Stored atomically: lookups read both unlocked for their prefetch.
    __atomic_store_n(&Slots, slots, __ATOMIC_RELAXED);
    __atomic_store_n(&Capacity, capacity, __ATOMIC_RELAXED);
}

const char* NameStringTable::Intern(const char* text)
{
    if (!text || !*text)
        return nullptr;
    return InternText(text, static_cast<int32_t>(std::strlen(text)));
}

const char* NameStringTable::Intern(const char* text, int32_t length)
{
    if (!text || length <= 0)
        return nullptr;
    length = static_cast<int32_t>(strnlen(text, static_cast<size_t>(length)));
    if (length == 0)
        return nullptr;
    return InternText(text, length);
}

const char* NameStringTable::InternText(const char* text, int32_t length)
{
    const uint32_t hash = HashText(text, length);
    const uint64_t tag = TagOf(hash);
    {
        // The slot where the search starts is fetched while the lock is
        // taken. Only a hint: the index may grow meanwhile, and the search
        // reads it again under the lock.
        const uintptr_t slots = reinterpret_cast<uintptr_t>(__atomic_load_n(&Slots, __ATOMIC_RELAXED));
        const uint32_t capacity = __atomic_load_n(&Capacity, __ATOMIC_RELAXED);
        if (capacity)
            __builtin_prefetch(reinterpret_cast<const void*>(slots + sizeof(Slot) * (hash & (capacity - 1))));
    }
    ScopedCriticalSection scope(Lock);
    uint32_t at = 0;
    if (Capacity)
    {
        // Linear probing; entries are never removed, so a free slot ends the search.
        for (at = hash & (Capacity - 1); Slots[at]; at = (at + 1) & (Capacity - 1))
            if ((Slots[at] & ~AddressMask) == tag && EntryEquals(EntryOf(Slots[at]), hash, text, length))
            {
                char* existing = EntryOf(Slots[at]);
                __atomic_fetch_add(&HeaderOf(existing)->ReferenceCount, 1, __ATOMIC_RELAXED);
                return existing;
            }
    }
    // At most half full, so that probes stay short.
    if ((Count + 1) * 2 > Capacity)
    {
        Grow();
        for (at = hash & (Capacity - 1); Slots[at]; at = (at + 1) & (Capacity - 1))
        {
        }
    }

    const size_t blockSize = sizeof(NameStringEntryHeader) + static_cast<size_t>(length) + 1;
    NameStringEntryHeader* header = static_cast<NameStringEntryHeader*>(CountedMalloc(blockSize));
    char* characters = reinterpret_cast<char*>(header + 1);
    // An address the slot cannot hold would lose the entry: stop here rather
    // than hand out a name that later lookups cannot find.
    if (!BR_CHECK((reinterpret_cast<uintptr_t>(characters) & ~AddressMask)==0))
        std::abort();
#ifdef BRENIL_NAMES_LSAN
    // The index keeps the entry only as a tagged slot, which the leak checker
    // cannot read as a pointer; entries live as long as the table.
    __lsan_ignore_object(header);
#endif
    header->Hash = hash;
    header->ReferenceCount = 1;
    header->Length = length;
    std::memcpy(characters, text, static_cast<size_t>(length));
    characters[length] = 0;
    // The size an entry is counted with: its characters, terminator and an
    // eight-byte count and length.
    TotalSize += static_cast<size_t>(length) + 9;
    Slots[at] = tag | static_cast<uint64_t>(reinterpret_cast<uintptr_t>(characters));
    ++Count;
    return characters;
}

void NameStringTable::AddRef(const char* characters)
{
    if (!characters || TableDestroyed)
        return;
    __atomic_fetch_add(&HeaderOf(characters)->ReferenceCount, 1, __ATOMIC_RELAXED);
}

void NameStringTable::Release(const char* characters)
{
    if (!characters || TableDestroyed)
        return;
    int32_t* count = &HeaderOf(characters)->ReferenceCount;
    // One atomic step; a count that was already 0 is put back and reported.
    const int32_t current = __atomic_fetch_sub(count, 1, __ATOMIC_RELAXED);
    if (!BR_CHECK(current>0))
        __atomic_fetch_add(count, 1, __ATOMIC_RELAXED);
}

int32_t NameStringTable::GetReferenceCount(const char* characters)
{
    if (!characters)
        return 0;
    return __atomic_load_n(&HeaderOf(characters)->ReferenceCount, __ATOMIC_RELAXED);
}

int32_t NameStringTable::GetEntryCount()
{
    ScopedCriticalSection scope(Lock);
    return static_cast<int32_t>(Count);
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

void NameString::ReleaseText(const char* interned) { NameStringTable::Instance().Release(interned); }

void NameString::Set(const char* text)
{
    NameStringTable& table = NameStringTable::Instance();
    // Intern first: `text` may be this name's own characters.
    const char* interned = table.Intern(text);
    table.Release(Text);
    Text = interned;
}

void NameString::Set(const char* text, int32_t length)
{
    NameStringTable& table = NameStringTable::Instance();
    const char* interned = table.Intern(text, length);
    table.Release(Text);
    Text = interned;
}

static_assert(offsetof(NameStringEntryHeader, Length) + sizeof(int32_t) == sizeof(NameStringEntryHeader),
              "the length is the header's last word, which GetLength reads before the characters");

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
