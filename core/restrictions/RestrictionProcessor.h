// Judges the restrictions of one definition class. The untyped IsPasses casts
// to that class; a definition of another class is an error (std::bad_cast).
#pragma once

#include "core/restrictions/IRestrictionDef.h"

#include <typeindex>

namespace Kestrine {

class IRestrictionProcessor {
public:
    virtual ~IRestrictionProcessor() = default;
    virtual std::type_index RestrictionType() const = 0;
    virtual bool IsPasses(const IRestrictionDef& restriction) const = 0;
};

template <class T>
class RestrictionProcessor : public IRestrictionProcessor {
public:
    std::type_index RestrictionType() const override { return typeid(T); }
    bool IsPasses(const IRestrictionDef& restriction) const override {
        return IsPasses(dynamic_cast<const T&>(restriction));
    }
    virtual bool IsPasses(const T& restriction) const = 0;
};

} // namespace Kestrine
