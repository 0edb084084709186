// A list of handlers that UI elements raise (button clicks, value changes).
// AddListener returns an id for RemoveListener. Invoke calls a snapshot of
// the handlers, so a handler may add or remove others safely.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Host {

template <class... Args>
class UIEvent {
public:
    using Handler = std::function<void(Args...)>;

    int AddListener(Handler handler) {
        _handlers.emplace_back(++_lastId, std::move(handler));
        return _lastId;
    }
    void RemoveListener(int id) {
        std::erase_if(_handlers, [id](const auto& entry) { return entry.first == id; });
    }
    void RemoveAllListeners() { _handlers.clear(); }
    int ListenerCount() const { return static_cast<int>(_handlers.size()); }

    void Invoke(Args... args) const {
        auto snapshot = _handlers;
        for (auto& [id, handler] : snapshot)
            if (handler) handler(args...);
    }

private:
    std::vector<std::pair<int, Handler>> _handlers;
    int _lastId = 0;
};

} // namespace Host
