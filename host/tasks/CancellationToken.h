// Cancellation for long-running work. A source hands out tokens; Cancel()
// is idempotent and reaches every token of the source. A default-made token
// is never cancelled. Routines given a token end at their next wait once it
// is cancelled, without running further code.
#pragma once

#include <memory>

namespace Host {

class CancellationToken {
public:
    CancellationToken() = default; // never cancelled
    static CancellationToken None() { return {}; }

    bool IsCancellationRequested() const { return _state && *_state; }
    bool CanBeCancelled() const { return _state != nullptr; }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<const bool> state) : _state(std::move(state)) {}
    std::shared_ptr<const bool> _state;
};

class CancellationSource {
public:
    CancellationSource() : _state(std::make_shared<bool>(false)) {}
    // Dropping a source does not cancel its tokens; Dispose() does not either.
    CancellationSource(const CancellationSource&) = delete;
    CancellationSource& operator=(const CancellationSource&) = delete;
    CancellationSource(CancellationSource&&) = default;
    CancellationSource& operator=(CancellationSource&&) = default;

    void Cancel() {
        if (_state) *_state = true;
    }
    bool IsCancellationRequested() const { return _state && *_state; }
    CancellationToken Token() const { return CancellationToken(_state); }
    // Leaves existing tokens as they are; later Token() calls give never-cancelled tokens.
    void Dispose() { _state.reset(); }

private:
    std::shared_ptr<bool> _state;
};

} // namespace Host
