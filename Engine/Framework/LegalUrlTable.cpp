#include "Engine/Framework/LegalUrlTable.h"

#include <cstring>

#include "Core/Memory.h"

namespace
{
// Owned copies, freed when replaced; the last ones live to program exit.
char* gUrls[LEGALURL_COUNT] = {};
}  // namespace

const char* LegalUrlTable::Get(uint32_t index) { return index < LEGALURL_COUNT ? gUrls[index] : nullptr; }

void LegalUrlTable::Set(uint32_t index, const char* url)
{
    if (!BR_CHECK(index < LEGALURL_COUNT))
        return;
    delete[] gUrls[index];
    gUrls[index] = nullptr;
    if (!url)
        return;
    const size_t length = std::strlen(url);
    gUrls[index] = new char[length + 1];
    std::memcpy(gUrls[index], url, length + 1);
}
