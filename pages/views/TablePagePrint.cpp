// The table page's printing, apart from its windows: the printer's layout and the window
// fonts each define a font table of their own.
#include "html/print/PrinterManager.h"
#include "pages/views/TablePage.h"

namespace kez {

void TablePage::printTable(PrinterManager* printer, const std::string& title)
{
    if (!printer || node().empty())
        return;
    if (tableOffset_ == 0) {
        printer->printNode(node(), title, 0);
        return;
    }
    std::shared_ptr<RealNode> table = node().nodeAt(tableOffset_);
    if (!table)
        return;
    printer->printNode(DbNode(DbPath::make(table, node().path())), title, 0);
}

}  // namespace kez
