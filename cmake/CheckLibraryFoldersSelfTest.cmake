# Proves that cmake/CheckLibraryFolders.cmake refuses a library of two folders and a folder of two
# libraries, and a listed span that the build does not have: each case writes a small layer map
# into WORK and runs the check over it.
#   cmake -DWORK=<scratch folder> -P cmake/CheckLibraryFoldersSelfTest.cmake

cmake_minimum_required(VERSION 3.25)

set(check "${CMAKE_CURRENT_LIST_DIR}/CheckLibraryFolders.cmake")
# The map's libraries: "library:TYPE:folder folder..." and "~" between them.
set(clean "kez_data:STATIC_LIBRARY:data~kez_gui:STATIC_LIBRARY:platform/gui platform/gui/controls~kezwalk:EXECUTABLE:tools/kezwalk shell/app")
# "libraries|listed library spans|listed folder spans|expected: pass or what the check says"
set(cases
  "${clean}|||pass"
  "${clean}~kez_shell:STATIC_LIBRARY:shell/frame shell/app|||library kez_shell spans folders shell/app, shell/frame"
  "${clean}~kez_shell:STATIC_LIBRARY:shell/frame shell/app|kez_shell~shell/app,shell/frame||pass"
  "${clean}~kez_shell:STATIC_LIBRARY:shell/app shell/frame shell/pages|kez_shell~shell/app,shell/frame||library kez_shell spans folders shell/app, shell/frame, shell/pages"
  "${clean}~kez_com_server:OBJECT_LIBRARY:data|||folder data/ spans libraries kez_com_server, kez_data"
  "${clean}~fennix:MODULE_LIBRARY:data|||folder data/ spans libraries fennix, kez_data"
  "${clean}~fennix:MODULE_LIBRARY:data||data~fennix,kez_data|pass"
  "${clean}~PennicorCatalog:SHARED_LIBRARY:apps/PennicorCatalog data|||pass"
  "${clean}~kez_testsupport:STATIC_LIBRARY:tests/support data|||pass"
  "${clean}|kez_shell~shell/app,shell/frame||no longer has the listed span \"kez_shell.shell/app,shell/frame\""
  "${clean}||data~fennix,kez_data|no longer has the listed span \"data.fennix,kez_data\""
)
set(failures)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 libraries)
  list(GET parts 1 library_spans)
  list(GET parts 2 folder_spans)
  list(GET parts 3 expected)
  string(REPLACE "~" "|" library_spans "${library_spans}")
  string(REPLACE "~" "|" folder_spans "${folder_spans}")
  string(REPLACE "~" ";" libraries "${libraries}")
  set(map "")
  set(targets)
  foreach(library IN LISTS libraries)
    string(REPLACE ":" ";" library "${library}")
    list(GET library 0 name)
    list(GET library 1 type)
    list(GET library 2 folders)
    list(APPEND targets ${name})
    string(APPEND map "set(KEZ_LAYER_${name}_TYPE ${type})\nset(KEZ_LAYER_${name}_FOLDERS ${folders})\n")
  endforeach()
  string(APPEND map "set(KEZ_LAYER_TARGETS ${targets})\n")
  file(REMOVE_RECURSE "${WORK}")
  file(WRITE "${WORK}/map.cmake" "${map}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DMAP=${WORK}/map.cmake
                          "-DKEZ_LIBRARIES_NOT_YET_ONE_FOLDER=${library_spans}"
                          "-DKEZ_FOLDERS_NOT_YET_ONE_LIBRARY=${folder_spans}" -P ${check}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expected STREQUAL "pass" AND NOT status EQUAL 0)
    list(APPEND failures "${case} was refused:\n${out}")
  elseif(NOT expected STREQUAL "pass" AND (status EQUAL 0 OR NOT out MATCHES "${expected}"))
    list(APPEND failures "${case} was not refused with \"${expected}\":\n${out}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
