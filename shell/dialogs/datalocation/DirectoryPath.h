#pragma once
// The folders dialog: the folders of estimates and of annotations. It shows the two folders,
// accepts a folder only when it names an existing folder (an empty field means the default
// folder of its kind), and after OK stores both under the settings section "Directories"; a
// write that fails is reported.

#include <string>

#include "reusable/windows/RegexForm.h"
#include "reusable/windows/Resizing.h"
#include "resources/kez/DataLocationResources.h"

namespace kez {

// The form's custom check.
inline constexpr UINT kFolderCheckMessage = 0x8002;

class DirectoryPath : public BRReusable::MFCHelpers::FlexDialog {
public:
    explicit DirectoryPath(CWnd* parent = nullptr);

    // Runs the dialog and, after OK, stores the folders and sets the annotations folder up again.
    INT_PTR DoModal() override;

    const std::string& estimatesFolder() const { return form_.fieldSpec(IDC_ESTIMATE_FOLDER).value; }
    const std::string& annotationsFolder() const { return form_.fieldSpec(IDC_ANNOTATION_FOLDER).value; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Checks every field; lists the invalid ones in a warning box and keeps the dialog open.
    bool validate(int argument) override;
    void onBrowseEstimates();
    void onBrowseAnnotations();
    LRESULT checkFolder(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void browse(int field, const char* title);

    BRReusable::MFCHelpers::RegexForm form_;
};

// Runs the folders dialog over the parent (the application's command 32920).
INT_PTR showDataFolders(CWnd* parent = nullptr);

}  // namespace kez
