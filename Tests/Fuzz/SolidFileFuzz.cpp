// Solid files and the compact binary form over arbitrary bytes: the first
// byte picks the serialisation flags, the rest is the file. Whatever loads
// must write again and read back to exactly the size it wrote.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ReflectionFuzzClasses.h"

namespace
{
// The file each input is written to, removed when the fuzzer exits.
struct InputFile
{
    const std::string Path = "/tmp/brenil_solid_fuzz_" + std::to_string(getpid()) + ".bin";
    ~InputFile() { std::remove(Path.c_str()); }
};

const std::string& FilePath()
{
    static const InputFile file;
    return file.Path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint32_t flags = data[0] & (SERIALIZATIONFLAG_SKIPTRANSIENT | SERIALIZATIONFLAG_LOADINGTHREAD |
                                      SERIALIZATIONFLAG_CLASSLEVELONLY | SERIALIZATIONFLAG_LAYOUTCHECK);
    FILE* file = std::fopen(FilePath().c_str(), "wb");
    if (!file)
        return 0;
    if (size > 1)
        std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    FuzzObject object;
    if (!object.LoadFromSolidFile(FilePath().c_str(), nullptr, nullptr, flags))
        return 0;

    const uint32_t measured = object.SolidSerialize(nullptr, flags);
    std::vector<char> buffer(measured ? measured : 1);
    if (object.SolidSerialize(buffer.data(), flags) != measured)
        __builtin_trap();
    FuzzObject again;
    if (again.SolidDeserialize(buffer.data(), buffer.data() + measured, flags) != measured)
        __builtin_trap();
    return 0;
}
