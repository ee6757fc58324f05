// Run-time class information: a class declared dynamic can name itself and
// its base, so code can ask whether a window object is of a given class.
#pragma once

struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;  // nullptr for the root
    bool IsDerivedFrom(const CRuntimeClass* base) const
    {
        for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
            if (c == base)
                return true;
        return false;
    }
};

#define RUNTIME_CLASS(theClass) (theClass::GetThisClass())

#define DECLARE_DYNAMIC(theClass)                              \
public:                                                        \
    static const CRuntimeClass* GetThisClass();                \
    const CRuntimeClass* GetRuntimeClass() const override;

#define IMPLEMENT_DYNAMIC(theClass, baseClass)                                              \
    const CRuntimeClass* theClass::GetThisClass()                                           \
    {                                                                                       \
        static const CRuntimeClass info = {#theClass, RUNTIME_CLASS(baseClass)};           \
        return &info;                                                                       \
    }                                                                                       \
    const CRuntimeClass* theClass::GetRuntimeClass() const { return GetThisClass(); }
