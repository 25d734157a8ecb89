/*
 * Keeps documents, their views and their files together, and starts the application on the right
 * document. A template creates the document, then a frame whose view attaches to it, then loads or
 * clears the data, and last runs the first update. Loading and saving pass through a CArchive held
 * in memory, so Serialize does not touch the file itself. Document and template point at each
 * other, and the destructors undo these links. The command line chooses a shell command, which
 * ends in the same OpenDocumentFile as the File menu's New and Open.
 */
#include "platform/framework/Document.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <fstream>
#include <iterator>

#include "platform/framework/CommonDialogs.h"
#include "platform/framework/Frame.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/os/AtomicFile.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

UINT CArchive::Read(void* data, UINT size)
{
    // The inner min keeps the subtraction from wrapping below zero. With 10 bytes, 8 already read
    // and 4 wanted, n is 2; at the end it is 0, so callers must check the count returned.
    size_t n = std::min<size_t>(size, m_bytes.size() - std::min(m_readAt, m_bytes.size()));
    std::memcpy(data, m_bytes.data() + m_readAt, n);
    m_readAt += n;
    return static_cast<UINT>(n);
}

// --- CDocument --------------------------------------------------------------------------------

CDocument::~CDocument()
{
    // Views that outlive the document must not keep a pointer to it.
    for (CView* view : m_viewList)
        view->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    // With no path, the next Save asks for a name.
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const char* path)
{
    // A null path becomes an empty one, which fails to open and takes the error branch before path
    // is used again.
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) {
        AfxMessageBox((std::string("Cannot open the file ") + (path ? path : "") + ".").c_str(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    CArchive archive(path, CArchive::load);
    archive.m_bytes.assign(std::istreambuf_iterator<char>(in), {});
    // The old contents go only after the file has opened, so a failed open leaves the document as
    // it was.
    DeleteContents();
    Serialize(archive);
    // Comes after Serialize so that changes marked while loading do not count as the user's.
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const char* path)
{
    CArchive archive(path ? path : "", CArchive::store);
    // Everything is written to memory first. If Serialize throws, the file on disk has not been
    // touched.
    Serialize(archive);
    // On failure the modified flag stays set, so closing still asks about the unsaved changes.
    if (!platform::writeFileAtomically(archive.m_path, archive.m_bytes)) {
        AfxMessageBox((std::string("Cannot save the file ") + archive.m_path + ".").c_str(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Destroying the frames destroys the views, which leave the list.
    std::vector<CFrameWnd*> frames;
    // The frames are collected first, because destroying one while walking m_viewList would remove
    // the element the loop stands on.
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame())
            frames.push_back(frame);
    for (CFrameWnd* frame : frames)
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    DeleteContents();
    // The object may be gone after this, so callers must not use the document once OnCloseDocument
    // returns.
    if (m_bAutoDelete)
        delete this;
}

// TRUE means the caller may go on to close or replace the document: it was unchanged, was saved,
// or the user chose No.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    std::string name = m_strTitle.IsEmpty() ? "Untitled" : m_strTitle.str();
    int answer = AfxMessageBox(("Save changes to " + name + "?").c_str(), MB_YESNOCANCEL);
    if (answer == IDCANCEL)
        return FALSE;
    // Yes counts only if the save succeeds; cancelling the file prompt or a failed write also
    // stops the caller.
    if (answer == IDYES)
        return DoFileSave();
    return TRUE;
}

BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

BOOL CDocument::DoFileSave()
{
    // An empty path is passed as null, which makes DoSave ask for a name.
    return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString());
}

BOOL CDocument::DoSave(const char* path, BOOL replace)
{
    CString target = path ? path : "";
    if (target.IsEmpty()) {
        target = fw::promptForFileName(this, FALSE);
        if (target.IsEmpty())
            return FALSE;
    }
    if (!OnSaveDocument(target))
        return FALSE;
    // The new name is taken only after the file is written. With replace FALSE the document keeps
    // its old path and title, as for saving a copy.
    if (replace)
        SetPathName(target);
    return TRUE;
}

void CDocument::OnFileSave() { DoFileSave(); }
// A null path asks for a name even when the document already has one.
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

void CDocument::AddView(CView* view)
{
    m_viewList.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
    m_viewList.remove(view);
    // The view may belong to another document by now, and that link must stay.
    if (view->m_pDocument == this)
        view->m_pDocument = nullptr;
}

POSITION CDocument::GetFirstViewPosition() const
{
    // A position is the address of the list's element, and null means the end. It holds only while
    // that view stays in the list.
    return m_viewList.empty() ? nullptr : const_cast<CView**>(&m_viewList.front());
}

CView* CDocument::GetNextView(POSITION& position) const
{
    if (!position)
        return nullptr;
    auto* at = static_cast<CView**>(position);
    CView* view = *at;
    position = nullptr;
    for (auto it = m_viewList.begin(); it != m_viewList.end(); ++it) {
        // Elements are compared by address, not by view, to find the place the position stands
        // for. The position then moves to the following element, or to null after the last, which
        // ends the caller's loop.
        if (&*it == at) {
            auto next = std::next(it);
            if (next != m_viewList.end())
                position = const_cast<CView**>(&*next);
            break;
        }
    }
    return view;
}

void CDocument::SetTitle(const char* title)
{
    m_strTitle = title;
    UpdateFrameCounts();
}

void CDocument::SetPathName(const char* path, BOOL)
{
    m_strPathName = path;
    std::string p = m_strPathName.str();
    // Both kinds of slash count, so "C:\docs\a.txt" gives the title "a.txt". SetTitle also
    // refreshes the frames' captions.
    size_t slash = p.find_last_of("/\\");
    SetTitle(slash == std::string::npos ? p.c_str() : p.substr(slash + 1).c_str());
}

void CDocument::UpdateFrameCounts()
{
    for (CView* view : m_viewList)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The document's own map and overrides come first; the template sees only what they left.
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// --- Templates --------------------------------------------------------------------------------

CDocTemplate::CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                           CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const
{
    // Loaded on first use and kept, which is why a const method casts its constness away.
    if (m_strDocStrings.IsEmpty())
        const_cast<CDocTemplate*>(this)->m_strDocStrings = fw::loadResourceString(m_nIDResource);
    std::string all = m_strDocStrings.str();
    size_t start = 0;
    // The fields are separated by newlines, and index says how many to skip. In "Main\nDoc\nText",
    // index 1 starts at 5 and ends at the newline at 8, giving "Doc". Too few fields give FALSE
    // and an empty text.
    for (int i = 0; i < index; ++i) {
        start = all.find('\n', start);
        if (start == std::string::npos) {
            text.Empty();
            return FALSE;
        }
        ++start;
    }
    size_t end = all.find('\n', start);
    text = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A field that is there but empty also answers FALSE, so callers can fall back as for a
    // missing one.
    return !text.IsEmpty();
}

CDocument* CDocTemplate::CreateNewDocument()
{
    auto* doc = dynamic_cast<CDocument*>(m_pDocClass->CreateObject());
    // AddDocument is virtual, so a single-document template also records the new document as its
    // only one.
    if (doc)
        AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document, CFrameWnd*)
{
    CCreateContext context;
    // The context travels through LoadFrame to where the view is made, telling it which view class
    // to create and which document it shows.
    context.m_pCurrentDoc = document;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    auto* frame = dynamic_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
    if (!frame)
        return nullptr;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr;  // the frame deleted itself when its window went
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible)
{
    frame->InitialUpdateFrame(document, makeVisible);
}

// The base keeps only the back pointer. Templates that track their documents override both methods
// and call these first.
void CDocTemplate::AddDocument(CDocument* document) { document->m_pDocTemplate = this; }
void CDocTemplate::RemoveDocument(CDocument* document) { document->m_pDocTemplate = nullptr; }

void CDocTemplate::SetDefaultTitle(CDocument* document)
{
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty())
        title = "Untitled";
    document->SetTitle(title);
}

void CDocTemplate::CloseAllDocuments(BOOL) {}
// The base class tracks no documents, so it has nothing to save and agrees.
BOOL CDocTemplate::SaveAllModified() { return TRUE; }

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass,
                                       CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, docClass, frameClass, viewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc) {
        // The link is cut before the delete, or the document's destructor would call
        // RemoveDocument on a template that is itself being destroyed.
        m_pOnlyDoc->m_pDocTemplate = nullptr;
        delete m_pOnlyDoc;
    }
}

void CSingleDocTemplate::AddDocument(CDocument* document)
{
    CDocTemplate::AddDocument(document);
    m_pOnlyDoc = document;
}

void CSingleDocTemplate::RemoveDocument(CDocument* document)
{
    CDocTemplate::RemoveDocument(document);
    // Called from the document's destructor, so the template does not keep a pointer to a deleted
    // document.
    if (m_pOnlyDoc == document)
        m_pOnlyDoc = nullptr;
}

BOOL CSingleDocTemplate::SaveAllModified() { return !m_pOnlyDoc || m_pOnlyDoc->SaveModified(); }

void CSingleDocTemplate::CloseAllDocuments(BOOL)
{
    // If the document deletes itself here, its destructor clears m_pOnlyDoc through
    // RemoveDocument, so no reset is needed.
    if (m_pOnlyDoc)
        m_pOnlyDoc->OnCloseDocument();
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible)
{
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool created = false;
    // There is one document object: an existing one is reused with its frame and only its contents
    // change. Its unsaved changes are asked about first, and a refusal leaves everything as it
    // was.
    if (doc) {
        if (!doc->SaveModified())
            return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        if (CView* view = doc->GetNextView(pos))
            frame = view->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc)
            return nullptr;
        created = true;
        frame = CreateNewFrame(doc, nullptr);
        if (!frame) {
            // The document's destructor also clears m_pOnlyDoc, so the next call starts with a new
            // one.
            delete doc;
            return nullptr;
        }
    }
    if (!path) {
        // Set before OnNewDocument so that an override can still choose its own title.
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            if (created)
                frame->DestroyWindow();
            return nullptr;
        }
    } else {
        if (!doc->OnOpenDocument(path)) {
            // Only a frame made by this call is taken down; a reused one stays open.
            if (created)
                frame->DestroyWindow();
            return nullptr;
        }
        // Only after a successful open, so a failed one does not change the path or the title.
        doc->SetPathName(path);
    }
    CWinApp* app = AfxGetApp();
    if (created && app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    // Comes last, so the views' first update finds the data already loaded.
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}

// --- Command line -----------------------------------------------------------------------------

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL)
{
    CString p(param);
    if (flag) {
        if (p.CompareNoCase("Embedding") == 0 || p.CompareNoCase("Automation") == 0) {
            if (p.CompareNoCase("Embedding") == 0)
                m_bRunEmbedded = TRUE;
            else
                m_bRunAutomated = TRUE;
            m_bShowSplash = FALSE;
            // Only the plain New is dropped. A file name given earlier has already made the
            // command FileOpen, and that stays.
            if (m_nShellCommand == FileNew)
                m_nShellCommand = FileNothing;
        } else if (p.CompareNoCase("Unregister") == 0 || p.CompareNoCase("Unregserver") == 0) {
            m_nShellCommand = AppUnregister;
        } else if (p.CompareNoCase("Register") == 0 || p.CompareNoCase("Regserver") == 0) {
            m_nShellCommand = AppRegister;
        }
        return;
    }
    // The first name counts and later ones are ignored. After Embedding the command is
    // FileNothing, so the name is recorded but does not start an open.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = p;
        if (m_nShellCommand == FileNew)
            m_nShellCommand = FileOpen;
    }
}

// --- The application's document commands ----------------------------------------------------

namespace {
fw::FilePrompt g_filePrompt;
std::vector<std::string> g_arguments;
}  // namespace

void fw::setFilePrompt(FilePrompt prompt) { g_filePrompt = std::move(prompt); }

CString fw::promptForFileName(CDocument* document, BOOL open)
{
    std::string name = document ? document->GetTitle().str() : std::string();
    // An installed prompt replaces the file dialog altogether. Either way, an empty answer is what
    // the callers take as cancelled.
    if (g_filePrompt)
        return CString(g_filePrompt(open != FALSE, name));
    // The template comes from the document; for opening, with no document yet, it is the
    // application's first, or null without an application.
    CDocTemplate* docTemplate = document ? document->GetDocTemplate()
                                : AfxGetApp()       ? AfxGetApp()->GetFirstDocTemplate()
                                                    : nullptr;
    return CString(fw::promptWithFileDialog(docTemplate, open != FALSE, name));
}

void fw::setCommandArguments(int argc, char** argv)
{
    // The program's name is left out; with argc 0 the range is empty.
    g_arguments.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    // The application holds one template and owns it, so adding another deletes the one before.
    delete m_pDocTemplate;
    m_pDocTemplate = docTemplate;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info)
{
    for (size_t i = 0; i < g_arguments.size(); ++i) {
        const std::string& arg = g_arguments[i];
        bool flag = !arg.empty() && (arg[0] == '-' || arg[0] == '/');
        // The leading sign is removed, so "/Register" arrives as "Register" with flag set. The
        // last argument is marked by its index.
        info.ParseParam(flag ? arg.c_str() + 1 : arg.c_str(), flag, i + 1 == g_arguments.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info)
{
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // Sent as a command first, so that a handler for New in a message map gets it; the default
        // runs only when nobody took it.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return m_pDocTemplate && m_pDocTemplate->OpenDocumentFile(info.m_strFileName) != nullptr;
    // The other commands open nothing here and let start-up go on.
    default:
        return TRUE;
    }
}

void CWinApp::OnFileNew()
{
    if (m_pDocTemplate)
        m_pDocTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CString path = fw::promptForFileName(nullptr, TRUE);
    // An empty path means the user cancelled, and passing it on would show an error for a file
    // nobody chose.
    if (!path.IsEmpty() && m_pDocTemplate)
        m_pDocTemplate->OpenDocumentFile(path);
}
