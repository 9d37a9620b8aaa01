/*
 * Reads the curve table, the key block and the three bounds of an animation into buffers the
 * object owns. Each count is checked against the bytes left before memory is allocated for it, and
 * a failure at a later step releases everything again, so a caller sees either a complete
 * animation or no buffers.
 */
#include "Engine/Meshes/XSIFileAnimation.h"

#include "Core/Memory.h"
#include "Engine/Meshes/MeshDataStream.h"
#include "Engine/Scene/EntityTemplate.h"

Vector DecodeSnorm16Vector(const int16_t* values)
{
    float d[4];
    // The two factors make both ends exact: -32768 gives -1 and 32767 gives 1, while 0 stays 0.
    for (int i = 0; i < 4; ++i)
        d[i] = values[i] < 0 ? float(values[i]) * (1.0f / 32768.0f) : float(values[i]) * 3.0518509e-05f;
    return Vector(d[0], d[1], d[2], d[3]);
}

XSIFileAnimation::~XSIFileAnimation() { Free(); }

void XSIFileAnimation::Free()
{
    delete[] CurveBuffer;
    delete[] KeyBuffer;
    CurveBuffer = nullptr;
    KeyBuffer = nullptr;
    CurveCount = 0;
    KeyCount = 0;
}

namespace
{
bool ReadBounds(TemplateBinaryReader& reader, AnimationBounds& bounds)
{
    float values[8];
    if (!ReadMeshDataFloats(reader, values, 8))
        return false;
    bounds.Min = Vector(values[0], values[1], values[2], values[3]);
    bounds.Max = Vector(values[4], values[5], values[6], values[7]);
    return true;
}
}  // namespace

bool XSIFileAnimation::Read(TemplateBinaryReader& reader, uint32_t version)
{
    if (!BR_CHECK(!CurveBuffer && !KeyBuffer))
        return false;
    uint32_t curveCount = 0;
    // A curve record takes at least 10 bytes.
    bool ok = reader.ReadU32(curveCount) && curveCount <= reader.GetRemaining() / 10;
    // Summed in 64 bits so that large counts cannot wrap and match keyCount by accident. Two
    // curves with counts 3, 2, 1 and 4, 0, 0 get FirstKey 0 and 6, and keyCount has to be 10.
    uint64_t keySum = 0;
    if (ok && curveCount > 0)
    {
        CurveBuffer = new AnimationCurveRecord[curveCount];
        CurveCount = curveCount;
        for (uint32_t i = 0; ok && i < curveCount; ++i)
        {
            AnimationCurveRecord& curve = CurveBuffer[i];
            ok = ReadMeshDataName(reader, curve.Name) && ReadMeshDataU16(reader, curve.RotationKeyCount) &&
                 ReadMeshDataU16(reader, curve.PositionKeyCount) && ReadMeshDataU16(reader, curve.ScaleKeyCount);
            curve.FirstKey = uint32_t(keySum);
            keySum += uint64_t(curve.RotationKeyCount) + curve.PositionKeyCount + curve.ScaleKeyCount;
        }
    }
    uint32_t keyCount = 0;
    ok = ok && reader.ReadU32(keyCount) && keyCount == keySum && keyCount <= reader.GetRemaining() / 8;
    if (ok && keyCount > 0)
    {
        KeyBuffer = new AnimationKey[keyCount];
        KeyCount = keyCount;
        ok = reader.Read(KeyBuffer, keyCount * 8);
    }
    ok = ok && ReadBounds(reader, RotationBounds) && ReadBounds(reader, PositionBounds) &&
         ReadBounds(reader, ScaleBounds) && reader.ReadU32(Extra1);
    // Files below version 4 end after Extra1; Extra2 then keeps the value it had.
    if (ok && version >= 4)
        ok = reader.ReadU32(Extra2);
    if (!ok)
        Free();
    return ok;
}
