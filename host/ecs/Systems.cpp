/*
 * Runs a group of systems through their steps. Add notes which step interfaces each system
 * implements, Init calls the set-up steps unguarded, and Run and Destroy go through Guarded, which
 * by default logs a throw so the next system still gets its turn. _current holds the name of the
 * system at work, so a failed lookup or a log line can tell which one it was.
 */
#include "host/ecs/Systems.h"

#include "host/log/Log.h"

namespace Host::Ecs {

Systems::Systems(World& world) : _world(&world) {}

Systems::~Systems() = default;

Systems& Systems::Add(std::unique_ptr<ISystem> system, std::string name) {
    if (!system) throw std::logic_error("Adding a null system");
    ISystem* raw = system.get();
    if (name.empty()) name = Detail::StripNamespaces(Detail::Demangle(typeid(*raw).name()));
    // A step the system does not implement yields null, which the loops below skip. The casts are
    // dynamic because static_cast cannot go down from a virtual base.
    _all.push_back(Entry{std::move(system), std::move(name), dynamic_cast<IPreInitSystem*>(raw),
                         dynamic_cast<IInitSystem*>(raw), dynamic_cast<IRunSystem*>(raw),
                         dynamic_cast<IDestroySystem*>(raw), dynamic_cast<IPostDestroySystem*>(raw)});
    // Rebuilt whole on each add: growing _all may move its entries, which would leave the old
    // pointers dangling.
    _running.clear();
    for (const Entry& e : _all)
        if (e.Run) _running.push_back(&e);
    return *this;
}

void Systems::Init() {
    // Init failures are programming errors of the set-up: they propagate.
    for (const Entry& e : _all)
        if (e.PreInit) {
            _current = e.Name;
            e.PreInit->PreInit(*this);
        }
    for (const Entry& e : _all)
        if (e.Init) {
            _current = e.Name;
            e.Init->Init(*this);
        }
    _current.clear();
}

template <class F>
void Systems::Guarded(const Entry& entry, const char* step, F&& call) {
    _current = entry.Name;
    if (_rethrow) {
        call();
        return;
    }
    try {
        call();
    } catch (const std::exception& error) {
        Log::Error("System " + entry.Name + " failed in " + step + ": " + error.what());
    } catch (...) {
        Log::Error("System " + entry.Name + " failed in " + step + ": unknown error");
    }
}

void Systems::Run() {
    for (const Entry* e : _running) Guarded(*e, "Run", [&] { e->Run->Run(*this); });
    _current.clear();
}

void Systems::Destroy() {
    if (_destroyed) return;
    // Set before any step runs, so a nested or later call returns at once.
    _destroyed = true;
    for (auto it = _all.rbegin(); it != _all.rend(); ++it)
        if (it->Destroy) Guarded(*it, "Destroy", [&] { it->Destroy->Destroy(*this); });
    for (auto it = _all.rbegin(); it != _all.rend(); ++it)
        if (it->PostDestroy) Guarded(*it, "PostDestroy", [&] { it->PostDestroy->PostDestroy(*this); });
    _current.clear();
    _running.clear();
    _all.clear();
    _offered.clear();
}

} // namespace Host::Ecs
