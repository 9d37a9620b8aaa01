// LegalUrlTable: the addresses of the game's legal documents, set by the
// game's interface code and handed to scripts by the configuration facade.
// Game thread only.
#pragma once

#include <cstdint>

enum : uint32_t
{
    LEGALURL_EULA = 0,
    LEGALURL_TERMS_OF_SERVICE = 1,
    LEGALURL_PRIVACY_POLICY = 2,
    LEGALURL_COUNT = 3,
};

namespace LegalUrlTable
{
// The entry's address, or null when unset or out of range.
const char* Get(uint32_t index);
// Keeps a copy of the text; null unsets the entry.
void Set(uint32_t index, const char* url);
}  // namespace LegalUrlTable
