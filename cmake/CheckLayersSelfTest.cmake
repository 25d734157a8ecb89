# Proves that cmake/CheckLayers.cmake refuses forbidden include edges: each case writes a
# one-file tree into WORK and runs the check over it.
#   cmake -DWORK=<scratch folder> -P cmake/CheckLayersSelfTest.cmake

cmake_minimum_required(VERSION 3.25)

set(check "${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake")
# "file|included header|expected: pass or fail"
set(cases
  "data/Bad.cpp|platform/gui/Window.h|fail"
  "data/Good.cpp|platform/os/Paths.h|pass"
  "data/Good.cpp|shell/settings/ProfileFunctions.h|pass"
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
file(REMOVE_RECURSE "${WORK}")
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
