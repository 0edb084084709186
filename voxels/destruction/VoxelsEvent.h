// A plain event of the voxel components: handlers run synchronously, in the
// order they subscribed, over a snapshot taken when the event is raised, so a
// handler may subscribe or unsubscribe (itself or others) while it runs. A
// handler unsubscribed during a raise still runs for that raise.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace VoxelEngine {

template <class... Args>
class VoxelsEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t; // 0 is never handed out

    Token Subscribe(Handler handler) {
        const Token token = ++_next;
        _handlers.emplace_back(token, std::move(handler));
        return token;
    }
    void Unsubscribe(Token token) {
        for (auto it = _handlers.begin(); it != _handlers.end(); ++it)
            if (it->first == token) {
                _handlers.erase(it);
                return;
            }
    }
    bool HasSubscribers() const { return !_handlers.empty(); }
    size_t Count() const { return _handlers.size(); }

    void Raise(Args... args) const {
        const std::vector<std::pair<Token, Handler>> snapshot = _handlers;
        for (const auto& [token, handler] : snapshot) handler(args...);
    }

private:
    std::vector<std::pair<Token, Handler>> _handlers;
    Token _next = 0;
};

} // namespace VoxelEngine
