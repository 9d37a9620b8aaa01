/*
 * Describes the per-texture conversion settings to the property system and defines the global
 * container that holds one descriptor per texture. Formats, scales, alpha mode and resolution mode
 * are byte values, each registered with a table of display names; the three platforms share the
 * format and scale tables.
 */
#include "Engine/Scene/ResourceTextureDescriptor.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"

ResourceTextureDescriptorContainer gResourceTextureDescriptors;

// Each table ends with a null pointer, which must stay last. A name belongs to a value by its
// position, so new names go just before the null; inserting one earlier would shift the meaning of
// values already stored.
const char* const ResourceTextureDescriptor::DistroFormatNames[] = {
    "Compressed", "Luminance only", "Alpha only", "Alpha+Luminance", "16 bit uncompressed", "32 bit uncompressed",
    nullptr};
// Position n stands for a division by 2 to the power n: position 3 is "1:8".
const char* const ResourceTextureDescriptor::DistroScaleNames[] = {"1:1", "1:2", "1:4", "1:8", "1:16", nullptr};
const char* const ResourceTextureDescriptor::AlphaModeNames[] = {"Gradient", "Mask", "None", nullptr};
// The positions line up with the values ResourceTexture::GetSkippedLevels takes: 0 leaves the
// choice to the resolution mode, 1 (ultra low) skips 4 - 1 = 3 levels, 4 (high) skips none, and 5
// is above the range and also skips none.
const char* const ResourceTextureDescriptor::TextureResolutionModeNames[] = {
    "Default", "Ultra low  (tr0)", "Low          (tr1)", "Medium    (tr2)", "High         (tr3)", "Very high (tr4)",
    nullptr};

namespace
{
// The cast removes const only to fit the property's untyped parameter; the tables are constant and
// must not be written through it.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }
}  // namespace

RTTI_IMPLEMENT_RECORD(ResourceTextureDescriptor, "Conversion settings of one texture")

void ResourceTextureDescriptor::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ResourceTextureDescriptor C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Texture name");
    m->AddByteEnumProperty("PC distro format", &C::PCDistroFormat, PROP_HASVALUENAMES, Names(DistroFormatNames),
                           "Pixel format of the PC distribution");
    m->AddByteEnumProperty("iOS distro format", &C::IOSDistroFormat, PROP_HASVALUENAMES, Names(DistroFormatNames),
                           "Pixel format of the iOS distribution");
    m->AddByteEnumProperty("Android distro format", &C::AndroidDistroFormat, PROP_HASVALUENAMES,
                           Names(DistroFormatNames), "Pixel format of the Android distribution");
    m->AddByteEnumProperty("PC distro scale", &C::PCDistroScale, PROP_HASVALUENAMES, Names(DistroScaleNames),
                           "Size of the PC distribution");
    m->AddByteEnumProperty("iOS distro scale", &C::IOSDistroScale, PROP_HASVALUENAMES, Names(DistroScaleNames),
                           "Size of the iOS distribution");
    m->AddByteEnumProperty("Android distro scale", &C::AndroidDistroScale, PROP_HASVALUENAMES,
                           Names(DistroScaleNames), "Size of the Android distribution");
    m->AddByteEnumProperty("Alpha mode", &C::AlphaMode, PROP_HASVALUENAMES, Names(AlphaModeNames),
                           "How the alpha channel is used");
    m->AddByteEnumProperty("Texture resolution mode", &C::TextureResolutionMode, PROP_HASVALUENAMES,
                           Names(TextureResolutionModeNames),
                           "Mipmaps skipped per level: ultra low 3, low 2, medium 1, high 0, very high 0");
    // The time stamp is registered as a raw block of eight bytes, so ModificationTime has to keep
    // that size.
    m->AddMemberProperty<RTTIPropertyMemoryBlock>("Modification time", &C::ModificationTime, 0, nullptr,
                                                  "Time stamp of the source", 8u);
}

RTTI_IMPLEMENT_CLASS(ResourceTextureDescriptorContainer, RTTIPropertiesBase, "Conversion settings of the textures")

void ResourceTextureDescriptorContainer::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<ResourceTextureDescriptor>>(
        "Descriptors", &ResourceTextureDescriptorContainer::Descriptors, 0, nullptr, "One entry per texture");
}
