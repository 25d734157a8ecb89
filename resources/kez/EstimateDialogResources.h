#pragma once
// Ids of the estimate's dialogs in Kez's resource libraries (estimate-dialogs.rc and the dialog
// classes): the choice for an unsaved estimate while a shop-management program waits for one.
#define IDD_HAND_OVER_SAVE          4240
#define IDC_HAND_OVER_USE_CURRENT   4251
#define IDC_HAND_OVER_DISCARD       4252
#define IDC_HAND_OVER_SAVE_FIRST    4253
