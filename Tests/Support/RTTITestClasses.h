// Reflected classes shared by the reflection tests: one property of every
// value kind, and one of every array and object kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/BitVector.h"
#include "Core/BoundingBox4.h"
#include "Core/DynArray.h"
#include "Core/GUIDReplacementTable.h"
#include "Core/HDRColor.h"
#include "Core/Matrix.h"
#include "Core/NameString.h"
#include "Core/Quaternion.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"
#include "Core/SimpleGUID.h"
#include "Core/Vector.h"
#include "Support/TestFiles.h"

// "SampleKinds": one property per value kind, in this order.
class SampleKinds : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SampleKinds)
public:
    ~SampleKinds() override;

    float Float = 0.0f;
    int32_t Int = 0;
    uint32_t Unsigned = 0;
    uint16_t Short = 0;
    char* String = nullptr;
    char16_t* Unicode = nullptr;
    Vector Vec;
    Vector3 Vec3;
    BoundingBox4 Box;
    Quaternion Quat;
    Matrix Mat;
    bool Bool = false;
    SimpleGUID Guid;
    NameString Name;
    HDRColor Color;
    int8_t Char = 0;
    uint8_t UChar = 0;
    uint32_t Words[3] = {};
    BitVector Bits;
    uint8_t Block[2] = {};
};

// "SampleChild": a small class used as element and embedded object.
class SampleChild : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SampleChild)
public:
    int32_t Value = 0;
    NameString Label;
};

// Polymorphic family stored with the class prefix "SamplePoly".
class SamplePolyBase : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SamplePolyBase)
public:
    uint8_t Tag = 0;
};
class SamplePolyA : public SamplePolyBase
{
    RTTI_DECLARE_CLASS(SamplePolyA)
public:
    float Weight = 0.0f;
};
class SamplePolyB : public SamplePolyBase
{
    RTTI_DECLARE_CLASS(SamplePolyB)
public:
    NameString Text;
};

// "SampleContainers": every array kind and both object kinds.
class SampleContainers : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SampleContainers)
public:
    ~SampleContainers() override;

    DynArray<float> Floats;
    DynArray<uint16_t> Shorts;
    DynArray<NameString> Names;
    DynArray<Vector> Vectors;
    DynArray<HDRColor> Colors;
    DynArray<SimpleGUID> Guids;
    DynArray<SampleChild*> Children;
    DynArray<GUIDReplacementEntry> Pairs;
    DynArray<SamplePolyBase*> Poly;
    SampleChild Embedded;
    RTTIPropertiesBase* Owned = nullptr;
};

// A SampleContainers holding a bit of everything (the values the Python
// writer in rtti_fixture.py encodes).
void FillSampleContainers(SampleContainers& object);

// Every property equal, the owned object (compared by pointer by its kind)
// compared by contents.
bool SameContents(const SampleContainers& a, const SampleContainers& b);

// Bytes as lowercase hexadecimal, and back.
std::string ToHex(const char* data, size_t size);
std::vector<char> FromHex(const std::string& hex);
// Runs Tests/scripts/<script> with arguments; its standard output.
using TestSupport::RunTestScript;
// Binary form of an object's class levels (SolidSerialize) as a byte vector.
std::vector<char> WriteObject(RTTIPropertiesBase& object, uint32_t flags);
