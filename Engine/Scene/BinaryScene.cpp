/*
 * Reads a scene file into memory and turns it into live entities, front to back: layers, root
 * settings, entity records, entity sets, tile map, sequence data. LoadBinarySceneFile fetches the
 * bytes and names their source for messages; LoadBinaryScene parses them through a bounds-checked
 * cursor. The first problem sets failure, which makes the later stages fall through to one
 * clean-up at the end. Both functions return 0 whatever happens, so a caller learns the outcome
 * from LastLoadSucceeded.
 */
#include "Engine/Scene/BinaryScene.h"

#include <cstdio>
#include <cstring>

#include "Core/FileSystem.h"
#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EngineRTTIExtensions.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntitySet.h"
#include "Engine/Scene/EntityTemplate.h"
#include "Engine/Scene/SceneEntity.h"
#include "Engine/Scene/TemplateManager.h"
#include "Engine/Behaviour/SequenceSystem.h"
#include "Engine/Behaviour/TileMap.h"

RTTI_IMPLEMENT_CLASS(SceneNamesTable, RTTIPropertiesBase, "Names of the scenes of a data set")

void SceneNamesTable::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Scene Names", &SceneNamesTable::SceneNames, 0,
                                                                       nullptr, "Scene file names");
}

namespace
{
// Bounded cursor over the scene bytes: every read checks what is left.
struct SceneCursor
{
    // P stays at or before End, so Left cannot wrap round. A read that fails leaves P where it
    // was, so a truncated field is reported at its own offset.
    const char* P;
    const char* End;

    size_t Left() const { return static_cast<size_t>(End - P); }
    bool Skip(size_t n)
    {
        if (Left() < n)
            return false;
        P += n;
        return true;
    }
    // Copies because the address may have any alignment: the tile-map flag is a single byte, so a
    // size that follows it need not lie on a multiple of 4.
    bool ReadU32(uint32_t& out)
    {
        if (Left() < 4)
            return false;
        std::memcpy(&out, P, 4);
        P += 4;
        return true;
    }
    bool ReadBytes(void* out, size_t n)
    {
        if (Left() < n)
            return false;
        std::memcpy(out, P, n);
        P += n;
        return true;
    }
};

// Bit n of the mask admits variation n: a mask of 6 lets 1 and 2 in and keeps 3 out. The & 31
// holds the shift below the 32 bits of the mask.
bool InVariation(uint32_t mask, uint32_t variation)
{
    return variation == SCENE_ALL_VARIATIONS || (mask & (1u << (variation & 31))) != 0;
}

// Goes by the world box, so it has to run after the parents are resolved; earlier, a child would
// join the grid at a place it then leaves.
void RegisterSubtreeInGrid(Entity* e)
{
    e->UpdateGridRegistration(e->GetWorldBoundingBox());
    for (int i = 0; i < e->GetChildrenCount(); ++i)
        if (Entity* child = e->GetChild(i))
            RegisterSubtreeInGrid(child);
}
}  // namespace

int EntityManager::LoadBinarySceneFile(const char* sceneName, const char* directory, uint32_t loadFlags,
                                       uint32_t serializationFlags, uint32_t variation)
{
    FileReader reader(sceneName, "BinaryScene", directory, 0);
    if (!reader.IsOpen())
    {
        GameConsole::PrintError(2, "Unable to open file for reading (%s/%s)", directory ? directory : "",
                                sceneName ? sceneName : "");
        LastLoadSucceeded = false;
        return 0;
    }
    if (!reader.FitsReader(FILE_MAX_WHOLE_READ))
    {
        LastLoadSucceeded = false;
        return 0;
    }
    const uint32_t size = reader.GetSize();
    // An empty file goes on with a null buffer, which LoadBinaryScene refuses at its first field.
    char* buffer = size ? static_cast<char*>(CountedMalloc(size)) : nullptr;
    if (size && !reader.Read(buffer, size))
    {
        GameConsole::PrintError(2, "Unable to read scene file (%s/%s)", directory ? directory : "", sceneName);
        MemoryFree(buffer);
        LastLoadSucceeded = false;
        return 0;
    }
    reader.Close();
    char source[300];
    std::snprintf(source, sizeof(source), "scene %s/%s", directory ? directory : "", sceneName);
    // Has to live across the call below: LoadBinaryScene fetches this text through GetCurrent to
    // say in its error message which scene was corrupt.
    RTTIReadSource reading(source);
    LoadBinaryScene(buffer, size, loadFlags, serializationFlags, variation);
    if (buffer)
        MemoryFree(buffer);
    return 0;
}

int EntityManager::LoadBinaryScene(const char* buffer, uint32_t size, uint32_t loadFlags,
                                   uint32_t serializationFlags, uint32_t variation)
{
    // Runs before a single byte is checked, so a file that turns out corrupt has had its NewScene
    // too.
    if (!(loadFlags & SCENELOADFLAG_NONEWSCENE))
        NewScene();
    LastLoadSucceeded = false;
    SceneCursor in{buffer, buffer + (buffer ? size : 0)};
    DynArray<SafePointer<Entity>> created;
    const int setsBefore = EntitySets.Size();
    const char* failure = nullptr;

    const bool opened = EngineRTTIExtensions::BeginGUIDDeserialization();
    // Entities are created at the origin and then moved by their data and
    // their parents: they join the grid once, where they end up.
    const bool suspendedBefore = GridUpdatesSuspended;
    GridUpdatesSuspended = true;

    // Layers and the root's own settings, each behind the size of its block;
    // a block must fill exactly the size it claims.
    uint32_t blockSize = 0;
    if (!in.ReadU32(blockSize) || blockSize > in.Left() || !LayerSystem)
        failure = "layer block size";
    else
    {
        const uint32_t used = LayerSystem->SolidDeserialize(in.P, in.P + blockSize, serializationFlags);
        if (used != blockSize || !in.Skip(used))
            failure = "layer block";
    }
    if (!failure && (!in.ReadU32(blockSize) || blockSize > in.Left()))
        failure = "root block size";
    if (!failure)
    {
        const uint32_t used =
            Root ? Root->SolidDeserialize(in.P, in.P + blockSize, serializationFlags | SERIALIZATIONFLAG_CLASSLEVELONLY)
                 : RTTI_READ_FAILED;
        if (used != blockSize || !in.Skip(used))
            failure = "root block";
    }

    // Entity records: template GUID, variation mask, data size, data.
    uint32_t entityCount = 0;
    if (!failure && !in.ReadU32(entityCount))
        failure = "entity count";
    for (uint32_t i = 0; i < entityCount && !failure; ++i)
    {
        SimpleGUID templateGUID;
        uint32_t mask = 0, dataSize = 0;
        // A record is 16 + 4 + 4 = 24 bytes before its data. The data size is held against what is
        // left here, so that in.P + dataSize below stays inside the buffer.
        if (!in.ReadBytes(templateGUID.Bytes, 16) || !in.ReadU32(mask) || !in.ReadU32(dataSize) ||
            dataSize > in.Left())
        {
            failure = "entity record";
            break;
        }
        Entity* entity = nullptr;
        if (InVariation(mask, variation))
        {
            if (EntityTemplate* entityTemplate = gTemplateManager.FindTemplateByGUID(templateGUID, true))
            {
                entity = CreateEntity(entityTemplate, nullptr, Matrix::ONE,
                                      ENTITYCREATION_DONOTCREATERENDERINGCONTEXT | ENTITYCREATION_NOGUIDGENERATION |
                                          ENTITYCREATION_FROMSCENE,
                                      nullptr);
                if (entity)
                    created.Add(SafePointer<Entity>(entity));
            }
            else
                GameConsole::PrintError(2, "Unable to find template! Certain objects will be lost! Template GUID: %s",
                                        templateGUID.ToStringUnsafe());
        }
        if (dataSize != 0 && entity &&
            entity->SolidDeserialize(in.P, in.P + dataSize, serializationFlags) != dataSize)
            failure = "entity data";
        // Steps by the stated size whether or not the data was read. A record of another
        // variation, or one whose template is not found, thus costs just its own entity, and the
        // next record still starts at the right byte.
        in.Skip(dataSize);
        if (entity)
            entity->RecreateRenderingContext(false);
    }

    // Parents and other references resolve now that every entity exists.
    if (opened)
        EngineRTTIExtensions::EndGUIDDeserialization();
    // Puts the old value back instead of false: if updates were already suspended on entry they
    // stay so, and the walk below does not run.
    GridUpdatesSuspended = suspendedBefore;
    // The children a compound made for itself while it was read are not
    // records of the file: they join with their parent.
    if (!GridUpdatesSuspended)
        for (const SafePointer<Entity>& entity : created)
            if (Entity* e = entity.Get())
                RegisterSubtreeInGrid(e);

    if (!failure)
        for (const SafePointer<Entity>& entity : created)
            if (entity.Get())
                entity.Get()->OnSceneLoaded();

    // Entity sets.
    BR_ASSERT(EntitySets.Size()==0);
    uint32_t setCount = 0;
    if (!failure && !in.ReadU32(setCount))
        failure = "set count";
    for (uint32_t i = 0; i < setCount && !failure; ++i)
    {
        uint32_t dataSize = 0;
        if (!in.ReadU32(dataSize) || dataSize > in.Left())
        {
            failure = "entity set record";
            break;
        }
        // Belongs to this loop until its data has been read whole and AddEntitySet gets it, which
        // is why a failed set is deleted here and not by the clean-up at the end.
        EntitySet* set = new EntitySet();
        if (dataSize != 0 && set->SolidDeserialize(in.P, in.P + dataSize, serializationFlags) != dataSize)
        {
            delete set;
            failure = "entity set data";
            break;
        }
        in.Skip(dataSize);
        AddEntitySet(set);
    }

    if (!failure && Root)
        GetSceneRoot()->ActivateSceneParameters();

    // Tile map: its block carries no length of its own, so it must be whole.
    uint8_t tileMapFlag = 0;
    if (!failure && !in.ReadBytes(&tileMapFlag, 1))
        failure = "tile-map flag";
    if (!failure && tileMapFlag)
    {
        TileMap* map = new TileMap();
        // Read even when the caller does not want the map, because the bytes used are the one clue
        // to where the sequence data starts.
        const uint32_t used = map->Load(in.P, in.End, false);
        if (used == 0)
        {
            delete map;
            failure = "tile map";
        }
        else
        {
            in.Skip(used);
            if (loadFlags & SCENELOADFLAG_KEEPTILEMAP)
                SetTileMap(map);
            else
                delete map;
        }
    }
    else if (!failure && (loadFlags & SCENELOADFLAG_KEEPTILEMAP))
        SetTileMap(nullptr);

    // Sequence data: the sequence system's registry, loaded when the scene
    // load asks for it (a size of 0 leaves the running sequences alone),
    // else skipped. Without the sequence flag a scene may still carry one.
    // Nothing may follow it: a scene with bytes after it is refused before
    // the registry changes.
    if (!failure && ((loadFlags & SCENELOADFLAG_SEQUENCES) || in.Left() > 0))
    {
        uint32_t sequenceSize = 0;
        // With the sequence flag the size field is required, even if it holds 0; without it a
        // scene may end before the field. The block is loaded when it reaches exactly to the end:
        // a size of 100 with 120 bytes left is skipped instead, and the 20 left over make the
        // check below refuse the scene.
        if (!in.ReadU32(sequenceSize) || sequenceSize > in.Left())
            failure = "sequence block";
        else if ((loadFlags & SCENELOADFLAG_SEQUENCES) && sequenceSize != 0 && sequenceSize == in.Left() &&
                 !gSequenceSystem.LoadSceneBlock(in.P, sequenceSize))
            failure = "sequence data";
        else
            in.Skip(sequenceSize);
    }
    if (!failure && in.Left() > 0)
        failure = "bytes after the scene";

    if (failure)
    {
        // A broken scene is refused whole: what this load created goes again.
        const char* source = RTTIReadSource::GetCurrent();
        GameConsole::PrintError(2, "Binary scene is corrupt (%s at byte %u of %u%s%s); scene not loaded", failure,
                                static_cast<unsigned>(in.P - buffer), size, source ? " of " : "", source ? source : "");
        for (int i = created.Size() - 1; i >= 0; --i)
            DestroyEntity(created[i].Get());
        // Takes sets off the end until the count noted after NewScene is reached: with 0 then and
        // 2 read since, both go.
        while (EntitySets.Size() > setsBefore)
        {
            delete EntitySets.Last();
            EntitySets.Remove(EntitySets.Size() - 1);
        }
        return 0;
    }
    LastLoadSucceeded = true;
    return 0;
}
