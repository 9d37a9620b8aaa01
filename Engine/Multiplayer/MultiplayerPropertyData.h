// MultiplayerPropertyData: the encoded replicated properties of one entity.
// The sender writes one byte-aligned chunk per property (chunked layout); the
// receiver reads one packed bit stream (PropNum 1, DataBitNum[0] the total
// bit count, values back to back from bit 0). Bit i of a stream is bit
// (i mod 8) of byte (i div 8); a value's lowest bit comes first.
#pragma once

#include <cstdint>

constexpr uint32_t MAX_ENTITY_MULTIPLAYER_PROPS = 64;
constexpr uint32_t MAX_ENTITY_MULTIPLAYER_PROPS_BIT_NUM = 2048;
constexpr uint16_t MULTIPLAYER_PROPERTY_NO_ENTITY = 4095;

struct MultiplayerPropertyData
{
    uint8_t Data[256];
    int32_t DataBitNum[MAX_ENTITY_MULTIPLAYER_PROPS];
    uint16_t EntityIds[MAX_ENTITY_MULTIPLAYER_PROPS];
    int32_t BitOffset;
    int32_t WriteByteOffset;
    int32_t PropNum;

    // Empties the record for writing.
    void Clear();
    // Appends one chunk of bitNum bits from value (its first (bitNum + 7) / 8
    // bytes); false, with an assertion, when a limit would break: nothing is
    // written then.
    bool AddProperty(const void* value, int32_t bitNum, uint16_t entityId);

    void ResetRead() { BitOffset = 0; }
    // Reads the next bitNum bits of the packed stream into the first
    // (bitNum + 7) / 8 bytes of dst, clearing the bits above bitNum. Refuses
    // (false, dst untouched) a read past the stream's end or of a record that
    // is not a packed stream.
    bool ReadBits(void* dst, int32_t bitNum);
    // Whether the whole packed stream has been read.
    bool FinishRead() const;
    // Whether the record is a packed stream within the fixed sizes (what a
    // receiver checks before trusting one that came over the network).
    bool IsValidPacked() const;

    // Packs the chunks selected by mask (bit k: chunk k), in chunk order, into
    // out as one packed stream. False when this record is not a valid chunked
    // record.
    bool PackChunks(uint64_t mask, MultiplayerPropertyData& out) const;
};
static_assert(sizeof(MultiplayerPropertyData) == 256 + 64 * 4 + 64 * 2 + 12, "MultiplayerPropertyData layout");
