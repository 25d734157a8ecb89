/*
 * Lets the user choose the estimate and annotation folders and stores them once the dialog has
 * closed with OK. The form object stands between the settings and the controls: OnInitDialog fills
 * it, DoDataExchange passes the exchange on to it, and validate has it check the fields, with
 * checkFolder as the handler for the message it was given. The Browse buttons just write a path
 * into an edit field, so a picked folder passes through the same exchange and check as a typed
 * one.
 */
#include "shell/dialogs/datalocation/DirectoryPath.h"

#include "data/DataFolders.h"
#include "platform/framework/WinApp.h"
#include "platform/gui/FolderBrowser.h"
#include "platform/os/Paths.h"
#include "resources/kez/DataLocationResources.h"
#include "shell/dialogs/datalocation/SettingsReport.h"
#include "shell/services/ShellServices.h"

namespace kez {

using namespace BRReusable::MFCHelpers;

namespace {

// The all-zero row marks the end of the table.
const FieldDescriptor kFolderFields[] = {
    {IDC_ESTIMATE_FOLDER, kFieldAskDialog, 24, 0},
    {IDC_ANNOTATION_FOLDER, kFieldAskDialog, 24, 0},
    {0, 0, 0, 0},
};

// The picker opens at the folder the field holds.
int browseCallback(HWND dialog, UINT message, LPARAM, LPARAM data)
{
    // The selection can be set only once the picker exists. TRUE says that data is a path string
    // and not an item ID list.
    if (message == BFFM_INITIALIZED)
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(DirectoryPath, FlexDialog)
    ON_BN_CLICKED(IDC_BROWSE_ESTIMATES, onBrowseEstimates)
    ON_BN_CLICKED(IDC_BROWSE_ANNOTATIONS, onBrowseAnnotations)
    ON_MESSAGE(kFolderCheckMessage, checkFolder)
END_MESSAGE_MAP()

DirectoryPath::DirectoryPath(CWnd* parent) : FlexDialog(IDD_DIRECTORY_PATH, parent)
{
    // Extra width goes to the two edit fields; the buttons keep their size and move with the
    // edges.
    addConstraint(IDC_ESTIMATE_FOLDER, Horz::Stretch, Vert::Stay);
    addConstraint(IDC_ANNOTATION_FOLDER, Horz::Stretch, Vert::Stay);
    addConstraint(IDC_BROWSE_ESTIMATES, Horz::Move, Vert::Stay);
    addConstraint(IDC_BROWSE_ANNOTATIONS, Horz::Move, Vert::Stay);
    addConstraint(IDOK, Horz::Move, Vert::Move);
    addConstraint(IDCANCEL, Horz::Move, Vert::Move);
    addConstraint(IDC_FOLDERS_HELP, Horz::Move, Vert::Move);
}

BOOL DirectoryPath::OnInitDialog()
{
    // The form is attached and filled before the base class call, so the values are in place when
    // the dialog's first data exchange copies them to the controls.
    form_.attach(kFolderFields, this, IDS_FOLDER_FORM, kFolderCheckMessage);
    form_.setFieldText(IDC_ANNOTATION_FOLDER, dataDirectory(AnnotationFolder));
    form_.setFieldText(IDC_ESTIMATE_FOLDER, dataDirectory(EstimateFolder));
    return FlexDialog::OnInitDialog();
}

void DirectoryPath::DoDataExchange(CDataExchange* dx)
{
    FlexDialog::DoDataExchange(dx);
    form_.exchange(dx);
}

LRESULT DirectoryPath::checkFolder(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const auto* value = reinterpret_cast<const std::string*>(lParam);
    // An empty field is valid, so a folder may be left blank; field ids other than these two are
    // accepted unchecked.
    if ((id != IDC_ESTIMATE_FOLDER && id != IDC_ANNOTATION_FOLDER) || !value || value->empty())
        return kFieldValid;
    // A file of that name is no place for estimates or annotations.
    return platform::folderExists(*value) ? kFieldValid : kFieldBad;
}

bool DirectoryPath::validate(int)
{
    const int invalid = form_.checkAll();
    if (invalid == 0)
        return true;
    const std::vector<UINT> fields = form_.invalidFields();
    // A positive result brings up one box listing the bad fields. A negative one shows no box here
    // and leaves the message to reportInvalid, hence the !showBox below.
    const bool showBox = invalid > 0;
    if (showBox) {
        std::string text = "The following directory paths are invalid:\n\n";
        for (UINT id : fields) {
            const FieldSpec& field = form_.fieldSpec(id);
            text += field.name + ": " + form_.messageText(field) + "\n";
        }
        MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONWARNING);
    }
    // The list may be empty, so it is tested before front() is used; just the first bad field is
    // reported this way.
    if (!fields.empty())
        form_.reportInvalid(form_.fieldSpec(fields.front()), !showBox, true);
    return false;
}

void DirectoryPath::browse(int field, const char* title)
{
    CString current;
    GetDlgItemText(field, current);
    // This copy must live until the picker returns, because browseCallback reads its buffer
    // through lParam.
    const std::string start = current.GetString();
    BROWSEINFOA info{};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    info.lpfn = browseCallback;
    info.lParam = reinterpret_cast<LPARAM>(start.c_str());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
    // Null means the user cancelled, and the field keeps its text.
    if (!chosen)
        return;
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(chosen, path))
        SetDlgItemText(field, path);
    // The caller owns the ID list, so it is freed whether or not it could be turned into a path.
    ILFree(chosen);
}

void DirectoryPath::onBrowseEstimates()
{
    browse(IDC_ESTIMATE_FOLDER, "Select Folder for Estimates");
}

void DirectoryPath::onBrowseAnnotations()
{
    browse(IDC_ANNOTATION_FOLDER, "Select Folder for Annotations");
}

INT_PTR DirectoryPath::DoModal()
{
    const INT_PTR result = FlexDialog::DoModal();
    if (result != IDOK)
        return result;
    std::string failed;
    // The two folders are stored independently, so a failed write of one does not stop the other;
    // failures are gathered into a single report.
    if (!setDataDirectory(AnnotationFolder, annotationsFolder()))
        failed += "Directories\\Annotation = " + annotationsFolder() + "\n";
    if (!setDataDirectory(EstimateFolder, estimatesFolder()))
        failed += "Directories\\Estimate = " + estimatesFolder() + "\n";
    if (!failed.empty())
        reportUnsavedSettings(failed);
    if (CWnd* main = AfxGetMainWnd())
        main->Invalidate();
    // Runs after the new folders were handed to setDataDirectory, and even if storing them failed.
    // The service is optional, so it is tested before the call.
    if (auto& createAnnotationFolder = shellServices().createAnnotationFolder)
        createAnnotationFolder();
    return result;
}

INT_PTR showDataFolders(CWnd* parent)
{
    DirectoryPath dialog(parent);
    return dialog.DoModal();
}

}  // namespace kez
