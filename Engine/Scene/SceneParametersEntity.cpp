/*
 * Connects a placed box to the shared scene parameters: the box keeps no look of its own and hands
 * the work to its template's Activate. The default box is remembered as a GUID on the scene root,
 * which Activate writes and ActivateDefaultSceneParams and ApplyTemplateOverrides read, so an
 * override can end without losing the default.
 */
#include "Engine/Scene/SceneParametersEntity.h"

#include "Engine/Renderer/SceneParameters.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/SceneEntity.h"
#include "Engine/Scene/SceneParametersTemplate.h"

RTTI_IMPLEMENT_BUILDER(SceneParametersEntity, Entity::BuildPropertyManager(), "Entity", "Box of scene parameters",
                       (manager->CreateFunction = &RTTIRegistration::Create<SceneParametersEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<SceneParametersEntity>))

RTTIPropertyManager* SceneParametersEntity::GetPropertyManager() const { return BuildPropertyManager(); }

void SceneParametersEntity::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

SceneParametersEntity::~SceneParametersEntity() = default;

void SceneParametersEntity::Activate(int32_t flags, float seconds)
{
    // An override leaves the root's GUID alone. Otherwise the box is recorded even when it turns
    // out to have no usable template.
    if (!(flags & ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE))
        if (SceneEntity* root = gEntityManager.GetSceneRoot())
            root->ActiveSceneParamBox = GetGUID();
    // Runs before the template's activation, so that a blend starts from the defaults.
    if (flags & ACTIVATESCENEPARAMSETFLAG_RESET)
        gSceneParameters.SetParams(nullptr, 0, 0.0f);
    EntityTemplate* entityTemplate = GetTemplate();
    if (entityTemplate && TemplateRegister::GetInstance().IsA(entityTemplate->GetType(), ENTITY_SCENEPARAMBOX))
        static_cast<SceneParametersTemplate*>(entityTemplate)->Activate(flags, seconds);
}

void SceneParametersEntity::ActivateDefaultSceneParams(int32_t flags, float seconds)
{
    const SceneEntity* root = gEntityManager.GetSceneRoot();
    Entity* box = root && !root->ActiveSceneParamBox.IsZero() ? gEntityManager.FindEntityByGUID(root->ActiveSceneParamBox)
                                                              : nullptr;
    // A live box handles the reset flag inside its own Activate; the else branch serves a missing
    // box or an entity of another kind.
    if (box && TemplateRegister::GetInstance().IsA(box->GetTypeId(), ENTITY_SCENEPARAMBOX))
        static_cast<SceneParametersEntity*>(box)->Activate(flags, seconds);
    else if (flags & ACTIVATESCENEPARAMSETFLAG_RESET)
        gSceneParameters.SetParams(nullptr, 0, 0.0f);
}

void SceneParametersEntity::DeactivateOverrideParams()
{
    gSceneParameters.SetParams(nullptr, ACTIVATESCENEPARAMSETFLAG_OVERRIDEMODE, 0.0f);
}

void SceneParametersEntity::ApplyTemplateOverrides()
{
    Entity::ApplyTemplateOverrides();
    const SceneEntity* root = gEntityManager.GetSceneRoot();
    EntityTemplate* entityTemplate = GetTemplate();
    // Without the zero test, a box with no GUID would match a root that names no box and show its
    // look uninvited.
    if (root && !GetGUID().IsZero() && root->ActiveSceneParamBox == GetGUID() && entityTemplate &&
        TemplateRegister::GetInstance().IsA(entityTemplate->GetType(), ENTITY_SCENEPARAMBOX))
        static_cast<SceneParametersTemplate*>(entityTemplate)->Activate(0, 0.0f);
}
