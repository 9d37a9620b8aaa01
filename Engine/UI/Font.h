// Font: the font resource (class 3), one face at one pixel size and outline
// width, named as the UI text code builds the name. The binary font reader
// comes with the UI fonts; until then a font does not load.
#pragma once

#include "Engine/Scene/Resource.h"

class Font : public Resource
{
public:
    explicit Font(const char* name) : Resource(name) {}

    uint32_t GetResourceClass() const override { return RESOURCECLASS_FONT; }
    bool Load() override { return false; }
};
