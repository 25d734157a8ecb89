#pragma once
// Ids of the worksheet's templates, controls and messages (worksheet.rc and the worksheet's
// windows).

// Tab pages of the worksheet.
#define IDD_WORKSHEET_ESTIMATE 4450
#define IDD_WORKSHEET_CUSTOMER 4210
#define IDD_WORKSHEET_SHOP_JOBS 4470
#define IDD_WORKSHEET_SETUP 4610

// The worksheet's tabs window.
#define IDC_WORKSHEET 4002

// The estimate tab's windows and buttons; the shop-job dialog's grid and totals have the same ids.
#define IDC_ESTIMATE_GRID 4000
// Shows or hides the customer's fields of the estimate tab.
#define ID_TOGGLE_CUSTOMER_FIELDS 1003
#define IDC_ESTIMATE_TOTALS 4001
#define IDC_ESTIMATE_PREVIOUS 4004
#define IDC_ESTIMATE_SAVE 4005
#define IDC_ESTIMATE_ADD 4006
#define IDC_ESTIMATE_REMOVE 4007
#define IDC_ESTIMATE_CLEAR 4008
#define IDC_ESTIMATE_NEW_FROM_PREV 4010
// The estimate tab's boxes (number, saved date, writer, customer, vehicle, technician, mileage)
// and the headings over the grid's five columns, each range in that order.
#define IDC_ESTIMATE_BOX_FIRST 35000
#define IDC_ESTIMATE_BOX_LAST 35006
#define IDC_ESTIMATE_HEADING_FIRST 35100
#define IDC_ESTIMATE_HEADING_LAST 35104

// The customer tab.
#define IDC_CUSTOMER_RETURN 4009
#define IDC_CUSTOMER_NAME 4211
#define IDC_CUSTOMER_ADDRESS 4212
#define IDC_CUSTOMER_DAY_PHONE 4213
#define IDC_CUSTOMER_NIGHT_PHONE 4214
#define IDC_CUSTOMER_FAX 4215
#define IDC_CUSTOMER_VID 4216
#define IDC_CUSTOMER_MILEAGE 4217
#define IDC_CUSTOMER_CITY 4218
#define IDC_CUSTOMER_STATE 4219
#define IDC_CUSTOMER_ZIP 4220
#define IDC_CUSTOMER_WRITER 4221
#define IDC_CUSTOMER_TECH 4222
#define IDC_CUSTOMER_TAX_EXEMPT 4223
#define IDC_CUSTOMER_LABOR_RATE 4559
#define IDC_CUSTOMER_HELP 57670

// The load dialog.
#define IDD_ESTIMATE_LOAD 4200
#define IDC_LOAD_BY_NAME 4201
#define IDC_LOAD_BY_VID 4202
#define IDC_LOAD_BY_DATE 4203
#define IDC_LOAD_LIST 4204
#define IDC_LOAD_DELETE 4205
#define IDC_LOAD_BY_NUMBER 4206

// The name and vehicle dialogs.
#define IDD_ESTIMATE_NAME 4310
#define IDC_NAME_NAME 4311
#define IDC_NAME_VID 4312
#define IDD_ESTIMATE_CAR 4320
#define IDD_ESTIMATE_LOAD_CAR 4390
#define IDD_ESTIMATE_SELECT_CAR 4430
#define IDC_CAR_ICON 4391
#define IDC_CAR_CURRENT 4392
#define IDC_CAR_ESTIMATE 4393

// The rate comparison: IDD_RATE_COMPARE and its controls.
#include "resources/estimates/EstimatesResources.h"

// The new-item and percentage-charge dialogs.
#define IDD_NEW_ITEM 4670
#define IDC_NEW_ITEM_POSITION 4671
#define IDC_NEW_ITEM_SPIN 4672
#define IDD_PERCENTAGE_CHARGE 4680
#define IDC_PERCENT_VALUE 4563
#define IDC_PERCENT_OF 4564
#define IDC_PERCENT_MINIMUM 4565
#define IDC_PERCENT_MAXIMUM 4566
#define IDC_PERCENT_NOT_TAXED 4567
#define IDC_PERCENT_LABOR_TAX 4568
#define IDC_PERCENT_PARTS_TAX 4569

// Messages.
#define IDS_PERCENT_MAX_BELOW_MIN 40093
#define IDS_REMOVE_LINE 40164
#define IDS_NO_SAVED_ESTIMATES 40166
#define IDS_DELETE_ESTIMATES 40167
#define IDS_NEW_ITEM_INVALID 40168
#define IDS_NAME_EMPTY 40169
#define IDS_REMOVE_GROUP 40213
#define IDS_DELETE_ESTIMATE 40216
