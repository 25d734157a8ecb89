#pragma once
// Kez's estimate service for shop-management programs: the DDE server "KIV", topic
// "ESTIMATESERVICE", item "ESTIMATE". A program's execute asks for an estimate (the main window
// comes forward, the vehicle and the estimate are set up while the execute waits); every program
// holding an advise link on the item gets each answer (estimates/EstimateService.h).

#include "platform/dde/Dde.h"

namespace kez {

// Started once the main window exists, ended at exit; both on the user-interface thread. A
// hand-over still open at the end is cancelled (state 1) before the service ends. A request
// naming a car the vehicle file lacks is not processed and opens no hand-over.
void startEstimateService();
void stopEstimateService();
// Posts the advise: the linked programs get the answer before it returns.
void notifyEstimateService();
HDDEDATA estimateServiceCallback(UINT type, UINT format, HCONV conversation, HSZ topic, HSZ item,
                                 HDDEDATA data, DdeCallbackUlong data1, DdeCallbackUlong data2);

}  // namespace kez
