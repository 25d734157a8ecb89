# Checks that every library of the build is one folder and every library folder one library.
#   cmake -DMAP=<build>/layer-map.cmake -P cmake/CheckLibraryFolders.cmake
# A library spans two folders when one of the folders it compiles does not hold all the others
# (its own subfolders are its own); a folder spans two libraries when two compile files of it.
# The libraries of apps/ and tools/ (programs' and tools' own, which may build a library's files
# into a plug-in of theirs) and those of tests/, fuzz/ and bench/ are left aside.
# The spans not yet split are listed below as the build has them: a new span fails, and so does
# a listed one that the build no longer has as written (split, or grown), until its entry goes or
# is written anew.
# ctest runs it as build_layers_library_folders; build_layers_library_folders_refuse_spans proves
# that it fails.

cmake_minimum_required(VERSION 3.25)

if(NOT MAP)
  message(FATAL_ERROR "CheckLibraryFolders: MAP is not set")
endif()
include("${MAP}")

# "library|its folders, sorted" and "folder|its libraries, sorted".
if(NOT DEFINED KEZ_LIBRARIES_NOT_YET_ONE_FOLDER)
  # None: every library compiles the files of one folder.
  set(KEZ_LIBRARIES_NOT_YET_ONE_FOLDER)
endif()
if(NOT DEFINED KEZ_FOLDERS_NOT_YET_ONE_LIBRARY)
  set(KEZ_FOLDERS_NOT_YET_ONE_LIBRARY
    # GDI and the window system on it: their headers are included everywhere under one folder.
    "platform/gui|kez_gdi,kez_gui"
  )
endif()
set(aside apps tools tests fuzz bench)

set(libraries)
set(spanning)
set(all_folders)
foreach(target IN LISTS KEZ_LAYER_TARGETS)
  if(NOT KEZ_LAYER_${target}_TYPE MATCHES "LIBRARY$")
    continue()
  endif()
  set(folders ${KEZ_LAYER_${target}_FOLDERS})
  set(left_aside FALSE)
  foreach(folder IN LISTS folders)
    string(REGEX MATCH "^[^/]+" top "${folder}")
    if(top IN_LIST aside)
      set(left_aside TRUE)
    endif()
  endforeach()
  if(left_aside OR NOT folders)
    continue()
  endif()
  list(APPEND libraries ${target})
  list(APPEND all_folders ${folders})
  list(SORT folders)
  list(GET folders 0 first)  # a folder sorts before its subfolders
  foreach(folder IN LISTS folders)
    if(NOT folder STREQUAL first AND NOT folder MATCHES "^${first}/")
      list(JOIN folders "," joined)
      list(APPEND spanning "${target}|${joined}")
      break()
    endif()
  endforeach()
endforeach()

set(shared)
list(REMOVE_DUPLICATES all_folders)
list(SORT all_folders)
foreach(folder IN LISTS all_folders)
  set(owners)
  foreach(target IN LISTS libraries)
    if(folder IN_LIST KEZ_LAYER_${target}_FOLDERS)
      list(APPEND owners ${target})
    endif()
  endforeach()
  list(LENGTH owners count)
  if(count GREATER 1)
    list(SORT owners)
    list(JOIN owners "," joined)
    list(APPEND shared "${folder}|${joined}")
  endif()
endforeach()

# Adds to `problems` every span the build has that its list does not, as "<kind> <name><end>
# spans <parts> <a, b...>", and every listed span the build does not have as written.
set(problems)
function(_kez_unlisted_spans kind end parts found listed)
  foreach(entry IN LISTS found)
    if(NOT entry IN_LIST listed)
      string(REGEX MATCH "^([^|]*)\\|(.*)$" matched "${entry}")
      string(REPLACE "," ", " names "${CMAKE_MATCH_2}")
      list(APPEND problems "${kind} ${CMAKE_MATCH_1}${end} spans ${parts} ${names}")
    endif()
  endforeach()
  foreach(entry IN LISTS listed)
    if(NOT entry IN_LIST found)
      list(APPEND problems "the build no longer has the listed span \"${entry}\": take it off the list, or write it as the build has it")
    endif()
  endforeach()
  set(problems ${problems} PARENT_SCOPE)
endfunction()
_kez_unlisted_spans(library "" folders "${spanning}" "${KEZ_LIBRARIES_NOT_YET_ONE_FOLDER}")
_kez_unlisted_spans(folder / libraries "${shared}" "${KEZ_FOLDERS_NOT_YET_ONE_LIBRARY}")

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Library folders:\n  ${text}")
endif()
message(STATUS "Library folders: every library is one folder and every folder one library, but for the listed spans")
