// Compiled localisation tables and gender-tag resolution over arbitrary bytes.
#include "Engine/Framework/StringManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static StringManager* manager = new StringManager();
    if (size < 1)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;

    if (data[0] & 1)
    {
        // A text with tags, resolved for every pair of genders.
        GameString string;
        char16_t* text = new char16_t[length / 2 + 1];
        std::memcpy(text, bytes, length / 2 * 2);
        text[length / 2] = 0;
        string.SetText(1, text);
        delete[] text;
        for (int speaker = 0; speaker < 3; ++speaker)
            for (int listener = 0; listener < 3; ++listener)
                if (const char16_t* resolved = string.Resolve(1, speaker, listener))
                    (void)resolved[0];
        return 0;
    }

    // The data of "L01n.bin" after its size word.
    CompiledGameStringCollection* collection = new CompiledGameStringCollection();
    if (collection->SolidDeserialize(bytes, bytes + length, 0) == RTTI_READ_FAILED || !collection->Validate())
    {
        delete collection;
        return 0;
    }
    manager->SetCompiledCollection(collection);
    for (int i = 0; i < collection->Entries.Size(); ++i)
    {
        const char* path = collection->GetPath(i);
        if (!manager->FindStringByPath(path))
            __builtin_trap();  // a validated table finds each of its own paths
        const char* speaker = nullptr;
        manager->GetStringForLanguage(path, i % 3, (i / 3) % 3, LANGUAGE_CURRENT, &speaker, true, false);
        if (!speaker)
            __builtin_trap();
    }
    DynArray<NameString> ids;
    manager->CollectStringIds("menu", ids);
    manager->SetCompiledCollection(nullptr);
    return 0;
}
