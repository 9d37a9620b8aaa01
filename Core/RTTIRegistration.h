// How a class describes itself to the reflection system.
//
// In the class body:
//   RTTI_DECLARE_CLASS(Foo)        // Foo derives (indirectly) from RTTIPropertiesBase
//   RTTI_DECLARE_RECORD(FooEntry)  // a plain record without a virtual table
// In the class's .cpp, next to the property table:
//   RTTI_IMPLEMENT_CLASS(Foo, Bar, "Description")   // creatable by name
//   void Foo::RegisterProperties(RTTIPropertyManager* m)
//   {
//       m->AddFloatProperty("Speed", &Foo::Speed, 0, nullptr, "Metres per second");
//   }
// The class registers before main; BuildPropertyManager registers the
// superclass first, and a name passed to it replaces the class's own.
#pragma once

#include <cstdint>

#include "Core/ClassFactory.h"
#include "Core/RTTIPropertyManager.h"

class RTTIPropertiesBase;

namespace RTTIRegistration
{
template <class C>
void* Create()
{
    return new C();
}
template <class C>
void Destroy(void* object)
{
    delete static_cast<C*>(object);
}
template <class C>
RTTIPropertiesBase* CreateForFactory(int32_t)
{
    return new C();
}
// Creates the manager, names it and registers it; the registry frees it at exit.
RTTIPropertyManager* NewManager(const char* className, const char* superClassName, const char* description);
}  // namespace RTTIRegistration

#define RTTI_DECLARE_CLASS(Cls)                                          \
public:                                                                        \
    static RTTIPropertyManager* BuildPropertyManager(const char* name = nullptr); \
    RTTIPropertyManager* GetPropertyManager() const override;                  \
    static void RegisterProperties(RTTIPropertyManager* manager);              \
                                                                               \
private:

#define RTTI_DECLARE_RECORD(Cls)                                         \
    static RTTIPropertyManager* BuildPropertyManager(const char* name = nullptr); \
    static RTTIPropertyManager* GetPropertyManager() { return BuildPropertyManager(); } \
    static void RegisterProperties(RTTIPropertyManager* manager);

// Shared body: returns the manager when built; otherwise registers the
// superclass, creates the manager, runs `setup` and the property table.
#define RTTI_IMPLEMENT_BUILDER(Cls, SuperBuild, SuperName, Description, setup) \
    RTTIPropertyManager* Cls::BuildPropertyManager(const char* name)     \
    {                                                                          \
        static RTTIPropertyManager* manager = nullptr;                         \
        if (manager)                                                           \
            return manager;                                                    \
        SuperBuild;                                                            \
        manager = RTTIRegistration::NewManager(name ? name : #Cls, SuperName, Description); \
        setup;                                                                 \
        RegisterProperties(manager);                                           \
        return manager;                                                        \
    }                                                                          \
    [[maybe_unused]] static RTTIPropertyManager* const RTTIManagerOf##Cls##BeforeMain = Cls::BuildPropertyManager();

// A class creatable by name through the ClassFactory.
#define RTTI_IMPLEMENT_CLASS(Cls, Super, Description)               \
    RTTIPropertyManager* Cls::GetPropertyManager() const { return BuildPropertyManager(); } \
    RTTI_IMPLEMENT_BUILDER(Cls, Super::BuildPropertyManager(), #Super, Description, \
        (manager->ClassFactoryId = ClassFactory::RegisterClass(manager->ClassName, #Super, \
                                                               &RTTIRegistration::CreateForFactory<Cls>), \
         manager->CreateFunction = &RTTIRegistration::Create<Cls>,       \
         manager->DestroyFunction = &RTTIRegistration::Destroy<Cls>))

// A class that cannot be created by name (abstract, or made only by its owner).
#define RTTI_IMPLEMENT_ABSTRACT_CLASS(Cls, Super, Description)      \
    RTTIPropertyManager* Cls::GetPropertyManager() const { return BuildPropertyManager(); } \
    RTTI_IMPLEMENT_BUILDER(Cls, Super::BuildPropertyManager(), #Super, Description, (void)0)

// A plain record; its superclass is "RTTIPropertiesBase".
#define RTTI_IMPLEMENT_RECORD(Cls, Description)                          \
    RTTI_IMPLEMENT_BUILDER(Cls, (void)0, "RTTIPropertiesBase", Description, \
        (manager->CreateFunction = &RTTIRegistration::Create<Cls>,       \
         manager->DestroyFunction = &RTTIRegistration::Destroy<Cls>))
