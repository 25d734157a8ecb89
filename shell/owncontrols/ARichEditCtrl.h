#pragma once
// A read-only rich-edit box of a dialog that shows RTF from the resource library or from a
// file. A text that cannot be streamed in shows message IDS_RICH_TEXT_NOT_SHOWN and leaves the box
// writable.

#include <string>

#include "platform/framework/Controls.h"
#include "resources/kez/HelpTopics.h"
#include "resources/kez/KezResources.h"

namespace kez {

inline constexpr UINT kRichTextStreamMessage = IDS_RICH_TEXT_NOT_SHOWN;
inline constexpr UINT kRichTextStreamHelp = IDH_RICH_TEXT_NOT_SHOWN;

class ARichEditCtrl : public CRichEditCtrl {
public:
    // The first one made registers the rich-edit window classes.
    ARichEditCtrl();

    // Streams RTF in; read-only unless that failed; scrolled back to the first line.
    void streamIn(const std::string& text);
    void setText(const std::string& text);
    // The resource of the name and of the control's resource type, or "" when it is missing.
    std::string loadResourceText(const std::string& name) const;
    void showResource(const std::string& name);
    // A file that cannot be read leaves the box as it was.
    void showFile(const std::string& path);

    void setResourceType(std::string type) { resourceType_ = std::move(type); }

private:
    std::string resourceType_ = "RTF";
};

}  // namespace kez
