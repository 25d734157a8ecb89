// Printing of the data-base pages: what of the shown node is printed, asked in the print-choice
// dialog where the node offers more than one printout.
//
// The choices by the shown node's type (string ids of buttons IDC_PRINT_CHOICE_1 to 6; 0: none):
//
//   article or specification, no images   32745 32741 32742 32748 32755 32756  (261-265 disabled)
//   article or specification with images  32740 32741 32742 32748 32755 32756
//     the same, a table in the second pane 32747 32741 32746 32748 32755 32756
//   image                                 32742 32755 32756
//   table                                 32746
//   any other                             32740
//
// Image and table pages live in the second pane (PagePlacement.cpp), so "the image page" of a
// printout is the second pane's page.

#include <set>

#include "data/ArticleNodes.h"
#include "data/BlockType.h"
#include "data/KezException.h"
#include "html/print/PrinterManager.h"
#include "platform/framework/WinApp.h"
#include "resources/kez/PagePrintingResources.h"
#include "shell/features/Feature.h"
#include "shell/features/GuiView.h"
#include "shell/features/KezSplitter.h"
#include "shell/features/Page.h"
#include "shell/features/PrintAllDlg.h"
#include "shell/services/AppServices.h"
#include "shell/services/PaneViews.h"

namespace kez {

namespace {

// Buttons count up from here, so button minus kButton260 is the index into the six choices: the
// fourth button is index 3.
constexpr int kButton260 = PrintAllDlg::kFirstChoice;

// False for an empty node, for any type but ArticleBlock, and when the real node is not an
// ArticleNode, so a specification never counts as HTML.
bool isHtmlArticle(const DbNode& node)
{
    if (node.empty() || node.type() != ArticleBlock)
        return false;
    auto article = std::dynamic_pointer_cast<ArticleNode>(node.getReal());
    return article && article->isHtml();
}

// The node reached by following first children down to one without children. A node met again
// (the data base is a graph) ends the walk there.
DbNode firstLeaf(DbNode node)
{
    // The start's own id is in the set, so a path 5, 8, 5 stops at 8 instead of looping for good.
    std::set<std::int32_t> seen{node.id()};
    while (node.hasChildren()) {
        DbNode child = node.firstChild();
        if (child.empty() || !seen.insert(child.id()).second)
            break;
        node = child;
    }
    return node;
}

// The page of the second pane (pane 1) while the panes are split; none otherwise.
DbPage* secondPanePage()
{
    // Null when there are no panes, when the splitter has no window yet or any more, or when the
    // pane's page is not a DbPage; callers treat all of these alike.
    PaneViews* panes = paneViews();
    KezSplitter* main = panes ? panes->splitter() : nullptr;
    if (!main || !main->m_hWnd)
        return nullptr;
    GuiView* view = main->pane(1);
    return view ? dynamic_cast<DbPage*>(view->page()) : nullptr;
}

bool firstPaneMaximized()
{
    PaneViews* panes = paneViews();
    return panes && panes->maximizedPane() == 1;
}

bool isPageOfType(const DbPage* page, int type) { return page && page->type() == type; }

// The dialog's choices for a node and what decides them.
class PrintChoice {
public:
    // Settles texts and disabled buttons once, from the node, the printing page and the second
    // pane as they are now. The node is kept by reference and must outlive this object.
    PrintChoice(const DbNode& node, DbPage& page, DbPage* second)
        : node_(node), page_(page), second_(second), type_(node.type()),
          html_(isHtmlArticle(node))
    {
        bool article = type_ == ArticleBlock || type_ == SpecificationsBlock;
        bool images = article && node.imageCount() > 0;
        if (article && !images) {
            set({IDS_PRINT_ARTICLE, IDS_PRINT_TEXT_ONLY, IDS_PRINT_IMAGE, IDS_PRINT_AS_SHOWN,
                 IDS_PRINT_VISIBLE_AREA, IDS_PRINT_VISIBLE_FILLED});
            disable({IDC_PRINT_CHOICE_2, IDC_PRINT_CHOICE_3, IDC_PRINT_CHOICE_4, IDC_PRINT_CHOICE_5,
                     IDC_PRINT_CHOICE_6});
        } else if (article) {
            if (isPageOfType(second_, kTablePageType))
                set({IDS_PRINT_ARTICLE_FIGURES, IDS_PRINT_TEXT_ONLY, IDS_PRINT_TABLE,
                     IDS_PRINT_AS_SHOWN, IDS_PRINT_VISIBLE_AREA, IDS_PRINT_VISIBLE_FILLED});
            else
                set({IDS_PRINT_PAGE, IDS_PRINT_TEXT_ONLY, IDS_PRINT_IMAGE, IDS_PRINT_AS_SHOWN,
                     IDS_PRINT_VISIBLE_AREA, IDS_PRINT_VISIBLE_FILLED});
            // Only an image page in the second pane is asked; with a table there secondImagePage()
            // is null and this check is skipped.
            if (DbPage* image = secondImagePage(); image && image->isFitToWindow())
                disable({IDC_PRINT_CHOICE_5, IDC_PRINT_CHOICE_6});
            if (type_ == ArticleBlock) {
                // Printing as shown needs the matching article page with at least two figures;
                // with one figure, button 4 is disabled. Specifications skip this test.
                DbPage* shownBy = articlePage();
                if (!shownBy || shownBy->figureCount() < 2)
                    disable({IDC_PRINT_CHOICE_4});
            }
            // This adds to the buttons already disabled. Buttons 1 and 2 stay, as they print from
            // the node or the printing page and need nothing of the second pane.
            if (firstPaneMaximized())
                disable({IDC_PRINT_CHOICE_3, IDC_PRINT_CHOICE_4, IDC_PRINT_CHOICE_5, IDC_PRINT_CHOICE_6});
        } else if (type_ == ImageRecordBlock) {
            set({IDS_PRINT_IMAGE, IDS_PRINT_VISIBLE_AREA, IDS_PRINT_VISIBLE_FILLED, 0, 0, 0});
            if (DbPage* image = imagePage(); image && image->isFitToWindow())
                disable({IDC_PRINT_CHOICE_2, IDC_PRINT_CHOICE_3});
        } else if (type_ == TableRecordBlock) {
            set({IDS_PRINT_TABLE, 0, 0, 0, 0, 0});
        } else {
            set({IDS_PRINT_PAGE, 0, 0, 0, 0, 0});
        }
    }

    // Runs the dialog: the chosen button, or 0 when cancelled.
    int ask()
    {
        PrintAllDlg dialog(IDS_PRINT_CHOICE_CAPTION, choices_, AfxGetMainWnd());
        // The set holds buttons while disableChoice takes the string id, hence the lookup:
        // IDC_PRINT_CHOICE_4 gives index 3, IDS_PRINT_AS_SHOWN for an article. A position holding
        // 0 is skipped.
        for (int button : disabled_)
            if (UINT id = choices_[button - kButton260])
                dialog.disableChoice(id);
        // Any result outside the six buttons, such as a cancel or a failed dialog, becomes 0,
        // which print() takes as nothing to do.
        INT_PTR chosen = dialog.DoModal();
        return chosen >= kButton260 && chosen < kButton260 + PrintAllDlg::kChoices
                   ? static_cast<int>(chosen)
                   : 0;
    }

    // One button means different things by node type, so each case must match the texts the
    // constructor set.
    void act(int chosen, PrinterManager& printer, const std::string& title)
    {
        switch (chosen) {
        case IDC_PRINT_CHOICE_1:
            // An HTML article on its HTML page is printed by that page; every other node goes to
            // the printer directly.
            if (shownByHtmlPage())
                page_.printHtml(&printer, title, 0);
            else
                printer.printNode(node_, title, 0);
            break;
        case IDC_PRINT_CHOICE_2:
            // For an image node the second button is the visible area, not the text-only printout
            // it is for articles.
            if (type_ == ImageRecordBlock) {
                if (DbPage* image = imagePage())
                    image->printVisibleArea(&printer, title, 2);
            } else if (shownByHtmlPage()) {
                page_.printHtml(&printer, title, 1);
            } else {
                printer.printNode(node_, title, 2);
            }
            break;
        case IDC_PRINT_CHOICE_3:
            // The table comes first, matching the constructor, which names this button
            // IDS_PRINT_TABLE when a table is in the second pane.
            if (isPageOfType(second_, kTablePageType))
                second_->printTable(&printer, title);
            else if (DbPage* image = secondImagePage()) {
                // The button's text tells the two uses apart: image nodes have
                // IDS_PRINT_VISIBLE_FILLED at index 2, articles IDS_PRINT_IMAGE.
                if (choices_[2] == IDS_PRINT_VISIBLE_FILLED)
                    image->printVisibleArea(&printer, title, 10);
                else
                    image->printWholeImage(&printer, title, 2);
            } else {
                printer.printNode(node_, title, 0);
            }
            break;
        case IDC_PRINT_CHOICE_4:
            // Null when the printing page is not of the type that shows this node; then nothing is
            // printed.
            if (DbPage* shownBy = type_ == ArticleBlock ? articlePage() : specificationPage())
                shownBy->printWithFigures(&printer, title);
            break;
        case IDC_PRINT_CHOICE_5:
        case IDC_PRINT_CHOICE_6:
            // The two buttons differ only in the last argument, 2 or 10, the same values image
            // nodes use for their second and third buttons.
            if (DbPage* image = secondImagePage())
                image->printVisibleArea(&printer, title, chosen == IDC_PRINT_CHOICE_5 ? 2 : 10);
            break;
        default:
            break;
        }
    }

private:
    // Position in the list decides the button. There is no bounds check, so a list must not exceed
    // kChoices entries.
    void set(std::initializer_list<UINT> ids)
    {
        int i = 0;
        for (UINT id : ids)
            choices_[i++] = id;
    }
    // Calls add up, and a button disabled for two reasons is held once.
    void disable(std::initializer_list<int> buttons) { disabled_.insert(buttons); }

    DbPage* secondImagePage() const
    {
        return isPageOfType(second_, kImagePageType) ? second_ : nullptr;
    }
    // The image page of an image node: the second pane's, or the printing page itself.
    DbPage* imagePage() const
    {
        if (DbPage* image = secondImagePage())
            return image;
        return isPageOfType(&page_, kImagePageType) ? &page_ : nullptr;
    }
    // The page that shows the article: an article page, or an HTML article page for an HTML
    // article.
    DbPage* articlePage() const
    {
        // The page type must fit the article's kind: an HTML article on a plain article page gives
        // null.
        return isPageOfType(&page_, html_ ? kHtmlArticlePageType : kArticlePageType) ? &page_
                                                                                      : nullptr;
    }
    DbPage* specificationPage() const
    {
        return isPageOfType(&page_, kSpecificationPageType) ? &page_ : nullptr;
    }
    bool shownByHtmlPage() const { return html_ && isPageOfType(&page_, kHtmlArticlePageType); }

    const DbNode& node_;
    DbPage& page_;
    // Borrowed; null when there is no second pane page.
    DbPage* second_;
    int type_;
    bool html_;
    // String ids by button position; 0 means no choice there.
    UINT choices_[PrintAllDlg::kChoices] = {};
    std::set<int> disabled_;
};

}  // namespace

void DbPage::print(PrinterManager* printer, const std::string& title)
{
    if (node_.empty() || !printer)
        return;
    // A copy, because PrintChoice refers to it while the modal dialog handles messages, during
    // which node_ could change.
    const DbNode node = node_;
    try {
        if (type() != kTocPageType && feature()) {
            // Climbs from the node towards its component, looking for a bulletin above it. When
            // printBulletinTree() returns false, the climb goes on and ends in the node's own
            // printout.
            for (DbNode at = node; !at.empty() && at.type() != ComponentBlock; at = at.parent())
                if (at.type() == BulletinBlock && printBulletinTree(printer, title))
                    return;
        }
        int type = node.type();
        // These nodes are printed without the choice dialog; the first leaf alone decides whether
        // the whole tree is printed as HTML articles.
        if (type == TableOfContentsBlock || type == InformationTypeBlock || type == BulletinBlock) {
            if (isHtmlArticle(firstLeaf(node)))
                printer->printHtmlArticleTree(node, title);
            else
                printer->printNode(node, title, 0);
            return;
        }
        PrintChoice choice(node, *this, secondPanePage());
        if (int chosen = choice.ask())
            choice.act(chosen, *printer, title);
    } catch (const KezException& e) {
        e.report();
    }
}

// True means the request is dealt with and print() must stop; false means it should carry on.
bool DbPage::printBulletinTree(PrinterManager* printer, const std::string& title)
{
    try {
        DbNode bulletin = feature() ? feature()->bulletinNode() : DbNode();
        // With at most one child there is no question to ask, so the caller goes on without a
        // dialog.
        if (bulletin.empty() || bulletin.type() != BulletinBlock || bulletin.nChildren() <= 1)
            return false;
        const UINT choices[PrintAllDlg::kChoices] = {IDS_PRINT_SHOWN_NODE,
                                                     IDS_PRINT_WHOLE_BULLETIN, 0, 0, 0, 0};
        PrintAllDlg dialog(IDS_PRINT_BULLETIN_CAPTION, choices, AfxGetMainWnd());
        INT_PTR chosen = dialog.DoModal();
        if (printer && chosen == kButton260 && !node_.empty())
            printer->printNode(node_, title, 0);
        else if (printer && chosen == kButton260 + 1)
            printer->printNode(bulletin, title, 0);
        // Reached on cancel too, so that cancelling does not bring up the second dialog.
        return true;
    } catch (const KezDbException& e) {
        // Reported here, not passed on; the false result lets print() continue.
        e.report();
        return false;
    }
}

}  // namespace kez
