#pragma once
// Resource ids of the estimate's printout dialogs.

#define IDD_ESTIMATE_PRINT 4370
#define IDC_ESTIMATE_PRINT_COPIES 4371

#define IDS_ESTIMATE_COPIES_INVALID 40194
