// CObject and run-time classes: a class is found and created by its name.
#pragma once

#include "Types.h"

class CObject;

// One static record exists per class and is compared by address, so a copy of a record would not
// match in IsDerivedFrom.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    // Null for a class declared without dynamic creation.
    CObject* (*m_pfnCreateObject)();
    // A function instead of a stored pointer; null marks the root of the hierarchy.
    CRuntimeClass* (*m_pfnGetBaseClass)();
    // Written by AFX_CLASSINIT when the class registers, and null in the last record of the list.
    CRuntimeClass* m_pNextClass;

    // Null when the class is not dynamically creatable.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    // The creatable or dynamic class registered under this name, or null.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
    // Gives null both for an unknown name and for a class that cannot be created.
    static CObject* CreateObject(LPCSTR lpszClassName);
};

// Adds a class to the list that FromName searches; made by IMPLEMENT_DYNAMIC.
struct AFX_CLASSINIT {
    // Keeps the pointer and changes the record's link, so the record must be static and registered
    // once; a second registration could make the list circular.
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

class CObject {
public:
    virtual ~CObject() = default;
    // The DECLARE macros override this. A class without them reports its nearest base that has
    // them, so IsKindOf cannot tell it from that base.
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* _GetBaseClass() { return nullptr; }

protected:
    // Protected, so a plain CObject can be neither made nor copied on its own, while derived
    // classes can still use these.
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Pastes the name into the static member's name: RUNTIME_CLASS(CObject) becomes
// (&CObject::classCObject).
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access level public, so members written after it need their own access specifier.
#define DECLARE_DYNAMIC(class_name)                                                                          \
public:                                                                                                      \
    static CRuntimeClass class##class_name;                                                                  \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                              \
    static CObject* CreateObject();

// Belongs in one source file per class, since it defines static members. The record is defined
// before its registrar, because objects in one source file are initialised in order and
// registration writes to the record's link.
#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew)                                      \
    CRuntimeClass class_name::class##class_name = {                                                          \
        #class_name, (int)sizeof(class class_name), pfnNew,                                                  \
        []() -> CRuntimeClass* { return RUNTIME_CLASS(base_class_name); }, nullptr};                         \
    static AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                                      \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                       \
    {                                                                                                        \
        return RUNTIME_CLASS(class_name);                                                                    \
    }

// The null creator makes CreateObject return null, though FromName still finds the class.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                       \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

// Needs DECLARE_DYNCREATE in the class and a default constructor. The object comes from new, so
// whoever calls CreateObject must delete it.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                     \
    CObject* class_name::CreateObject()                                                                      \
    {                                                                                                        \
        return new class_name;                                                                               \
    }                                                                                                        \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)
