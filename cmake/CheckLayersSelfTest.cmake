# Proves that cmake/CheckLayers.cmake refuses forbidden include and link edges, folders without a
# place in the layers and ids written as numbers in the shell, and that
# cmake/CheckLibraryTable.cmake refuses a library table that differs from the build: each case
# writes a small tree into WORK and runs the check over it.
#   cmake -DWORK=<scratch folder> -P cmake/CheckLayersSelfTest.cmake

cmake_minimum_required(VERSION 3.25)

set(check "${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake")
set(table_check "${CMAKE_CURRENT_LIST_DIR}/CheckLibraryTable.cmake")
# "file|included header|expected: pass or fail"
set(cases
  "data/Bad.cpp|platform/gui/Window.h|fail"
  "data/Good.cpp|platform/os/Paths.h|pass"
  "data/Good.cpp|settings/ProfileFunctions.h|pass"
  "data/Good.cpp|reusable/RegistryKey.h|pass"
  "data/Bad.cpp|reusable/windows/Resizing.h|fail"
  "settings/Bad.cpp|reusable/DebugLog.h|fail"
  "platform/os/Bad.cpp|platform/gui/Window.h|fail"
  "platform/gui/Bad.cpp|data/KezDb.h|fail"
  "images/library/Bad.cpp|data/KezDb.h|fail"
  "shopserver/convert/Bad.cpp|platform/os/Paths.h|fail"
  "estimates/Bad.cpp|tools/sample/AdbWriter.h|fail"
  "estimates/Good.cpp|data/KezDb.h|pass"
  "tools/kezest/Good.cpp|estimates/Estimate.h|pass"
  "platform/gui/Bad.cpp|platform/framework/Wnd.h|fail"
  "platform/com/Bad.cpp|platform/browser/Browser.h|fail"
  "platform/xml/Bad.cpp|platform/com/ComTypes.h|fail"
  "platform/framework/Good.cpp|platform/gui/Window.h|pass"
  "platform/framework/Bad.cpp|platform/gui/internal/WindowManager.h|fail"
  "platform/gui/controls/Good.cpp|platform/gui/internal/Control.h|pass"
  "tests/platform/Good.cpp|platform/gui/internal/Control.h|pass"
  "pages/Bad.cpp|shell/features/Feature.h|fail"
  "pages/Good.cpp|data/Vocabulary.h|pass"
  "pages/Bad.cpp|pages/views/TocPage.h|fail"
  "estimates/Bad.cpp|estimates/worksheet/Worksheet.h|fail"
  "shell/features/Bad.cpp|images/display/ImageWnd.h|fail"
  "html/print/Bad.cpp|images/display/ImageWnd.h|fail"
  "pages/views/Good.cpp|pages/gdi/GdiFont.h|pass"
  "estimates/Bad.cpp|html/print/PrinterManager.h|fail"
  "images/dbimage/Bad.cpp|pages/CommandString.h|fail"
  "copywizard/Good.cpp|platform/framework/Wnd.h|pass"
  "copywizard/Bad.cpp|shopserver/http/HttpServer.h|fail"
  "vehicleserver/Bad.cpp|data/KezDb.h|fail"
  "platform/firewall/Bad.cpp|platform/gui/Window.h|fail"
  "resources/kez/Bad.h|platform/os/Paths.h|fail"
  "data/Good.cpp|resources/data/DataResources.h|pass"
  "data/Bad.cpp|resources/kez/KezResources.h|fail"
  "resources/data/Bad.h|resources/kez/KezResources.h|fail"
  "estimates/Good.cpp|resources/estimates/EstimatesResources.h|pass"
  "estimates/Bad.cpp|resources/kez/KezResources.h|fail"
  "resources/estimates/Bad.h|resources/kez/KezResources.h|fail"
  "shell/features/Good.cpp|html/print/PrinterManager.h|pass"
  "reusable/Bad.cpp|data/KezDb.h|fail"
  "reusable/windows/Bad.cpp|data/KezDb.h|fail"
  "reusable/windows/Good.cpp|platform/framework/Wnd.h|pass"
  "shell/grid/Bad.cpp|shell/app/KezApp.h|fail"
  "shell/features/Good.cpp|shell/grid/CHGrid.h|pass"
  "shell/app/Bad.cpp|shell/dialogs/vehicle/VehicleDialogs.h|fail"
  "shell/features/Bad.cpp|shell/linkwindow/HyperDlg.h|fail"
  "shell/dialogs/vehicle/Bad.cpp|shell/dialogs/datalocation/DirectoryPath.h|fail"
  "shell/usagelog/Good.cpp|shell/services/ShellServices.h|pass"
  "shell/tips/Bad.cpp|shell/app/KezApp.h|fail"
  "shell/pages/Bad.h|shell/app/KezApp.h|fail"
  "shell/app/Good.cpp|shell/app/KezApp.h|pass"
  "shell/pages/Good.cpp|shell/services/FeatureStack.h|pass"
  "shell/services/Bad.h|shell/features/Feature.h|fail"
  "shell/controls/Bad.cpp|shell/frame/MainFrame.h|fail"
  "shell/tips/Bad.cpp|shell/controls/Colors.h|fail"
  "shell/owncontrols/Bad.h|shell/features/Feature.h|fail"
  "shell/features/Bad.cpp|shell/pages/HomePage.h|fail"
  "shell/features/Bad.cpp|shell/frame/MainFrame.h|fail"
  "shell/frame/Bad.cpp|shell/app/AppCommandHandler.h|fail"
  "shell/debug/Bad.cpp|shell/frame/MainFrame.h|fail"
  "shell/pages/Bad.cpp|shell/urlpage/HtmlURLPage.h|fail"
  "shell/urlpage/Bad.cpp|shell/online/OnlineFeature.h|fail"
  "shell/online/Bad.cpp|shell/ownfeatures/Features.h|fail"
  "shell/ownfeatures/Bad.cpp|shell/app/AppPanes.h|fail"
  "shell/ownfeatures/Good.cpp|shell/urlpage/URLFeature.h|pass"
  "catalog/pennicor/interfaces/Bad.cpp|catalog/pennicor/PartLines.h|fail"
  "shopserver/objects/Bad.cpp|catalog/pennicor/PartLines.h|fail"
  "vehicleserver/interfaces/Bad.cpp|vehicleserver/VehicleObjects.h|fail"
  "shopserver/objects/interfaces/Bad.cpp|shopserver/objects/ServerImpl.h|fail"
  "shopserver/objects/loginterface/Bad.h|shopserver/objects/interfaces/ShopInterfaces.h|fail"
  "vehicleserver/client/Bad.cpp|shopserver/objects/ServerImpl.h|fail"
  "platform/com/Bad.cpp|platform/com/local/LocalServer.h|fail"
  "platform/com/objects/Bad.cpp|platform/gui/Window.h|fail"
  "platform/gui/Bad.cpp|platform/com/ComTypes.h|fail"
  "platform/gui/Bad.cpp|platform/gui/shellallocator/ShellAllocator.h|fail"
  "platform/gdi/Bad.cpp|platform/gui/Window.h|fail"
  "platform/gui/Good.cpp|platform/gdi/Gdi.h|pass"
)
set(failures)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 file)
  list(GET case 1 header)
  list(GET case 2 expected)
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${WORK}/${file}" "#include \"${header}\"\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${check}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "fail" AND (status EQUAL 0 OR NOT out MATCHES "${file} includes ${header}"))
    list(APPEND failures "${file} -> ${header} was not refused:\n${out}")
  elseif(expected STREQUAL "pass" AND NOT status EQUAL 0)
    list(APPEND failures "${file} -> ${header} was refused:\n${out}")
  endif()
endforeach()
# A file of product code in a folder without a place in the layer order.
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/newfolder/New.cpp" "\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${check}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0 OR NOT out MATCHES "newfolder/New.cpp: newfolder/ has no place in the layer order")
  list(APPEND failures "a folder without a rule was not refused:\n${out}")
endif()
# A library that links a library of a layer above it, and one that links below.
# "library|its folder|linked library|its folder|expected"
set(link_cases
  "kez_data|data|kez_shell|shell/app|fail"
  "kez_pages|pages|kez_estimates|estimates|fail"
  "kez_settings|settings|kez_data|data|fail"
  "kez_reusable|reusable|kez_reusable_windows|reusable/windows|fail"
  "kez_os|platform/os|kez_gui|platform/gui|fail"
  "kez_shell_grid|shell/grid|kez_shell|shell/app|fail"
  "kez_pages|pages|kez_pageviews|pages/views|fail"
  "kez_shell|shell/app|kez_shell_usagelog|shell/usagelog|fail"
  "kez_shell_services|shell/services|kez_shell|shell/app|fail"
  "kez_shell_controls|shell/controls|kez_shell_tips|shell/tips|fail"
  "kez_shell_owncontrols|shell/owncontrols|kez_shell_features|shell/features|fail"
  "kez_shell_features|shell/features|kez_shell_frame|shell/frame|fail"
  "kez_shell_urlpage|shell/urlpage|kez_shell_online|shell/online|fail"
  "kez_shell|shell/app|kez_shell_ownfeatures|shell/ownfeatures|pass"
  "kez_estimates|estimates|kez_worksheet|estimates/worksheet|fail"
  "kez_fennix|catalog/fennix|fennix|catalog/fennix/plugin|fail"
  "kez_gatemoor|firewall|gatemoor|firewall/plugin|fail"
  "kez_qscatalog|catalog/pennicor/interfaces|kez_pennicor|catalog/pennicor|fail"
  "kez_vehicleclient|vehicleserver/interfaces|kez_vehicleserver|vehicleserver|fail"
  "kez_shoplog|shopserver/objects/loginterface|kez_shopclient|shopserver/objects/interfaces|fail"
  "kez_com|platform/com|kez_com_objects|platform/com/objects|fail"
  "kez_com_objects|platform/com/objects|kez_com_local|platform/com/local|fail"
  "kez_gdi|platform/gdi|kez_gui|platform/gui|fail"
  "kez_gui|platform/gui|kez_gui_shell|platform/gui/shellallocator|fail"
  "kez_shell|shell/app|kez_data|data|pass"
  "kez_estimates|estimates|kez_pages|pages|pass"
)
foreach(case IN LISTS link_cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 library)
  list(GET case 1 folder)
  list(GET case 2 linked)
  list(GET case 3 linked_folder)
  list(GET case 4 expected)
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${WORK}/${folder}/A.cpp" "\n")
  file(WRITE "${WORK}/${linked_folder}/B.cpp" "\n")
  file(WRITE "${WORK}/map.cmake" "
set(KEZ_LAYER_TARGETS ${library} ${linked})
set(KEZ_LAYER_${library}_TYPE STATIC_LIBRARY)
set(KEZ_LAYER_${library}_FILES ${folder}/A.cpp)
set(KEZ_LAYER_${library}_FOLDERS ${folder})
set(KEZ_LAYER_${library}_USES ${linked})
set(KEZ_LAYER_${library}_LINKS ${linked})
set(KEZ_LAYER_${linked}_TYPE STATIC_LIBRARY)
set(KEZ_LAYER_${linked}_FILES ${linked_folder}/B.cpp)
set(KEZ_LAYER_${linked}_FOLDERS ${linked_folder})
set(KEZ_LAYER_${linked}_USES)
set(KEZ_LAYER_${linked}_LINKS)
")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -DMAP=${WORK}/map.cmake -P ${check}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "fail" AND
     (status EQUAL 0 OR NOT out MATCHES "${library} links ${linked} of ${linked_folder}/"))
    list(APPEND failures "${library} -> ${linked} was not refused:\n${out}")
  elseif(expected STREQUAL "pass" AND NOT status EQUAL 0)
    list(APPEND failures "${library} -> ${linked} was refused:\n${out}")
  endif()
endforeach()
# A program that includes a header of a library it does not link.
foreach(uses IN ITEMS "" "kez_data")
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${WORK}/tools/x/x.cpp" "#include \"data/KezDb.h\"\n")
  file(WRITE "${WORK}/data/KezDb.cpp" "\n")
  file(WRITE "${WORK}/map.cmake" "
set(KEZ_LAYER_TARGETS x kez_data)
set(KEZ_LAYER_x_TYPE EXECUTABLE)
set(KEZ_LAYER_x_FILES tools/x/x.cpp)
set(KEZ_LAYER_x_FOLDERS tools/x)
set(KEZ_LAYER_x_USES ${uses})
set(KEZ_LAYER_kez_data_TYPE STATIC_LIBRARY)
set(KEZ_LAYER_kez_data_FILES data/KezDb.cpp)
set(KEZ_LAYER_kez_data_FOLDERS data)
set(KEZ_LAYER_kez_data_USES)
")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -DMAP=${WORK}/map.cmake -P ${check}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(uses STREQUAL "" AND (status EQUAL 0 OR NOT out MATCHES "x: tools/x/x.cpp includes data/KezDb.h of kez_data"))
    list(APPEND failures "a program that does not link kez_data was not refused:\n${out}")
  elseif(uses STREQUAL "kez_data" AND NOT status EQUAL 0)
    list(APPEND failures "a program that links kez_data was refused:\n${out}")
  endif()
endforeach()
# Ids of 200 and up written as numbers in the shell's sources and headers.
# "line|expected: pass or fail|file (shell/features/A.cpp unless given)"
set(raw_id_cases
  "    ON_COMMAND(359, OnShowLinkWindow)|fail"
  "    ON_COMMAND_RANGE(ID_INFO_TYPE_FIRST, 330, OnInfoType)|fail"
  "    AfxMessageBox(40173, MB_OK)@|fail"
  "    AfxMessageBox(IDS_NO_PRINTER, MB_HELP | MB_ICONERROR, 3094)@|fail"
  "    title.LoadString(12916)@|fail"
  "constexpr UINT kNoCoverageMessage = 40160@|fail"
  "    DWORD helpId = 3031@|fail"
  "    ON_COMMAND(ID_LINKS_SHOW, OnShowLinkWindow)|pass"
  "    AfxMessageBox(IDS_NO_PRINTER, MB_HELP | MB_ICONERROR, IDH_NO_PRINTER)@|pass"
  "    AfxMessageBox(IDS_NO_PRINTER, MB_OK)@ // message 40198|pass"
  "    SendDlgItemMessage(kList, LB_SETHORIZONTALEXTENT, 700)@|pass"
  "    ON_COMMAND(IDCANCEL, OnCancel)|pass"
  "    x = loadResourceString(150)@|pass"
  "inline constexpr UINT kDebugDumpCommand = 210@|fail|shell/features/A.h"
  "    static constexpr DWORD kNoCoverageHelp = 3035@|fail|shell/dialogs/vehicle/A.h"
  "    static constexpr int kLastPooledId = 3000@|fail|shell/owncontrols/A.h"
  "    static constexpr UINT kSplashTimerId = 1200@|pass|shell/controls/A.h"
  "inline constexpr UINT kFlashIntervalMs = 500@|pass|shell/frame/A.h"
  "    static constexpr int kFirstPooledId = ID_POOLED_ROW_FIRST@|pass|shell/owncontrols/A.h"
  "    kBackCommand = 353,|fail|shell/features/A.h"
  "    kLastMenuEntryCommand = 698|fail|shell/features/A.h"
  "    FirstHeading = 300, // the year|fail|shell/dialogs/vehicle/A.h"
  "inline constexpr int kFontSizeList = 1138@|fail|shell/controls/A.h"
  "    kBackCommand = ID_NAV_BACK,|pass|shell/features/A.h"
  "    static constexpr int kHorizontalExtent = 700@|pass|shell/dialogs/vehicle/A.h"
  "    static constexpr int kNoVehicleCar = 8000@|pass|shell/online/A.h"
  "    width = 300@|pass"
  "        kPrintVisibleCommand = 32742,|fail|images/display/A.h"
  "    kPlacingCursor = 239,|fail|images/display/A.cpp"
  "constexpr int kCaptionLeft = 350@|pass|images/display/A.cpp"
  "    ON_COMMAND(218, OnEstimateChanged)|fail|estimates/worksheet/A.cpp"
  "    showMessageBox(m_hWnd, text, \"\", MB_OK | MB_HELP, 3053)@|fail|estimates/worksheet/A.cpp"
  "    static constexpr int kTemplate = 4250@|fail|estimates/worksheet/A.h"
  "    static constexpr int kReservedText = 10240@|pass|estimates/partslabor/A.h"
  "        MB_OK | MB_ICONINFORMATION | MB_HELP, 4037)@|fail|estimates/A.cpp"
  "    static constexpr unsigned kSavePromptHelpId = 3049@|fail|estimates/A.h"
  "    static constexpr std::int16_t kRecordId = 32000@|pass|estimates/A.h"
)
foreach(case IN LISTS raw_id_cases)
  string(REGEX MATCH "^(.*)\\|(pass|fail)(\\|(.*))?$" matched "${case}")
  set(line "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_2}")
  set(file "${CMAKE_MATCH_4}")
  if(NOT file)
    set(file shell/features/A.cpp)
  endif()
  string(REPLACE "@" "\;" line "${line}")
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${WORK}/${file}" "int first = 1\; int second = 2\;\n${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${check}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "fail" AND
     (status EQUAL 0 OR NOT out MATCHES "${file}:2: an id of 200 and up"))
    list(APPEND failures "${line} was not refused:\n${out}")
  elseif(expected STREQUAL "pass" AND NOT status EQUAL 0)
    list(APPEND failures "${line} was refused:\n${out}")
  endif()
endforeach()
# The library table of the architecture page against the libraries of a build.
# "rows of the table (~ between rows)|expected: pass or what the check says"
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${WORK}/map.cmake" "
set(KEZ_LAYER_TARGETS kez_data kez_shell kezwalk kez_testsupport)
set(KEZ_LAYER_kez_data_TYPE STATIC_LIBRARY)
set(KEZ_LAYER_kez_data_FOLDERS data)
set(KEZ_LAYER_kez_shell_TYPE STATIC_LIBRARY)
set(KEZ_LAYER_kez_shell_FOLDERS shell/frame shell/app)
set(KEZ_LAYER_kezwalk_TYPE EXECUTABLE)
set(KEZ_LAYER_kezwalk_FOLDERS tools/kezwalk)
set(KEZ_LAYER_kez_testsupport_TYPE OBJECT_LIBRARY)
set(KEZ_LAYER_kez_testsupport_FOLDERS tests/support)
")
set(data_row "| `kez_data` | data | static |")
set(shell_row "| `kez_shell` | shell/app, shell/frame | static |")
set(table_cases
  "${data_row}~${shell_row}|pass"
  "${data_row}|kez_shell .* without its row"
  "${data_row}~${shell_row}~| `kez_gone` | gone | static ||row of kez_gone does not match"
  "${data_row}~| `kez_shell` | shell/app | static ||row of kez_shell does not match"
  "${data_row}~| `kez_shell` | shell/app, shell/frame | shared ||row of kez_shell does not match"
)
foreach(case IN LISTS table_cases)
  string(REGEX MATCH "^(.*)\\|([^|]*)$" matched "${case}")
  set(rows "${CMAKE_MATCH_1}")
  set(expected "${CMAKE_MATCH_2}")
  string(REPLACE "~" "\n" rows "${rows}")
  file(WRITE "${WORK}/doc.md" "# Architecture\n\n### Libraries\n\n| library | folders | built as |\n| --- | --- | --- |\n${rows}\n\n## Next\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DDOC=${WORK}/doc.md -DMAP=${WORK}/map.cmake -P ${table_check}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "pass" AND NOT status EQUAL 0)
    list(APPEND failures "a matching library table was refused:\n${out}")
  elseif(NOT expected STREQUAL "pass" AND (status EQUAL 0 OR NOT out MATCHES "${expected}"))
    list(APPEND failures "a library table without \"${expected}\" was not refused:\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
