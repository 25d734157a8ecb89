#pragma once
// The preparation of an HTML article for the browser's printing. The sink listens to the
// document window's onbeforeprint and onafterprint: before the browser prints, each innermost
// table of figure buttons shows its figures as pictures (written as GIF files) with its caption
// below, and the note marks are emptied; after printing everything is put back. The elements
// carry marks ("InlinedForPrint", "HiddenForPrint" and the old HTML) that tell what to restore.

#include <string>
#include <vector>

#include "html/article/ArticleHtml.h"
#include "platform/browser/com/HtmlInterfaces.h"
#include "platform/com/ComPtr.h"
#include "shell/urlpage/HtmlEventSink.h"

namespace kez {

// A figure written for printing.
struct PrintFigureFile {
    std::string path;
    int width = 0;
    int height = 0;
};

// The largest factor not above 1 that fits a figure into 650 x 850 pixels.
double printFigureScale(int width, int height);

// The folder the figures of this run's printouts are written to: made new on first use in the
// temporary folder (mkdtemp: "kez-print-<user>-<process>-XXXXXX", its owner's alone, so no
// folder another user made first is ever used), each figure a new file made there; removed with
// its files when the program ends normally, or at the next start when the run that made it is
// gone. Empty when it cannot be made.
std::string printFigureFolder();
// Removes the folders of this user's earlier runs that have ended (folders of the user's own
// alone, by descriptor: a link or another user's folder of such a name is left as it is).
void removeStalePrintFigureFolders();

class HtmlWindowEventsSink : public HtmlEventSink {
public:
    HtmlWindowEventsSink(const ArticleImageMap* imageMap, IHTMLDocument2* document);
    ~HtmlWindowEventsSink() override;

    void setTextOnly(bool textOnly) { textOnly_ = textOnly; }
    // The figures written so far and those the last preparation could not write.
    const std::vector<std::string>& temporaryFiles() const { return temporaryFiles_; }
    // Each named by its caption (and piece, for a figure of several).
    const std::vector<std::string>& figuresLeftOut() const { return figuresLeftOut_; }

    void OnBeforePrint();
    void OnAfterPrint();

private:
    void inlineTableFigures();
    void hideAnnotationButtons();
    void restoreTableFigures();
    void showAnnotationButtons();
    void inlineTableForPrint(IHTMLElement* table);
    void restoreTableAfterPrint(IHTMLElement* table);
    std::vector<PrintFigureFile> writeTableFigureFiles(const std::string& tableHtml,
                                                       double& scale);
    void deleteTemporaryFiles();

    platform::com::ComPtr<IHTMLDocument2> document_;
    const ArticleImageMap* imageMap_;
    bool textOnly_ = false;
    std::vector<std::string> figuresLeftOut_;
    std::vector<std::string> temporaryFiles_;

    DECLARE_DISPATCH_MAP()
};

}  // namespace kez
