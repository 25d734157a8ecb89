#pragma once
// Documents, the single-document template and the command line.
//
// CSingleDocTemplate(resourceId, document class, frame class, view class) makes, on File New,
// the document, then the frame from the resources of `resourceId` (LoadFrame) with a view of
// the view class, calls OnNewDocument, and shows the frame as the application's main window.
// The document string (string `resourceId`) has the fields of DocStringIndex, separated by
// "\n". A document routes commands to its own map, then to its template.

#include <functional>
#include <list>
#include <string>

#include "platform/framework/CmdTarget.h"
#include "platform/framework/String.h"

class CView;
class CFrameWnd;
class CDocTemplate;
class CWinApp;

using POSITION = void*;

// Reads or writes a document file (the framework's serialization, as far as documents use it).
class CArchive {
public:
    enum Mode { load = 1, store = 0 };
    CArchive(std::string path, Mode mode) : m_path(std::move(path)), m_mode(mode) {}
    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    void Write(const void* data, UINT size) { m_bytes.append(static_cast<const char*>(data), size); }
    // Bytes read from the file (loading).
    UINT Read(void* data, UINT size);
    std::string m_path;
    Mode m_mode;
    std::string m_bytes;
    size_t m_readAt = 0;
};

class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument() = default;
    ~CDocument() override;

    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(const char* path);
    virtual BOOL OnSaveDocument(const char* path);
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    virtual void Serialize(CArchive& archive) {}
    // Asks to save a modified document; FALSE when the user cancels.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    BOOL DoSave(const char* path, BOOL replace = TRUE);
    BOOL DoFileSave();

    void AddView(CView* view);
    void RemoveView(CView* view);
    POSITION GetFirstViewPosition() const;
    // The view at `position`, moving it on (null at the end).
    CView* GetNextView(POSITION& position) const;
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const char* title);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetPathName(const char* path, BOOL addToRecent = TRUE);
    BOOL IsModified() const { return m_bModified; }
    void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void OnFileSave();
    void OnFileSaveAs();

    CDocTemplate* m_pDocTemplate = nullptr;

protected:
    void UpdateFrameCounts();
    std::list<CView*> m_viewList;
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;
    DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt,
                          regFileTypeId, regFileTypeName };
    ~CDocTemplate() override;

    virtual BOOL GetDocString(CString& text, DocStringIndex index) const;
    virtual CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) = 0;
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* document, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible = TRUE);
    virtual void AddDocument(CDocument* document);
    virtual void RemoveDocument(CDocument* document);
    virtual void SetDefaultTitle(CDocument* document);
    virtual void OnIdle() {}
    virtual void CloseAllDocuments(BOOL endSession);
    virtual BOOL SaveAllModified();

    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;

protected:
    CDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                 CRuntimeClass* viewClass);
};

class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                       CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;

    CDocument* OpenDocumentFile(const char* path, BOOL makeVisible = TRUE) override;
    void AddDocument(CDocument* document) override;
    void RemoveDocument(CDocument* document) override;
    void CloseAllDocuments(BOOL endSession) override;
    BOOL SaveAllModified() override;
    CDocument* GetDocument() const { return m_pOnlyDoc; }

protected:
    CDocument* m_pOnlyDoc = nullptr;
};

// The program's command line: a file name, and the flags that COM starts pass.
class CCommandLineInfo : public CObject {
public:
    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister,
           FileNothing = -1 } m_nShellCommand = FileNew;
    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;

    // One argument: `flag` when it started with '-' or '/' (then `param` is without it).
    virtual void ParseParam(const char* param, BOOL flag, BOOL last);
};

namespace fw {
// The file prompt of File Open, Save and Save As: answers a path, or empty when the user
// cancels. The file dialog (CFileDialog, with the document template's filter) asks unless a
// program installs a prompt of its own with setFilePrompt (an empty one restores the dialog).
using FilePrompt = std::function<std::string(bool open, const std::string& defaultName)>;
void setFilePrompt(FilePrompt prompt);
CString promptForFileName(CDocument* document, BOOL open);
}  // namespace fw
