// Resource ids of the maintenance utility and the options program (shared by their resource
// scripts and their code).
#pragma once

// The resource scripts and the code must agree on these numbers, so a change here needs both
// rebuilt. The document template takes this one id for the frame's resources.
#define IDR_BRUTIL                2
#define IDD_BRUTIL_ABOUT          100
#define IDD_USAGE_LOG             136
#define IDD_ESTIMATE_LOCKS        144
#define IDD_MERGE_ESTIMATES       146
// The text behind this id is both the class the frame registers and the one the single-instance
// check searches for.
#define IDS_BRUTIL_FRAME_CLASS    150
#define IDS_BRUTIL_MUTEX          151
#define IDS_BRUTIL_GLOBAL_MUTEX   152

// Commands of the frame.
#define ID_BACKUP_ESTIMATES       31774
#define ID_BACKUP_ANNOTATIONS     31775
#define ID_RESTORE_ESTIMATES      31776
#define ID_RESTORE_ANNOTATIONS    31777
#define ID_RESTORE_INI            31778
// The numbers follow no order by task: settings backup is 31782 but settings restore 31778.
// Handlers are therefore bound one by one, not by range.
#define ID_BACKUP_INI             31782
#define ID_INVERTED_IMAGES        31783
#define ID_USAGE_LOGGING          31787
#define ID_CLEAR_CACHE            31793
#define ID_ESTIMATE_LOCKS         31799
#define ID_MERGE_ESTIMATES        31800

// The usage-logging dialog.
#define IDC_LOG_FOLDER            1000
#define IDC_LOG_BACKUP            1002
#define IDC_LOG_CLEAR             1003
#define IDC_MAX_DISK_SPACE        1005
#define IDC_MAX_DAYS              1006
#define IDC_DISK_SPACE_SPIN       1008
#define IDC_DAYS_SPIN             1009
#define IDC_LOGGING_ACTIVE        1010
#define IDC_LOG_PROGRESS          1024
#define IDC_COPY_FROM             1026
#define IDC_COPY_TO               1027
#define IDC_COPY_FROM_LABEL       1028
#define IDC_COPY_TO_LABEL         1029
#define IDC_LOG_FULL_SIZE         1034

// The lock dialog.
#define IDC_LOCK_LIST             1027
// Control ids need to be unique only within one dialog: 1029 is also `IDC_COPY_TO_LABEL` in the
// usage-logging dialog.
#define IDC_SELECT_ALL            1029
#define IDC_CLEAR_ALL             1030

// The merge dialog.
#define IDC_MERGE_TARGET          1032
#define IDC_MERGE_SOURCE          1033
// 1034 also serves as `IDC_LOG_FULL_SIZE`, in another dialog.
#define IDC_BROWSE_SOURCE         1034
#define IDC_SAVE_TO_TARGET        1035
#define IDC_BROWSE_TARGET         1036

// The options program's form.
#define IDD_KNOBSET               200
#define IDC_KNOBSET_LABEL         201
#define IDC_DISABLE_ESTIMATING    202
#define IDC_DISABLE_MAINTENANCE   203
#define IDC_KNOBSET_PICTURE       204
