#pragma once
// Base of the host's objects with a class description. Object persistence is not offered
// here: the stream operations keep their places and do nothing.
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

namespace GS {

// A class description: name, class GUID as text, version.
struct ClassInfo {
    UniString name;
    UniString guid;
    UInt32 version = 0;
};

class Object {
public:
    virtual void Validate() {}
    virtual void RestoreValidated() {}
    // A new copy owned by the caller; nullptr when the class cannot be copied.
    virtual Object* Clone() const { return nullptr; }

    virtual ~Object() = default;

    virtual const ClassInfo* GetClassInfo() const { return nullptr; }

    virtual GSErrCode Read() { return NoError; }
    virtual GSErrCode Write() const { return NoError; }
    virtual GSErrCode Store() const { return NoError; }
    virtual GSErrCode Restore() { return NoError; }
    virtual void Print() const {}
    virtual bool CheckState() const { return true; }

protected:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
};

}  // namespace GS
