# What a program outside the tree links to use the suite's libraries, as pkg-config files in the
# build's lib/pkgconfig (PKG_CONFIG_PATH=build/lib/pkgconfig):
#   kez-shopclient  a C++ client of BRiShop and the vehicle server (kez_shopclient and all it
#                   needs, in link order, with the COM runtime libkez_com.so)
#   kez-fennix      a program in C or C++ calling the parts-data library (libfennix.so)
#   kez-gatemoor    a program in C or C++ calling the installer's helper library
#                   (libgatemoor.so) and entering a COM apartment (libkez_com.so)
# Headers are included from the source tree by their path from its top ("catalog/fennix/
# Fennix.h"); the libraries are found in, and run from, the build's lib folder. The C++ headers
# need -std=c++20 or later.
# kez_write_client_packages() writes them; call it after every library target is defined.

# The link items of a target as a program linking it needs them: private links of a static
# library included, the generator expression around them dropped.
function(_kez_package_link_items target out)
  get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT items)
    set(items)
  endif()
  set(result)
  foreach(item IN LISTS items)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    list(APPEND result ${item})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Visits a target's link items depth first; the project's own libraries end up in `order` after
# everything that needs them (reversed postorder), flags and outside libraries in `libs`.
function(_kez_package_visit target)
  get_property(visited GLOBAL PROPERTY _kez_package_visited)
  if(target IN_LIST visited)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY _kez_package_visited ${target})
  get_target_property(imported ${target} IMPORTED)
  foreach(property INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_OPTIONS
                   INTERFACE_COMPILE_DEFINITIONS INTERFACE_LINK_OPTIONS)
    get_target_property(values ${target} ${property})
    if(values)
      set_property(GLOBAL APPEND PROPERTY _kez_package_${property} ${values})
    endif()
  endforeach()
  _kez_package_link_items(${target} items)
  foreach(item IN LISTS items)
    if(item STREQUAL "Threads::Threads")
      set_property(GLOBAL APPEND PROPERTY _kez_package_libs -pthread)
    elseif(TARGET ${item})
      _kez_package_visit(${item})
    elseif(item MATCHES "^\\$<")
      message(FATAL_ERROR "kez_write_client_packages: ${target} links ${item}")
    elseif(IS_ABSOLUTE "${item}" OR item MATCHES "^-")
      set_property(GLOBAL APPEND PROPERTY _kez_package_libs ${item})
    else()
      set_property(GLOBAL APPEND PROPERTY _kez_package_libs -l${item})
    endif()
  endforeach()
  if(NOT imported)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "SHARED_LIBRARY")
      get_property(order GLOBAL PROPERTY _kez_package_order)
      set_property(GLOBAL PROPERTY _kez_package_order -l${target} ${order})
    endif()
  endif()
endfunction()

# Writes lib/pkgconfig/NAME.pc: Cflags from the interfaces of the targets' closure plus
# `CFLAGS`, Libs the project's libraries in link order, then `LIBS` and the outside ones.
function(_kez_write_package name)
  cmake_parse_arguments(P "" "DESCRIPTION" "TARGETS;CFLAGS;LIBS" ${ARGN})
  foreach(property order libs INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_OPTIONS
                   INTERFACE_COMPILE_DEFINITIONS INTERFACE_LINK_OPTIONS visited)
    set_property(GLOBAL PROPERTY _kez_package_${property})
  endforeach()
  foreach(target IN LISTS P_TARGETS)
    _kez_package_visit(${target})
  endforeach()
  get_property(order GLOBAL PROPERTY _kez_package_order)
  get_property(libs GLOBAL PROPERTY _kez_package_libs)
  get_property(includes GLOBAL PROPERTY _kez_package_INTERFACE_INCLUDE_DIRECTORIES)
  get_property(options GLOBAL PROPERTY _kez_package_INTERFACE_COMPILE_OPTIONS)
  get_property(definitions GLOBAL PROPERTY _kez_package_INTERFACE_COMPILE_DEFINITIONS)
  get_property(linkOptions GLOBAL PROPERTY _kez_package_INTERFACE_LINK_OPTIONS)
  list(REMOVE_DUPLICATES includes)
  list(REMOVE_DUPLICATES libs)
  set(cflags ${P_CFLAGS})
  foreach(folder IN LISTS includes)
    if(folder STREQUAL PROJECT_SOURCE_DIR)
      list(APPEND cflags "-I\${includedir}")
    else()
      list(APPEND cflags -I${folder})
    endif()
  endforeach()
  foreach(definition IN LISTS definitions)
    list(APPEND cflags -D${definition})
  endforeach()
  list(APPEND cflags ${options})
  list(REMOVE_DUPLICATES cflags)
  list(REMOVE_DUPLICATES linkOptions)
  set(link "-L\${libdir}" "-Wl,-rpath,\${libdir}" ${linkOptions} ${order} ${P_LIBS} ${libs})
  list(JOIN cflags " " cflags)
  list(JOIN link " " link)
  file(GENERATE OUTPUT ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/pkgconfig/${name}.pc CONTENT
"includedir=${PROJECT_SOURCE_DIR}
libdir=${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}

Name: ${name}
Description: ${P_DESCRIPTION}
Version: 1.0
Cflags: ${cflags}
Libs: ${link}
")
endfunction()

function(kez_write_client_packages)
  _kez_write_package(kez-shopclient
    DESCRIPTION "A client of BRiShop and the vehicle server over COM"
    TARGETS kez_shopclient)
  _kez_write_package(kez-fennix
    DESCRIPTION "The parts-data library for shop systems"
    CFLAGS "-I\${includedir}"
    LIBS -lfennix)
  _kez_write_package(kez-gatemoor
    DESCRIPTION "The installer's helper library and the COM apartment it needs"
    CFLAGS "-I\${includedir}"
    LIBS -lgatemoor -lkez_com)
endfunction()
