#pragma once
// The partner feature: a local-HTML feature that shows the partner document "alliance.htm" of
// the data locations. Each activation looks for it again; when no location holds it, the disc
// wait dialog asks for a disc until one does or the user cancels.

#include <string>

#include "shell/urlpage/URLFeature.h"

namespace kez {

class AllyFeature : public LocalHTMLFeature {
public:
    static constexpr const char* kDocumentName = "alliance.htm";
    static constexpr const char* kDiscPrompt = "any vehicle supported by BRIMOLT";

    AllyFeature() : LocalHTMLFeature(kPartnerFeature, 0) {}

    // 0 when the page shows the document, 1 when the user cancelled the disc dialog.
    FeatureEntry activate() override;

    // The document on the first data location that is not a cached copy: in the location's
    // folder, else in its "data" folder; empty when none holds it.
    static std::string findDocument();
};

}  // namespace kez
