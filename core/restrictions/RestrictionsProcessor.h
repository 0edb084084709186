// Evaluates restriction lists through one processor per definition class.
// Initialize enters the processors its factories make, in their order; the
// start-up table supplies them (the level ones here, quest ones elsewhere).
#pragma once

#include "core/restrictions/RestrictionProcessor.h"
#include "core/runner/ServiceLocator.h"

#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace Kestrine {

class RestrictionsProcessor : public IInitializableService {
public:
    using ProcessorFactory = std::function<std::shared_ptr<IRestrictionProcessor>()>;

    RestrictionsProcessor() = default;
    // Enters each processor under its class; a class given twice is an error.
    explicit RestrictionsProcessor(const std::vector<std::shared_ptr<IRestrictionProcessor>>& processors);

    // The processors Initialize adds, made when it runs.
    void SetInitialProcessors(std::vector<ProcessorFactory> factories) { _initialProcessors = std::move(factories); }

    void Initialize() override;
    // The first processor of a class stays.
    void AddProcessor(std::shared_ptr<IRestrictionProcessor> processor);
    void RemoveProcessor(std::type_index restrictionType);

    // True for an empty list; else every entry must pass, stopping at the first that fails.
    bool IsPasses(std::span<const std::shared_ptr<const IRestrictionDef>> restrictions) const;
    bool IsPasses(const RestrictionList* restrictions) const;
    // True for no definition; false when no processor judges its exact class.
    bool IsPasses(const IRestrictionDef* restriction) const;

private:
    std::unordered_map<std::type_index, std::shared_ptr<IRestrictionProcessor>> processorsCache;
    std::vector<ProcessorFactory> _initialProcessors;
};

} // namespace Kestrine
