// System groups. A system implements any of the step interfaces; the group
// runs pre-inits then inits in add order, runs in add order, and destroys then
// post-destroys in reverse order.
//
// Systems resolve what they need from the group (their context) during
// PreInit/Init: the world, pools, filters and the objects offered with
// Inject(). Asking for an object that was not offered throws, naming the type
// and the asking system.
//
// Failure policy of Run and Destroy: a throwing system is logged with its name
// and the group goes on with the next one, so the end-of-frame systems always
// run. SetRethrow(true) makes tests see the exception instead.
#pragma once

#include "host/ecs/TypeInfo.h"
#include "host/ecs/World.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Host::Ecs {

class Systems;

class ISystem {
public:
    virtual ~ISystem() = default;
};
class IPreInitSystem : public virtual ISystem {
public:
    virtual void PreInit(Systems& systems) = 0;
};
class IInitSystem : public virtual ISystem {
public:
    virtual void Init(Systems& systems) = 0;
};
class IRunSystem : public virtual ISystem {
public:
    virtual void Run(Systems& systems) = 0;
};
class IDestroySystem : public virtual ISystem {
public:
    virtual void Destroy(Systems& systems) = 0;
};
class IPostDestroySystem : public virtual ISystem {
public:
    virtual void PostDestroy(Systems& systems) = 0;
};

class Systems {
public:
    explicit Systems(World& world);
    ~Systems();
    Systems(const Systems&) = delete;
    Systems& operator=(const Systems&) = delete;

    World& GetWorld() const { return *_world; }
    template <class T>
    Pool<T>& GetPool() const {
        return _world->GetPool<T>();
    }
    template <class IncT, class ExcT = Exc<>>
    Filter& GetFilter() const {
        return _world->GetFilter<IncT, ExcT>();
    }

    // Offers an object to the systems, found by its type T.
    template <class T>
    Systems& Inject(T& object) {
        _offered[std::type_index(typeid(T))] = &object;
        return *this;
    }
    template <class T>
    T* TryGet() const {
        auto found = _offered.find(std::type_index(typeid(T)));
        return found == _offered.end() ? nullptr : static_cast<T*>(found->second);
    }
    template <class T>
    T& Get() const {
        if (T* object = TryGet<T>()) return *object;
        throw std::logic_error("System " + (_current.empty() ? std::string("?") : _current) + " asks for " +
                               TypeName<T>() + ", which is not offered to its group");
    }

    // The name defaults to the system's class name without namespaces.
    Systems& Add(std::unique_ptr<ISystem> system, std::string name = {});
    template <class T, class... Args>
    Systems& Add(Args&&... args) {
        return Add(std::make_unique<T>(std::forward<Args>(args)...), ShortTypeName<T>());
    }
    // A cleaner of the one-frame component T (Cleaner below).
    template <class T>
    Systems& DelHere();

    void Init();
    void Run();
    void Destroy();

    void SetRethrow(bool rethrow) { _rethrow = rethrow; }
    int GetCount() const { return static_cast<int>(_all.size()); }
    const std::string& GetName(int index) const { return _all.at(static_cast<size_t>(index)).Name; }
    ISystem& GetSystem(int index) const { return *_all.at(static_cast<size_t>(index)).System; }
    // The system whose step is running (empty between steps).
    const std::string& GetCurrentSystemName() const { return _current; }

private:
    struct Entry {
        std::unique_ptr<ISystem> System;
        std::string Name;
        IPreInitSystem* PreInit;
        IInitSystem* Init;
        IRunSystem* Run;
        IDestroySystem* Destroy;
        IPostDestroySystem* PostDestroy;
    };
    template <class F>
    void Guarded(const Entry& entry, const char* step, F&& call);

    World* _world;
    std::vector<Entry> _all;
    std::vector<const Entry*> _running; // only systems with a run step
    std::unordered_map<std::type_index, void*> _offered;
    std::string _current;
    bool _rethrow = false;
    bool _destroyed = false;
};

} // namespace Host::Ecs

namespace Host::Ecs {

// The one mechanism for one-frame components: each run removes T from every
// entity that has it (an entity left without components is deleted).
template <class T>
class Cleaner final : public IRunSystem {
public:
    void Run(Systems& systems) override {
        if (_pool == nullptr) _pool = &systems.GetPool<T>();
        _pool->Clear();
    }

private:
    Pool<T>* _pool = nullptr;
};

template <class T>
Systems& Systems::DelHere() {
    return Add(std::make_unique<Cleaner<T>>(), "Cleaner<" + ShortTypeName<T>() + ">");
}

} // namespace Host::Ecs
