/*
 * Parses the ads text of the kit's settings and, after one good read, answers later calls from the
 * cache.
 */
#include "services/ads/RemoteAdsConfigProvider.h"

#include "core/data/JsonRecord.h"
#include "host/kit/Ombrix.h"
#include "host/log/Log.h"

#include <exception>

namespace Kestrine {

bool RemoteAdsConfigProvider::TryPullRemoteData(RemoteAdsConfig& config) {
    if (!cache) {
        const std::string& text = _kit->GameConfig().ads;
        // An empty text is no error: nothing is logged and a later call looks again.
        if (!text.empty()) {
            try {
                const JsonValue json = ParseJsonText(text);
                if (!json.is_object()) throw std::runtime_error("the ads settings are not a JSON object");
                // Filled apart from cache, so a throw half-way leaves the cache empty.
                RemoteAdsConfig read;
                // A number the enum does not name is kept: it blocks nothing.
                if (auto mode = json.find("InterstitialsMode");
                    mode != json.end() && mode->is_number_unsigned() && mode->get<uint64_t>() <= 255)
                    read.InterstitialsMode = static_cast<EInterstitialsMode>(mode->get<uint64_t>());
                else
                    FromJson(json, read);
                cache = read;
            } catch (const std::exception& error) {
                Host::Log::Error(std::string("Remote ads settings: ") + error.what());
            }
        }
    }
    // config is left untouched, so the caller's own values hold.
    if (!cache) return false;
    config = *cache;
    return true;
}

} // namespace Kestrine
