// Interned, reference-counted names: one pointer wide, compared by pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/CriticalSection.h"
#include "Core/DynArray.h"

class InputStream;
class OutputStream;

// A name is a pointer to the characters of an entry of the NameStringTable, or
// null for the empty name; there is never an entry for the empty text. Two
// names are equal exactly when their pointers are. Any thread may use names:
// sharing and releasing take the table's lock, comparing and reading do not.
class NameString
{
public:
    // The empty name.
    static const NameString Null;

    NameString() = default;
    // Null or "" gives the empty name; any other text is interned.
    NameString(const char* text);
    NameString(const NameString& other);
    NameString(NameString&& other) noexcept : Text(other.Text) { other.Text = nullptr; }
    NameString& operator=(const NameString& other);
    NameString& operator=(NameString&& other) noexcept;
    // The empty name releases nothing: no call for it.
    ~NameString()
    {
        if (Text)
            ReleaseText(Text);
    }

    // Releases the current entry, then interns the text.
    void Set(const char* text);
    // As Set, for the first `length` bytes of `text` (up to a terminator).
    void Set(const char* text, int32_t length);

    // The characters; null for the empty name. Valid for the whole run.
    const char* GetText() const { return Text; }
    // The characters; "" for the empty name.
    const char* GetTextSafe() const { return Text ? Text : ""; }
    bool IsEmpty() const { return Text == nullptr; }
    // The length is the last word of the entry's header, just before the
    // characters (a hot read: saved games compare names by length first).
    int32_t GetLength() const
    {
        int32_t length = 0;
        if (Text)
            std::memcpy(&length, Text - sizeof(length), sizeof(length));
        return length;
    }

    // The concatenation of both texts, interned.
    NameString operator+(const NameString& other) const;

    bool operator==(const NameString& other) const { return Text == other.Text; }
    bool operator!=(const NameString& other) const { return Text != other.Text; }
    // Byte-wise with a C text; the empty name equals both null and "".
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }

    // Equal pointers, or equal texts ignoring ASCII case. The empty name equals
    // only the empty name.
    bool EqualsNoCase(const NameString& other) const;
    // Case-insensitive (ASCII) order; the empty name sorts as "".
    int CompareNoCase(const NameString& other) const;
    // Byte-wise (strcmp) order; the empty name sorts before every other name.
    int Compare(const NameString& other) const;

    // u32 length (0 for the empty name), then the characters without
    // terminator, little-endian. False when the stream refused a write.
    bool Save(OutputStream& writer) const;
    // Reads a u32 length and that many characters; a length of 0 leaves the
    // name unchanged. False (name unchanged) when the stream runs out.
    bool Load(InputStream& reader);

private:
    explicit NameString(const char* interned, bool /*adopt*/) : Text(interned) {}
    static void ReleaseText(const char* interned);

    const char* Text = nullptr;
};

// The global table of interned texts, found through a hash index of the texts.
// Entries never move and are never freed while the program runs: an entry
// whose count falls to 0 stays and is reused by the next intern of its text,
// so no name pointer is ever invalidated.
class NameStringTable
{
public:
    static NameStringTable& Instance();

    // The characters of the entry for `text`, with one more reference; null
    // for null or "".
    const char* Intern(const char* text);
    // As Intern, for the first `length` bytes of `text`.
    const char* Intern(const char* text, int32_t length);
    // One more reference on an interned entry (null is ignored).
    void AddRef(const char* characters);
    // One reference less; the entry stays. Does nothing once the table is gone.
    void Release(const char* characters);

    // Statistics and checks.
    int32_t GetReferenceCount(const char* characters);
    int32_t GetEntryCount();
    // Sum of Length + 9 over all entries.
    size_t GetTotalSize();

    ~NameStringTable();

private:
    NameStringTable() = default;
    NameStringTable(const NameStringTable&) = delete;
    NameStringTable& operator=(const NameStringTable&) = delete;

    // One slot of the hash index, eight bytes: the address of an entry's
    // characters, with the high bits of the text's hash in the bits above the
    // address, so that a probe touches an entry only when those bits match.
    // 0 is a free slot.
    typedef uint64_t Slot;
    // Interns `length` (> 0) bytes of `text` that hold no terminator.
    const char* InternText(const char* text, int32_t length);
    // Doubles the index (at least 1024 slots), placing every entry again.
    void Grow();

    CriticalSection Lock;
    Slot* Slots = nullptr;  // open addressing, power-of-two size, never more than half full
    uint32_t Capacity = 0;
    uint32_t Count = 0;
    size_t TotalSize = 0;
};
