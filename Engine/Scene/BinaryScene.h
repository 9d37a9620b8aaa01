// Binary scene files ("BinaryScene" in "scenes"): the scene's layers, the
// scene root's settings, every entity as its template's GUID, a variation
// mask and its own property data, the entity sets, an optional tile map and
// optional sequence data. EntityManager::LoadBinaryScene turns one into live
// entities; this header holds the scene-name table that tools ship with them.
#pragma once

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

// The names of a data set's scenes; written by the tools, not read by the engine.
class SceneNamesTable : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(SceneNamesTable)
public:
    DynArray<NameString> SceneNames;
};
