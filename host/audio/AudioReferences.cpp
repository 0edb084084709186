/*
 * Turns content JSON into sound references. Each Read returns false with an error text when the
 * JSON has the wrong shape, and then leaves the value as it was. State and switch pairs share
 * ReadPair and differ only in the name of the second member.
 */
#include "host/audio/AudioReferences.h"

#include <limits>

namespace Host {
namespace {

// A name (hashed) or a whole number that fits 32 bits.
bool ReadId(const Json& json, uint32_t& id, std::string& error) {
    if (json.is_string()) {
        id = AudioId(json.get_ref<const std::string&>());
        return true;
    }
    if (json.is_number_unsigned()) {
        const auto n = json.get<uint64_t>();
        if (n > std::numeric_limits<uint32_t>::max()) {
            error = "a sound id must fit 32 bits";
            return false;
        }
        id = static_cast<uint32_t>(n);
        return true;
    }
    // Unsigned numbers also count as integers here, so they must be handled first; what parsed
    // JSON leaves for this branch is negative, such as -5. A fraction such as 1.5 drops to the
    // last error.
    if (json.is_number_integer()) {
        error = "a sound id must not be negative";
        return false;
    }
    error = "expected a sound name or id";
    return false;
}

template <class Ref>
bool ReadPair(const Json& json, Ref& value, const char* member, std::string& error) {
    if (json.is_null()) return true;
    if (!json.is_object()) {
        error = std::string("expected {\"group\": ..., \"") + member + "\": ...}";
        return false;
    }
    // Filled apart from value, so a good group with a bad item does not leave a half-changed pair.
    Ref read;
    auto group = json.find("group");
    auto item = json.find(member);
    if (group == json.end() || item == json.end()) {
        error = std::string("needs both \"group\" and \"") + member + "\"";
        return false;
    }
    if (!ReadId(*group, read.groupId, error) || !ReadId(*item, read.id, error)) return false;
    value = read;
    return true;
}

} // namespace

bool FieldCodec<EventReference>::Read(const Json& json, EventReference& value, FieldReadContext&, std::string& error) {
    if (json.is_null()) return true;
    uint32_t id = 0;
    if (!ReadId(json, id, error)) return false;
    value.id = id;
    return true;
}

bool FieldCodec<StateReference>::Read(const Json& json, StateReference& value, FieldReadContext&, std::string& error) {
    return ReadPair(json, value, "state", error);
}

bool FieldCodec<SwitchReference>::Read(const Json& json, SwitchReference& value, FieldReadContext&,
                                       std::string& error) {
    return ReadPair(json, value, "switch", error);
}

} // namespace Host
