#include "html/print/ArticleTreePrint.h"

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "data/ArticleNodes.h"
#include "data/BlockType.h"
#include "data/KezException.h"
#include "platform/browser/Browser.h"
#include "platform/browser/HtmlParser.h"
#include "platform/browser/Printing.h"
#include "platform/browser/Serializer.h"
#include "shopserver/convert/Convert.h"

namespace kez {

namespace {

namespace browser = platform::browser;

// The inside of an article's body: an HTML article as parsed, a markup article converted.
std::string articleBody(const DbNode& node)
{
    auto article = std::dynamic_pointer_cast<ArticleNode>(node.getReal());
    if (!article)
        return {};
    std::string html = article->text();
    if (!article->isHtml()) {
        ConversionContext context;
        context.diagnostics = [](DiagnosticStream, std::string_view) {};
        html = convertArticle(html, Convert::Article, context).text;
    }
    auto document = browser::parseDocument(html);
    browser::Element* body = document ? document->body() : nullptr;
    return body ? browser::innerHtml(*body) : std::string();
}

// The articles of the tree, depth first, each node once. The walk keeps its own stack: a damaged
// data base can chain its nodes deeper than the thread's stack would go.
void appendArticles(const DbNode& root, std::string& out)
{
    std::set<std::int32_t> seen;
    std::vector<DbNode> pending{root};  // the next node to visit last
    std::vector<DbNode> children;
    while (!pending.empty()) {
        DbNode node = std::move(pending.back());
        pending.pop_back();
        if (!seen.insert(node.id()).second)
            continue;
        if (node.type() == ArticleBlock)
            out += "<div>" + articleBody(node) + "</div>\n";
        children.clear();
        for (DbNode child = node.firstChild(); !child.empty(); child = child.sibling(0))
            children.push_back(child);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find_first_of("\r\n"));
}

// The browser's later work (its completion events, pictures arriving) is dropped: the document
// prints as parsed. Fetches post from their own threads, which is safe with nothing kept.
class NoLaterWork : public browser::TaskQueue {
public:
    void post(std::function<void()>) override {}
};

}  // namespace

std::string articleTreeDocument(const DbNode& node, const std::string& title)
{
    std::string html = "<html><head><title>" + browser::escapeText(firstLine(title)) +
                       "</title></head><body>\n";
    appendArticles(node, html);
    return html + "</body></html>";
}

void printArticleTreeDocument(const DbNode& node, const std::string& title,
                              const std::string& printerName)
{
    std::string html = articleTreeDocument(node, title);
    NoLaterWork tasks;
    browser::BrowserEvents events;
    browser::Browser browser(tasks, events);
    browser.loadHtml(html);
    // The header is the title; its ampersands are not header codes.
    std::string header;
    for (char c : firstLine(title))
        header += c == '&' ? std::string("&&") : std::string(1, c);
    browser::PrintResult result =
        browser::printDocument(browser.top(), {header + "&b&bPage &p of &P", "&b&d"}, printerName);
    if (!result.ok)
        throw PrinterException(MessageCode::PrinterFailed, 0);
}

}  // namespace kez
