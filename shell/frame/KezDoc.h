#pragma once
// The one document of Kez: it holds nothing but the modified flag; its view is the single view
// that the main window shows when no splitter panes are there.

#include "platform/framework/Document.h"

namespace kez {

class KezDoc : public CDocument {
    DECLARE_DYNCREATE(KezDoc)
public:
    // The framework's new-document step; the first view loses its border and becomes the
    // application's current view. Fails without a view.
    BOOL OnNewDocument() override;
};

}  // namespace kez
