/*
 * Builds a sender's record of byte-aligned chunks, packs chosen chunks into one continuous bit
 * stream, and reads such a stream back. A sender calls Clear, then AddProperty for each value,
 * then PackChunks; a receiver calls ReadBits value by value and FinishRead at the end. BitOffset
 * counts the bits written in a chunked record but is the read cursor in a packed one.
 */
#include "Engine/Multiplayer/MultiplayerPropertyData.h"

#include <cstring>

#include "Core/Memory.h"

namespace
{
// Copies n bits from src (starting at bit srcBit) to dst (starting at dstBit)
// in stream order, as many bits at a time as fit in the current byte of both.
// Only the bytes holding those bits are touched.
void CopyBits(uint8_t* dst, int32_t dstBit, const uint8_t* src, int32_t srcBit, int32_t n)
{
    while (n > 0)
    {
        const int32_t s = srcBit & 7;
        const int32_t d = dstBit & 7;
        // Limited by whichever side is deeper into its byte. Copying 10 bits from bit 5 to bit 2
        // takes 3, then 3, then 4 bits.
        int32_t take = 8 - (s > d ? s : d);
        if (take > n)
            take = n;
        const uint32_t mask = (1u << take) - 1u;
        const uint32_t bits = (uint32_t(src[srcBit >> 3]) >> s) & mask;
        uint8_t& byte = dst[dstBit >> 3];
        // Merging keeps the neighbouring bits, which may belong to a value already packed into
        // this byte.
        byte = static_cast<uint8_t>((byte & ~(mask << d)) | (bits << d));
        srcBit += take;
        dstBit += take;
        n -= take;
    }
}
}  // namespace

void MultiplayerPropertyData::Clear()
{
    // Data and the per-chunk arrays keep old contents; PropNum decides which entries count.
    PropNum = 0;
    BitOffset = 0;
    WriteByteOffset = 0;
}

bool MultiplayerPropertyData::AddProperty(const void* value, int32_t bitNum, uint16_t entityId)
{
    const int32_t byteNum = (bitNum + 7) / 8;
    // Bits and bytes are limited separately because each chunk is rounded up: a 3-bit value uses 3
    // bits of one budget and a whole byte of the other.
    if (!BR_CHECK(PropNum >= 0 && PropNum < int32_t(MAX_ENTITY_MULTIPLAYER_PROPS)) || !BR_CHECK(bitNum >= 0) ||
        !BR_CHECK(BitOffset + bitNum <= int32_t(MAX_ENTITY_MULTIPLAYER_PROPS_BIT_NUM)) ||
        !BR_CHECK(WriteByteOffset + byteNum <= int32_t(sizeof(Data))))
        return false;
    std::memcpy(Data + WriteByteOffset, value, size_t(byteNum));
    DataBitNum[PropNum] = bitNum;
    EntityIds[PropNum] = entityId;
    BitOffset += bitNum;
    WriteByteOffset += byteNum;
    PropNum += 1;
    return true;
}

bool MultiplayerPropertyData::IsValidPacked() const
{
    return PropNum == 1 && DataBitNum[0] >= 0 && DataBitNum[0] <= int32_t(MAX_ENTITY_MULTIPLAYER_PROPS_BIT_NUM);
}

bool MultiplayerPropertyData::ReadBits(void* dst, int32_t bitNum)
{
    if (!BR_CHECK(IsValidPacked() && bitNum >= 0 && BitOffset >= 0 && BitOffset + bitNum <= DataBitNum[0]))
        return false;
    if (bitNum == 0)
        return true;
    uint8_t* out = static_cast<uint8_t*>(dst);
    const int32_t byteNum = (bitNum + 7) / 8;
    // CopyBits leaves bits above bitNum alone, so they must be cleared here.
    std::memset(out, 0, size_t(byteNum));
    CopyBits(out, 0, Data, BitOffset, bitNum);
    BitOffset += bitNum;
    return true;
}

bool MultiplayerPropertyData::FinishRead() const
{
    return BR_CHECK(PropNum == 1) && BR_CHECK(BitOffset == DataBitNum[0]);
}

bool MultiplayerPropertyData::PackChunks(uint64_t mask, MultiplayerPropertyData& out) const
{
    if (!BR_CHECK(PropNum >= 0 && PropNum <= int32_t(MAX_ENTITY_MULTIPLAYER_PROPS)))
        return false;
    // Out must be a different record, since its Data is wiped before the chunks are read.
    std::memset(out.Data, 0, sizeof(out.Data));
    int32_t srcByte = 0;
    int32_t dstBit = 0;
    for (int32_t k = 0; k < PropNum; ++k)
    {
        const int32_t bits = DataBitNum[k];
        const int32_t bytes = (bits + 7) / 8;
        if (!BR_CHECK(bits >= 0 && srcByte + bytes <= int32_t(sizeof(Data))))
            return false;
        if (mask & (uint64_t(1) << k))
        {
            if (!BR_CHECK(dstBit + bits <= int32_t(MAX_ENTITY_MULTIPLAYER_PROPS_BIT_NUM)))
                return false;
            CopyBits(out.Data, dstBit, Data + srcByte, 0, bits);
            dstBit += bits;
        }
        // Skipped chunks still advance the source. Chunks of 3, 12 and 5 bits with mask 5 are read
        // from bytes 0 and 3 and land at bits 0 and 3, 8 bits in total.
        srcByte += bytes;
    }
    out.PropNum = 1;
    out.DataBitNum[0] = dstBit;
    out.EntityIds[0] = MULTIPLAYER_PROPERTY_NO_ENTITY;
    out.BitOffset = 0;
    out.WriteByteOffset = (dstBit + 7) / 8;
    return true;
}
