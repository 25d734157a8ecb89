#pragma once
// A read-only rich-edit box of a dialog that shows RTF from the resource library or from a
// file. A text that cannot be streamed in shows message 40105 and leaves the box writable.

#include <string>

#include "platform/framework/Controls.h"

namespace kez {

// "The text could not be shown" (help 3025).
inline constexpr UINT kRichTextStreamMessage = 40105;
inline constexpr UINT kRichTextStreamHelp = 3025;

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
