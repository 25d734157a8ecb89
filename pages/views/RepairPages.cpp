#include "pages/views/RepairPages.h"

#include "pages/views/ArticlePage.h"
#include "pages/views/AtoZ.h"
#include "pages/views/CompPage.h"
#include "pages/views/PromPage.h"
#include "pages/views/ServiceIntervalPage.h"
#include "pages/views/SpecificationPage.h"
#include "pages/views/TablePage.h"
#include "pages/views/TocPage.h"
#include "pages/views/TsbPage.h"
#include "shell/services/AppCommandSeams.h"

namespace kez {

void registerRepairPages()
{
    registerTocPage();
    registerArticlePage();
    registerTablePage();
    registerTsbPage();
    registerPromPage();
    registerAtoZIndex();
    registerComponentPages();
    registerSpecificationPage();
    registerServiceIntervalPage();
    // Print is offered over a contents page that shows a node; the other pages of that
    // question keep the answer registered before.
    AppCommandSeams& seams = appCommandSeams();
    seams.pageCanPrint = [previous = seams.pageCanPrint](Page& page) {
        if (page.type() == kTocPageType) {
            auto* contents = dynamic_cast<DbPage*>(&page);
            return contents && !contents->node().empty();
        }
        return previous ? previous(page) : false;
    };
}

}  // namespace kez
