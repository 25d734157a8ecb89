#pragma once
// A hidden browser window that prints one HTML document built for printing (an article with
// every article below it), its figures prepared for paper by an HtmlWindowEventsSink, and
// returns when the browser has printed it, the time limit has passed, or the program is asked
// to end.

#include <chrono>
#include <memory>
#include <string>

#include "html/article/ArticleHtml.h"
#include "html/article/HtmlWindowEventsSink.h"
#include "shell/urlpage/HtmlControl.h"

namespace kez {

// The title as the header codes of the browser's print command show it: its first line, each
// "&" doubled so that no title is read as a code.
std::string printHeaderTitle(const std::string& title);

// Runs the browser's print command on the document without a dialog: the title as the header,
// "&b&bPage &p of &P" as the footer. E_FAIL when the document has no command target.
HRESULT printWithHeaderFooter(IHTMLDocument2* document, const std::string& title);

class HtmlPrintWnd : public HtmlControl {
public:
    enum class Outcome { Printed, Failed, TimedOut, Quit, NoWindow };
    struct Result {
        Outcome outcome = Outcome::NoWindow;
        std::vector<std::string> figuresLeftOut;  // named, as the sink names them
    };

    HtmlPrintWnd();
    ~HtmlPrintWnd() override;

    // Loads the document and prints it, pumping the messages meanwhile.
    Result printDocument(const std::string& title, const std::string& document,
                         const ArticleImageMap& imageMap,
                         std::chrono::milliseconds timeLimit = std::chrono::seconds(120));

    std::string initialHtml() override;
    void onDocumentComplete(const std::string& url) override;
    void onHtmlLoaded() override;

private:
    std::unique_ptr<HtmlWindowEventsSink> sink_;
    ArticleImageMap imageMap_;
    std::string title_;
    std::string document_;
    bool loaded_ = false;
    bool printed_ = false;
    HRESULT printResult_ = E_FAIL;
    std::vector<std::string> figuresLeftOut_;
};

// Prints a node with every article below it as one document through the browser:
// PrinterException 2030 when it cannot be printed (with error code 1460 when the browser did not
// finish in time, 1223 when the program was asked to end); figures left out of a printout are
// reported (reportFiguresLeftOut).
void printHtmlArticleTree(const DbNode& node, const std::string& title);

}  // namespace kez
