// Outside bytes through the name and text readers: NameString::Load from a
// bounded stream, tag substitution and upper-casing of a wide text, and GUID
// parsing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/InputStream.h"
#include "Core/NameString.h"
#include "Core/SimpleGUID.h"
#include "Core/SimpleStringHelpers.h"

namespace
{
// A stream over the fuzz bytes, which it borrows and does not own. A read is all or nothing: a
// refused one copies nothing and leaves Position alone.
class BytesInput : public InputStream
{
public:
    BytesInput(const uint8_t* data, size_t size) : Data(data), Size(size) {}
    bool IsValid() const override { return true; }
    uint32_t GetSize() override { return static_cast<uint32_t>(Size); }
    uint64_t GetFileTime() override { return 0; }
    bool Read(void* buffer, uint32_t length) override
    {
        // Position never passes Size, so the subtraction cannot wrap. With Size 10 and Position 8,
        // a length of 3 is refused and 2 is accepted.
        if (length > Size - Position)
            return false;
        // A null buffer skips the bytes: Position still advances.
        if (buffer)
            std::memcpy(buffer, Data + Position, length);
        Position += length;
        return true;
    }
    bool ReadByte(uint8_t& out) override { return Read(&out, 1); }
    FILE* DetachFile(bool) override { return nullptr; }

private:
    const uint8_t* Data;
    size_t Size;
    size_t Position = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BytesInput input(data, size);
    NameString name("Fuzz");
    while (name.Load(input) && !name.IsEmpty())
    {
        // A loaded name must equal its own text, and its length must match strlen, so a zero
        // inside the counted text traps.
        if (!(name == name.GetText()) || name.GetLength() != static_cast<int32_t>(std::strlen(name.GetText())))
            __builtin_trap();
        name = NameString::Null;
    }

    // The extra unit stays zero and ends the text. Five bytes give three units: two copied, one
    // terminator, and the odd byte is dropped.
    std::vector<char16_t> wide(size / 2 + 1, 0);
    std::memcpy(wide.data(), data, size / 2 * 2);
    DynArray<StringReplacementEntry> entries;
    entries.Add(StringReplacementEntry());
    entries[0].Name.Set("a");
    entries[0].SetText("value");
    DynArray<char16_t> out;
    SimpleStringHelpers::SubstituteParams(out, wide.data(), entries);
    // An empty input has no data[0] to take the flag from, so it passes 0.
    SimpleStringHelpers::ToUpperWide(wide.data(), size ? (data[0] & 1u) : 0u);

    std::vector<char> text(data, data + size);
    // FromString receives no length, so the text needs its own terminator.
    text.push_back(0);
    SimpleGUID guid;
    if (guid.FromString(text.data()))
    {
        char back[40];
        guid.ToString(back, sizeof(back));
    }
    return 0;
}
