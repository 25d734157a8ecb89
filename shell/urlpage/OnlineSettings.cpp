/*
 * Keeps the provider settings in the profile file and builds the service's addresses from them and
 * from resource strings. load has to run before baseUrl or startWord can reflect the file, since a
 * fresh object stands at the first provider with no custom address.
 */
#include "shell/urlpage/OnlineSettings.h"

#include "platform/framework/WinApp.h"
#include "resources/kez/UrlPageResources.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

// Passed as the default value, so a missing provider key comes back as -1 and leaves the choice
// made from the old flag.
constexpr int kNoProvider = -1;

std::string text(UINT id) { return fw::loadResourceString(id); }

}  // namespace

void OnlineSettings::load()
{
    const std::string section = text(IDS_ONLINE_SECTION);
    customUrl_ = getProfileString(section, text(IDS_ONLINE_CUSTOM_URL_KEY), "");
    provider_ = getProfileInt(section, text(IDS_ONLINE_OLD_PROVIDER_KEY), 0) != 0 ? kSecondProvider
                                                                                 : kFirstProvider;
    if (int p = getProfileInt(section, text(IDS_ONLINE_PROVIDER_KEY), kNoProvider); p != kNoProvider)
        provider_ = p;
    loaded_ = true;
}

void OnlineSettings::store()
{
    const std::string section = text(IDS_ONLINE_SECTION);
    const std::string customKey = text(IDS_ONLINE_CUSTOM_URL_KEY);
    // An empty address is written only over one the file still holds; a file without one gets no
    // empty key.
    if (!customUrl_.empty() || !getProfileString(section, customKey, "").empty())
        writeProfileString(section, customKey, customUrl_);
    writeProfileInt(section, text(IDS_ONLINE_PROVIDER_KEY), provider_);
}

std::string OnlineSettings::baseUrl() const
{
    if (!customUrl_.empty())
        return customUrl_;
    if (provider_ == kFleetProvider)
        return "http://" + text(IDS_ONLINE_FLEET_HOST);
    const UINT host = provider_ == kSecondProvider ? IDS_ONLINE_SECOND_HOST : IDS_ONLINE_FIRST_HOST;
    return "http://" + text(host) + "." + text(IDS_ONLINE_DOMAIN);
}

std::string OnlineSettings::startWord() const
{
    // The custom address plays no part here: the word follows the provider even when baseUrl
    // answers the custom address.
    return text(provider_ == kFleetProvider    ? IDS_ONLINE_FLEET_WORD
                : provider_ == kSecondProvider ? IDS_ONLINE_SECOND_WORD
                                               : IDS_ONLINE_FIRST_WORD);
}

std::string currentOnlineBaseUrl()
{
    OnlineSettings settings;
    settings.load();
    return settings.baseUrl();
}

}  // namespace kez
