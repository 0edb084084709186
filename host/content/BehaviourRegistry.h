// Behaviour types by registered name, for content. Each subsystem registers
// its behaviours once (its Register<Subsystem>.cpp):
//     registry.Register<Spinner>("Spinner");
// A registered type must be default-constructible; its designer fields
// (a Fields template, see host/scene/Fields.h) are read from the
// behaviour's "fields" object in scene and template files.
#pragma once

#include "host/content/JsonFields.h"
#include "host/scene/SceneObject.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

// What tools learn of a type: its fields' names in order.
struct FieldNameLister {
    std::vector<std::string> names;
    template <class T>
    void operator()(std::string_view name, T&) {
        names.emplace_back(name);
    }
};

class BehaviourRegistry {
public:
    struct Entry {
        std::string name;
        const BehaviourType* type = nullptr;
        void (*readFields)(Behaviour&, const Json&, FieldReadContext&) = nullptr;
        std::vector<std::string> (*fieldNames)() = nullptr;
        std::function<void(Behaviour&)> prepare; // may be empty
    };

    // Throws std::logic_error when the name is taken by another type.
    template <class T>
    void Register(std::string name);

    // A step run on every behaviour of the registered type T that content
    // makes, before its fields are read and before it wakes: how the
    // composition hands such a behaviour what it cannot find for itself.
    template <class T>
    void Prepare(std::function<void(T&)> prepare);
    const Entry* Find(std::string_view name) const;
    // The registered name of a behaviour's type, or "" when not registered.
    const std::string& NameOf(const BehaviourType& type) const;
    std::vector<std::string> Names() const;

private:
    void Add(Entry entry);
    void SetPrepare(const BehaviourType& type, const std::function<void(Behaviour&)>& prepare);
    std::map<std::string, Entry, std::less<>> _entries;
};

template <class T>
void BehaviourRegistry::Register(std::string name) {
    static_assert(std::is_default_constructible_v<T>, "registered behaviours must be default-constructible");
    Entry entry;
    entry.name = std::move(name);
    entry.type = &BehaviourType::Of<T>();
    if constexpr (HasFieldsFor<T, JsonFieldReader>) {
        entry.readFields = [](Behaviour& behaviour, const Json& json, FieldReadContext& context) {
            JsonFieldReader reader(json, context);
            static_cast<T&>(behaviour).Fields(reader);
            reader.WarnUnknownMembers();
        };
    }
    if constexpr (HasFieldsFor<T, FieldNameLister>) {
        entry.fieldNames = [] {
            T probe;
            FieldNameLister lister;
            probe.Fields(lister);
            return lister.names;
        };
    }
    Add(std::move(entry));
}

template <class T>
void BehaviourRegistry::Prepare(std::function<void(T&)> prepare) {
    SetPrepare(BehaviourType::Of<T>(), [prepare = std::move(prepare)](Behaviour& b) { prepare(static_cast<T&>(b)); });
}

} // namespace Host
