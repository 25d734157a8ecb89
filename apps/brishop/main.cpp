/*
 * Registers the image decoders and sets up the heap before runBRiShop takes over; a help request
 * returns ahead of both.
 */
#include "images/dbimage/ImageDecoders.h"
#include "shopserver/objects/BRiShopServer.h"
#include "shopserver/objects/ServerHeap.h"
#include "tools/ToolArguments.h"

int main(int argc, char** argv)
{
    constexpr const char* kUsage =
        "usage: brishop [-RegServer | -UnregServer | -Embedding] [--headless]\n";
    if (kez::tools::wantsHelp(argc, argv))
        return kez::tools::printHelp(kUsage);
    // Image nodes are sent as GIFs.
    kez::registerImageDecoders();
    // Freed memory stays with the process, so later requests need not touch fresh pages again.
    kez::shop::keepFreedHeap();
    return kez::shop::runBRiShop(argc, argv);
}
