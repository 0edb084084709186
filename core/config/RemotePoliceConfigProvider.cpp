/*
 * Turns the remote police text into a record and accepts it only as a whole.
 * ApplyRemotePoliceConfig asks TryPullRemoteData for it, which parses, checks the tables with
 * WhyIncomplete and keeps an accepted record for later calls. Once one is kept, the same provider
 * no longer looks at the kit, so later changes there do not reach it. Without an accepted record
 * the caller's configuration is left as it was.
 */
#include "core/config/RemotePoliceConfigProvider.h"

#include "core/data/JsonRecord.h"
#include "host/kit/Ombrix.h"
#include "host/log/Log.h"

namespace Kestrine {

// Keeps only a pointer, so the kit must outlive this provider.
RemotePoliceConfigProvider::RemotePoliceConfigProvider(Host::Ombrix& kit) : _kit(&kit) {}

RemotePoliceConfigProvider::RemotePoliceConfigProvider(std::string remoteText) : _remoteText(std::move(remoteText)) {}

std::string RemotePoliceConfigProvider::WhyIncomplete(const PoliceConfig& config) {
    const auto check = [](const char* name, size_t size) -> std::string {
        if (size >= static_cast<size_t>(PoliceStarLevels)) return {};
        return std::string(name) + " has " + std::to_string(size) + " entries for " + std::to_string(PoliceStarLevels) +
               " star levels";
    };
    // Checks run in this order and the first short table is the one reported, for example
    // "wantedScoresByStar has 3 entries for 4 star levels". Extra entries pass.
    for (auto why : {check("wantedConfigsByStars", config.wantedConfigsByStars.size()),
                     check("wantedScoresByStar", config.wantedScoresByStar.size()),
                     check("manVisorConfigsByStar", config.manVisorConfigsByStar.size()),
                     check("carVisorConfigsByStar", config.carVisorConfigsByStar.size())})
        if (!why.empty()) return why;
    return {};
}

bool RemotePoliceConfigProvider::TryPullRemoteData(PoliceConfig& config) {
    // Only a record that was taken is kept: a provider that found nothing
    // reads again when asked again.
    if (!cache) {
        // The given text wins even when it is empty. That also keeps the null _kit of a text-built
        // provider from being dereferenced.
        const std::string text = _remoteText ? *_remoteText : _kit->GameConfig().police;
        if (!text.empty()) {
            // Parsing fills a local record, so an exception halfway through leaves nothing
            // half-read in the cache.
            PoliceConfig remote;
            try {
                FromJsonText(text, remote);
                const std::string why = WhyIncomplete(remote);
                if (why.empty())
                    cache = std::move(remote);
                else
                    Host::Log::Warning("Remote police config ignored, the designers' one stays: " + why);
            } catch (const std::exception& error) {
                Host::Log::Error(std::string("Remote police config ignored, the designers' one stays: ") +
                                 error.what());
            }
        }
    }
    if (!cache) return false;
    // Copied rather than moved, because the cache must serve the next call too.
    config = *cache;
    return true;
}

bool ApplyRemotePoliceConfig(RemotePoliceConfigProvider& provider, PoliceConfig& gameConfigPolice) {
    PoliceConfig remote;
    if (!provider.TryPullRemoteData(remote)) return false;
    gameConfigPolice = std::move(remote);
    return true;
}

} // namespace Kestrine
