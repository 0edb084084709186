/*
 * Judges each restriction with the processor entered under its runtime class. The list overloads
 * of IsPasses come down to the one for a single definition, which does the lookup. A definition
 * whose processor only a factory supplies fails until Initialize has run.
 */
#include "core/restrictions/RestrictionsProcessor.h"

#include <stdexcept>

namespace Kestrine {

RestrictionsProcessor::RestrictionsProcessor(const std::vector<std::shared_ptr<IRestrictionProcessor>>& processors) {
    // Entries must not be null here, whereas AddProcessor ignores a null one.
    for (const auto& processor : processors)
        if (!processorsCache.emplace(processor->RestrictionType(), processor).second)
            throw std::invalid_argument(std::string("Two restriction processors for ") +
                                        processor->RestrictionType().name());
}

void RestrictionsProcessor::Initialize() {
    for (const auto& make : _initialProcessors) AddProcessor(make());
}

void RestrictionsProcessor::AddProcessor(std::shared_ptr<IRestrictionProcessor> processor) {
    if (!processor) return;
    const auto type = processor->RestrictionType();
    // emplace leaves an existing entry alone, so replacing a processor takes RemoveProcessor
    // first.
    processorsCache.emplace(type, std::move(processor));
}

void RestrictionsProcessor::RemoveProcessor(std::type_index restrictionType) { processorsCache.erase(restrictionType); }

bool RestrictionsProcessor::IsPasses(std::span<const std::shared_ptr<const IRestrictionDef>> restrictions) const {
    for (const auto& restriction : restrictions)
        if (!IsPasses(restriction.get())) return false;
    return true;
}

bool RestrictionsProcessor::IsPasses(const RestrictionList* restrictions) const {
    return !restrictions || IsPasses(std::span(*restrictions));
}

bool RestrictionsProcessor::IsPasses(const IRestrictionDef* restriction) const {
    if (!restriction) return true;
    // typeid sees the object's actual class, so a subclass of a registered definition is not found
    // and fails.
    const auto found = processorsCache.find(typeid(*restriction));
    return found != processorsCache.end() && found->second->IsPasses(*restriction);
}

} // namespace Kestrine
