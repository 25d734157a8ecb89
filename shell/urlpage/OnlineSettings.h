#pragma once
// Where Kez finds the online information service: one of three providers, or an address the
// user set that replaces the built one. The settings live in "kez.ini" under the section and
// keys of the resource library (the online section: the old provider flag, read only, the
// provider, which wins over it, and the custom address). They are read fresh whenever an address
// is needed, so a change takes effect at the next activation or navigation.

#include <string>

namespace kez {

class OnlineSettings {
public:
    // The providers' endpoints; any other value is served as the first.
    enum Provider : int { kFirstProvider = 0, kSecondProvider = 1, kFleetProvider = 2 };

    OnlineSettings() = default;

    // Reads the provider and the custom address from the settings file.
    void load();
    // Writes the provider, and the custom address when it is set or clears one the file holds;
    // the old provider flag is never written.
    void store();

    // The custom address when it is set; otherwise "http://" and the provider's host.
    std::string baseUrl() const;
    // The word of the provider's start addresses, after "/brimolt/" and before the ids.
    std::string startWord() const;

    int provider() const { return provider_; }
    void setProvider(int provider) { provider_ = provider; }
    const std::string& customUrl() const { return customUrl_; }
    void setCustomUrl(std::string url) { customUrl_ = std::move(url); }
    bool loaded() const { return loaded_; }

private:
    int provider_ = kFirstProvider;
    std::string customUrl_;
    bool loaded_ = false;
};

// The base address of the settings as they stand in the file now.
std::string currentOnlineBaseUrl();

}  // namespace kez
