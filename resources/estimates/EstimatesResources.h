#pragma once
// Ids of the estimate layer's dialogs, strings, help topics and window commands. The estimate
// classes name their dialogs' templates and controls and their messages by these ids; the
// resource scripts and the windows above use the same names. A #define header that includes
// nothing, so that estimates/ may include it without reaching the shell's resources.

// Window commands of the estimate: to every window below the main window when the estimate
// changed, or when it took the current vehicle; to the main window when the current vehicle was
// dropped (the shell sends the same command to its pages).
#define ID_ESTIMATE_CHANGED             218
#define ID_ESTIMATE_TOOK_VEHICLE        220
#define ID_VEHICLE_CHANGED              300

// The rates dialog: labor rates 1 to 3, the taxes on parts, labor and service, the markups on OE
// parts, APO parts and labor. Each field's string (same id) holds its name and what it takes.
#define IDD_ESTIMATE_RATES              4250
#define IDC_RATES_LABOR_RATE_1          4251
#define IDC_RATES_LABOR_RATE_2          4252
#define IDC_RATES_LABOR_RATE_3          4253
#define IDC_RATES_OE_MARKUP             4254
#define IDC_RATES_APO_MARKUP            4255
#define IDC_RATES_LABOR_MARKUP          4256
#define IDC_RATES_PARTS_TAX             4257
#define IDC_RATES_LABOR_TAX             4258
#define IDC_RATES_SERVICE_TAX_CHOICE    4259
#define IDC_RATES_SERVICE_TAX           4260
#define IDH_RATES_INVALID               3074

// Whether changed rates become the shop's defaults or apply to this estimate only.
#define IDD_RATE_BASE                   4350
#define IDC_RATE_BASE_DEFAULTS          4351
#define IDC_RATE_BASE_THIS_ONLY         4352

// The rates of the estimate that differ from the defaults.
#define IDD_RATE_COMPARE                4330
#define IDC_RATE_COMPARE_LIST           4331
#define IDC_RATE_USE_DEFAULTS           4332
#define IDC_RATE_KEEP                   4333

// The save prompt for an unnamed estimate with unsaved changes, and a locked estimate's message.
#define IDS_ESTIMATE_UNNAMED_UNSAVED    40217
#define IDH_ESTIMATE_UNNAMED_UNSAVED    3049
#define IDH_ESTIMATE_LOCKED             4037
