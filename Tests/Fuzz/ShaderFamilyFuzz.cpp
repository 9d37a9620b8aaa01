// Shader family records of the shader definition file over arbitrary bytes.
// Whatever is read or refused, nothing is read past the record; an accepted
// family computes and decodes compiled names, and writes back to bytes that
// read into an equal family.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Graphics/ShaderFamily.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes, so that any read past them is caught.
    std::vector<char> bytes(data, data + size);
    const char* begin = bytes.data();
    const RTTIPropertyManager* manager = ShaderFamily::BuildPropertyManager();
    ShaderFamily family;
    const uint32_t used = manager->ReadBinary(begin, begin + size, &family, SERIALIZATIONFLAG_LOADINGTHREAD);
    if (used == RTTI_READ_FAILED)
        return 0;
    if (used > size)
        std::abort();

    // Every option alone and all of them together.
    std::string all;
    for (int i = 0; i < family.OptionsByName.Size() && i < 8; ++i)
    {
        const char* name = family.OptionsByName[i].Name.GetTextSafe();
        const char* vertex = nullptr;
        const char* pixel = nullptr;
        family.GetCompiledShaderNames(name, &vertex, &pixel);
        all += name;
        all += ' ';
    }
    const char* vertex = nullptr;
    const char* pixel = nullptr;
    family.GetCompiledShaderNames(all.c_str(), &vertex, &pixel);
    // Names of families of at most 90 characters fit their fields whole and
    // decode again; longer ones are cut (and reported).
    DynArray<ShaderOptionName> names;
    const bool whole = std::strlen(family.Name.GetTextSafe()) <= 90;
    for (const char* name : {vertex, pixel})
    {
        const char* slash = std::strrchr(name, '/');
        const bool decoded = slash && family.DecodeCompiledShaderName(slash + 1, names, false);
        if (whole && !decoded)
            std::abort();
    }
    family.FindOption(all.c_str());

    std::vector<char> written(manager->WriteBinary(nullptr, &family, 0));
    manager->WriteBinary(written.data(), &family, 0);
    ShaderFamily again;
    if (manager->ReadBinary(written.data(), written.data() + written.size(), &again, SERIALIZATIONFLAG_LOADINGTHREAD) !=
            written.size() ||
        !manager->ObjectsEqual(&family, &again))
        std::abort();
    return 0;
}
