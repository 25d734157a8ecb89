# Checks the include edges of the source tree against the layers (docs/ARCHITECTURE.md).
#   cmake -DROOT=<source folder> [-DMAP=<build>/layer-map.cmake] -P cmake/CheckLayers.cmake
# Fails, naming every offending file and include, when
#   - a file includes a header of a folder its layer may not use (the rules below),
#   - product code includes a header of an internal/ folder from outside that folder's parent, or
#   - a file of product code lies in a folder without a rule,
#   - a file outside shell/app and the programs, tests and their tools includes
#     shell/app/KezApp.h,
#   - a source or header file of shell/ or of the windows over it (KEZ_NAMED_ID_FOLDERS) writes a
#     resource, command, message or help id of 200 and up as a number instead of its name from
#     resources/, or one of estimates/ passes one to a call, a message map or a message box,
#   - with MAP: a target includes a header of a library it does not link (directly or through a
#     library's public link interface), or a library links a library of a folder its rule does not
#     allow.
# ctest runs it as build_layers; build_layers_refuse_forbidden_edges proves that it fails.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: ROOT is not set")
endif()
cmake_path(NORMAL_PATH ROOT)
string(REGEX REPLACE "/$" "" ROOT "${ROOT}")

# Layer rules: "FOLDER|ALLOWED,ALLOWED..." - the files under FOLDER may include headers of their
# own folder and of the ALLOWED folders (and below) only. The longest FOLDER that holds a file
# gives its rule. Every folder of product code has a rule: a file without one fails the check.
# The same rules hold for the libraries a library links: a link edge to a library of a folder its
# rule does not allow fails too (static libraries may link in a cycle, so the edge is checked
# as well as the includes).
set(kez_platform "platform/os,platform/resources,platform/xml,platform/com,platform/com/objects,platform/gdi,platform/gui")
set(kez_below_data "platform,settings,reusable,images/library,shopserver/convert,resources/data")
set(kez_images "images/library,images/dbimage,images/annotations")
# What the shell stands on, and what stands on the shell may use.
set(kez_below_shell "${kez_below_data},data,${kez_images},pages,pages/gdi,estimates,resources/estimates,html/print,resources,reusable/windows")
# The shell's folders, from the bottom up; a folder's rule names those below it that it uses.
set(kez_shell_folders "shell/grid,shell/services,shell/controls,shell/tips,shell/owncontrols,shell/features,shell/frame,shell/debug,shell/pages,shell/urlpage,shell/online,shell/ownfeatures,shell/app")
set(kez_shell "${kez_below_shell},${kez_shell_folders}")
set(KEZ_LAYER_RULES
  # Ids of the resource scripts: #define headers that include nothing but the ids of the layers
  # below that the scripts share.
  "resources|resources,resources/estimates"
  # Ids of the data layer's strings and help topics, below the data layer.
  "resources/data|resources/data"
  # Ids of the estimates' dialogs, strings, help topics and commands, below the estimates.
  "resources/estimates|resources/estimates"
  "platform/os|platform/os"
  "platform/resources|platform/os"
  "platform/xml|platform/os"
  # OLE hosting speaks window messages. The link check keeps the COM runtime itself (kez_com)
  # and GDI (kez_gdi) apart, and the runtime off the XML library, which its XML DOM module links.
  "platform/com|platform/os,platform/gdi,platform/gui"
  # What programs and server libraries that implement objects link: the module lock and the
  # object map; the entry points of an in-process server; local servers, which speak window
  # messages.
  "platform/com/objects|platform/os,platform/com"
  "platform/com/server|platform/os,platform/com,platform/com/objects"
  "platform/com/local|platform/os,platform/com,platform/com/objects,platform/gdi,platform/gui"
  # The XML DOM document classes, an in-process server the runtime loads on their first creation.
  "platform/com/xmldom|platform/os,platform/xml,platform/com,platform/com/objects,platform/com/server"
  # GDI knows nothing of windows; the window system draws through it.
  "platform/gdi|platform/os,platform/resources"
  "platform/gui|platform/os,platform/resources,platform/gdi"
  # The shell allocator is a COM object.
  "platform/gui/shellallocator|platform/os,platform/com,platform/gdi,platform/gui"
  "platform/framework|${kez_platform}"
  "platform/grid|platform/os,platform/resources,platform/gdi,platform/gui"
  "platform/firewall|platform/os,platform/com,platform/com/objects"
  "platform/browser|${kez_platform},platform/framework"
  # Conversations between programs: name entries in the COM runtime folder, the message loop.
  "platform/dde|${kez_platform}"
  "settings|platform"
  "reusable|platform,settings"
  # The reusable library's windows stand on the application framework.
  "reusable/windows|platform,settings,reusable"
  "images/library|platform/os"
  "shopserver/convert|shopserver/convert"
  # BRiShop's objects stand on its HTTP server and pages, the data layer, their own interfaces
  # and the vehicle interfaces.
  "shopserver/objects|platform,data,settings,reusable,shopserver/http,shopserver/pages,shopserver/objects/interfaces,shopserver/objects/loginterface,vehicleserver/interfaces,catalog/pennicor/interfaces"
  # The interfaces BRiShop's clients link, and the outside logging component's.
  "shopserver/objects/interfaces|platform,shopserver/objects/loginterface,vehicleserver/interfaces"
  "shopserver/objects/loginterface|platform/os,platform/com"
  # The data layer links and tests without any windowing code.
  "data|platform/os,platform/resources,platform/xml,platform/com,settings,reusable,resources/data"
  # The catalog maps vehicles through the main program's car file and vehicle-code map; its
  # classes are served in process (apps/PennicorCatalog).
  "catalog/pennicor|platform/os,platform/com,platform/com/objects,platform/com/server,reusable,data,catalog/pennicor/interfaces"
  # The catalog's type library, which its clients link without the catalog.
  "catalog/pennicor/interfaces|platform/os,platform/com"
  "images/dbimage|${kez_below_data},data"
  # The user's notes: no windows (the note tool and its fuzz target link them alone).
  "images/annotations|${kez_below_data},data"
  "pages|${kez_below_data},data"
  "pages/gdi|${kez_below_data},data,pages"
  "estimates|${kez_below_data},data,pages,resources/estimates"
  "html/print|${kez_below_data},data,pages,pages/gdi,${kez_images},estimates"
  "copywizard|${kez_below_data},data"
  # The maintenance utility and the options program over the estimate storage.
  "utility|${kez_below_data},data,pages,estimates"
  "shopserver/http|${kez_below_data},data"
  "shopserver/pages|${kez_below_data},data,pages,${kez_images},estimates"
  "vehicleserver|platform,vehicleserver/interfaces"
  # The vehicle server's interfaces, which its clients link without the server.
  "vehicleserver/interfaces|platform"
  # BRiShopClient's library: the platform's registry, COM, windows and browser control, and the
  # interfaces of the vehicle server and BRiShop.
  "vehicleserver/client|platform,vehicleserver/interfaces,shopserver/objects/interfaces"
  "firewall|${kez_below_data},data"
  # The shared library made of the firewall's library.
  "firewall/plugin|${kez_below_data},data,firewall"
  "catalog/fennix|${kez_below_data},data"
  # The shared library made of the catalog's library.
  "catalog/fennix/plugin|${kez_below_data},data,catalog/fennix"
  # The shell's window over the grid kit sits below the rest of the shell.
  "shell/grid|platform,settings,reusable"
  # The shell's services, command ids and seams: interfaces over the data layer, below the rest
  # of the shell.
  "shell/services|${kez_below_data},data,resources"
  # The shell's colours, fonts, named bitmaps and small windows over its services.
  "shell/controls|${kez_below_shell},shell/services"
  # The tip of the day over the shell's services.
  "shell/tips|${kez_below_shell},shell/services"
  # The program's own controls and their base, over the colours, fonts and bitmaps.
  "shell/owncontrols|${kez_below_shell},shell/services,shell/controls"
  # What every feature and page stands on.
  "shell/features|${kez_below_shell},shell/grid,shell/services,shell/controls,shell/owncontrols"
  # The main window over the features' views and controls.
  "shell/frame|${kez_below_shell},shell/services,shell/controls,shell/owncontrols,shell/features"
  # The debug dialogs and Where Am I over the features.
  "shell/debug|${kez_below_shell},shell/services,shell/controls,shell/owncontrols,shell/features"
  # The Home and partner pages.
  "shell/pages|${kez_below_shell},shell/services,shell/controls,shell/owncontrols,shell/features"
  # The address features and pages, the URL window and dialog over the main window.
  "shell/urlpage|${kez_below_shell},shell/services,shell/controls,shell/owncontrols,shell/features,shell/frame,shell/debug"
  # The online service's feature and page over the address pages.
  "shell/online|${kez_below_shell},shell/services,shell/controls,shell/owncontrols,shell/features,shell/frame,shell/debug,shell/urlpage"
  # The shell's own features over the pages they show.
  "shell/ownfeatures|${kez_below_shell},shell/services,shell/controls,shell/owncontrols,shell/features,shell/frame,shell/debug,shell/pages,shell/urlpage"
  # Kez's application: every library below the programs except the other programs' own, and the
  # shell's folders but the libraries over it.
  "shell/app|${kez_shell}"
  # Libraries of their own over the rest of the shell, which reaches them through its seams only:
  # the usage log, the followed-links window, the vehicle and the data-location dialogs.
  "shell/usagelog|${kez_shell}"
  "shell/linkwindow|${kez_shell}"
  "shell/dialogs/vehicle|${kez_shell}"
  "shell/dialogs/datalocation|${kez_shell}"
  # The image window, image page and note dialogs stand on the shell.
  "images/display|${kez_shell}"
  # Kez's estimate service drives the shell's features and frame.
  "estimates/service|${kez_shell}"
  # The worksheet's windows over the shell, the estimates and the estimate service.
  "estimates/worksheet|${kez_shell},estimates/service"
  # The repair-information pages stand on the shell; the shell reaches them through the page
  # factory only.
  "pages/views|${kez_shell},shell/usagelog"
  # The HTML articles stand on the shell, the notes and the figures.
  "html/article|${kez_shell}"
  # The parts-and-labor page stands on the shell, the printer and the estimates.
  "estimates/partslabor|${kez_shell}"
  # The aftermarket-parts feature and page stand on the shell, the printer, the estimates and
  # the catalog's interfaces.
  "estimates/aftermarket|${kez_shell},estimates/partslabor,catalog/pennicor/interfaces"
)
# The application object is shell/app's own: the rest of the shell finds the application's services
# through shell/services.
set(KEZ_APP_OBJECT_HEADER shell/app/KezApp.h)
# Folders no product code includes: the programs, the tests and their tools.
set(KEZ_PRODUCT_NEVER_INCLUDES apps tools tests fuzz bench)
set(KEZ_NOT_PRODUCT apps tools tests fuzz bench)

set(problems)

# True when FOLDER is PREFIX or lies below it.
function(_kez_under folder prefix out)
  if(folder STREQUAL prefix OR folder MATCHES "^${prefix}/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The rule of a folder: the folder that names it (empty when none does) and what it allows.
function(_kez_rule folder rule_out allowed_out)
  set(rule_folder "")
  set(allowed)
  foreach(rule IN LISTS KEZ_LAYER_RULES)
    string(REPLACE "|" ";" parts "${rule}")
    list(POP_FRONT parts from)
    _kez_under("${folder}" "${from}" holds)
    string(LENGTH "${from}" length)
    string(LENGTH "${rule_folder}" best)
    if(holds AND length GREATER best)
      set(rule_folder "${from}")
      string(REPLACE "," ";" allowed "${parts}")
    endif()
  endforeach()
  set(${rule_out} "${rule_folder}" PARENT_SCOPE)
  set(${allowed_out} "${allowed}" PARENT_SCOPE)
endfunction()

# Whether FOLDER is under RULE_FOLDER or one of the ALLOWED folders. A folder with a place of its
# own below a permitted folder that has a place too is a layer of its own (pages/views above
# pages/, reusable/windows above reusable/): it is allowed only when named. A permitted folder
# without a place of its own (platform/) groups the layers below it and allows them all.
function(_kez_allowed folder rule_folder allowed out)
  _kez_rule("${folder}" folder_rule unused)
  foreach(permitted IN LISTS allowed ITEMS "${rule_folder}")
    _kez_under("${folder}" "${permitted}" inside)
    if(NOT inside)
      continue()
    endif()
    _kez_rule("${permitted}" permitted_rule unused)
    if(permitted_rule STREQUAL permitted AND NOT folder_rule STREQUAL permitted)
      continue()
    endif()
    set(${out} TRUE PARENT_SCOPE)
    return()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# The includes of a file ("..." only), each resolved: "<root-relative path>|<how>", how being
# "local" (beside the including file) or "root".
function(_kez_includes file out)
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  cmake_path(GET file PARENT_PATH here)
  set(result)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
    if(here AND EXISTS "${ROOT}/${here}/${name}")
      cmake_path(SET resolved NORMALIZE "${here}/${name}")
      list(APPEND result "${resolved}|local")
    else()
      cmake_path(SET resolved NORMALIZE "${name}")
      list(APPEND result "${resolved}|root")
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# ---- the layer rules, over every source file of the tree ----
file(GLOB children RELATIVE "${ROOT}" "${ROOT}/*")
set(all_files)
foreach(child IN LISTS children)
  if(NOT IS_DIRECTORY "${ROOT}/${child}" OR child MATCHES "^(build|\\.)")
    continue()
  endif()
  file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${child}/*.h" "${ROOT}/${child}/*.cpp")
  list(APPEND all_files ${found})
endforeach()

foreach(file IN LISTS all_files)
  cmake_path(GET file PARENT_PATH folder)
  string(REGEX MATCH "^[^/]+" top "${file}")
  _kez_rule("${folder}" rule_folder allowed)
  if(rule_folder STREQUAL "" AND NOT top IN_LIST KEZ_NOT_PRODUCT)
    list(APPEND problems "${file}: ${folder}/ has no place in the layer order")
  endif()
  _kez_includes("${file}" includes)
  foreach(include IN LISTS includes)
    string(REPLACE "|" ";" include "${include}")
    list(GET include 0 path)
    list(GET include 1 how)
    if(how STREQUAL "local")
      continue()
    endif()
    cmake_path(GET path PARENT_PATH target_folder)
    string(REGEX MATCH "^[^/]+" target_top "${path}")
    if(NOT top IN_LIST KEZ_NOT_PRODUCT AND target_top IN_LIST KEZ_PRODUCT_NEVER_INCLUDES)
      list(APPEND problems "${file} includes ${path}: product code never includes ${target_top}/")
      continue()
    endif()
    if(NOT top IN_LIST KEZ_NOT_PRODUCT AND path MATCHES "^(.+)/internal/")
      _kez_under("${folder}" "${CMAKE_MATCH_1}" inside)
      if(NOT inside)
        list(APPEND problems "${file} includes ${path}: internal/ is private to ${CMAKE_MATCH_1}/")
        continue()
      endif()
    endif()
    if(path STREQUAL KEZ_APP_OBJECT_HEADER AND NOT top IN_LIST KEZ_NOT_PRODUCT)
      _kez_under("${folder}" "shell/app" inside)
      if(NOT inside)
        list(APPEND problems
             "${file} includes ${path}: only shell/app uses the application object; the other folders find its services in shell/services")
        continue()
      endif()
    endif()
    if(rule_folder STREQUAL "")
      continue()
    endif()
    _kez_allowed("${target_folder}" "${rule_folder}" "${allowed}" ok)
    if(NOT ok)
      list(JOIN allowed ", " names)
      list(APPEND problems
           "${file} includes ${path}: ${rule_folder}/ may include only ${names}")
    endif()
  endforeach()
endforeach()

# ---- the shell and the windows over it name their resource, command, message and help ids ----
# An id of 200 and up is written once, in a #define header of resources/ that the resource
# script includes too; the sources use the name. Caught: a number as the id of a message
# map entry, as the first argument of a call that takes an id, as the help topic after a message
# box's flags, a help variable that holds one, and any enum entry or constant of 200 and up. A
# timer's id is the window's own, no resource, and a size, count, time, style or data value is
# no id: an entry or constant named for one (kFlashIntervalMs, kMaxSide, kFirstFullDataYear) may
# be a number. In estimates/ only ids passed to calls, message maps and message boxes and help
# variables are caught: its stored records have tags, offsets and lengths of 200 and up as
# constants (kRecordId = 32000, kMakeId = 256), which no name of a resource header would serve.
set(KEZ_NAMED_ID_FOLDERS shell images/display estimates/worksheet estimates/aftermarket
                         estimates/partslabor estimates/service)
set(KEZ_NAMED_ID_CALL_FOLDERS estimates)
set(number "(20[0-9]|2[1-9][0-9]|[3-9][0-9][0-9]|[1-9][0-9][0-9][0-9]+)([^0-9]|$)")
set(id_calls "AfxMessageBox|loadResourceString|LoadString|HtmlHelp|GetDlgItem|SendDlgItemMessage|SetDlgItemText|GetDlgItemText|CheckDlgButton|IsDlgButtonChecked|CheckRadioButton|enableCommand|showInformation|setDiscDialogIds")
# The last words of a name that make it a measure rather than an id (kFontSizeList is an id).
set(measures "Ms|Delay|Interval|Size|Side|Extent|Width|Height|Room|Split|Screen|Year|Style|Car|Left|Offset|Lookup|ReservedText")
set(raw_id_call_forms
  "ON_[A-Z_]+\\(([^)]*[^0-9A-Za-z_.])?${number}"
  "(^|[^A-Za-z_])(${id_calls})A?\\([ \t]*${number}"
  "MB_[A-Z_| \t]*,[ \t]*${number}"
  "[Hh]elp[A-Za-z_]*[ \t]*=[ \t]*${number}")
set(raw_id_constant_forms
  "constexpr[^=]*[ \t][A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*${number}"
  "^[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*${number}[ \t]*,?[ \t]*$")
foreach(file IN LISTS all_files)
  cmake_path(GET file PARENT_PATH folder)
  set(raw_id_forms)
  foreach(named IN LISTS KEZ_NAMED_ID_FOLDERS)
    _kez_under("${folder}" "${named}" inside)
    if(inside)
      set(raw_id_forms ${raw_id_call_forms} ${raw_id_constant_forms})
    endif()
  endforeach()
  foreach(named IN LISTS KEZ_NAMED_ID_CALL_FOLDERS)
    _kez_under("${folder}" "${named}" inside)
    if(inside AND NOT raw_id_forms)
      set(raw_id_forms ${raw_id_call_forms})
    endif()
  endforeach()
  if(NOT raw_id_forms)
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" lines)
  set(line_number 0)
  foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    string(REGEX REPLACE "//.*$" "" code "${line}")
    string(REGEX REPLACE "k[A-Za-z_]*Timer[A-Za-z_]*[ \t]*=[ \t]*[0-9]+" "" code "${code}")
    string(REGEX REPLACE "k[A-Za-z_]*(${measures})[ \t]*=[ \t]*[0-9]+" "" code "${code}")
    foreach(form IN LISTS raw_id_forms)
      if(code MATCHES "${form}")
        list(APPEND problems
             "${file}:${line_number}: an id of 200 and up written as a number: #define it once in the resources/ header that its resource script includes (kezrc -I) and write its name here")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()

# ---- every target links what it includes ----
if(MAP)
  include("${MAP}")
  # A header belongs to the library that compiles the source of its name beside it; a header
  # without one belongs to every library of its folder.
  set(owners)
  set(stems)
  foreach(target IN LISTS KEZ_LAYER_TARGETS)
    if(KEZ_LAYER_${target}_TYPE MATCHES "LIBRARY$")
      foreach(folder IN LISTS KEZ_LAYER_${target}_FOLDERS)
        list(APPEND owners "${folder}|${target}")
      endforeach()
      foreach(file IN LISTS KEZ_LAYER_${target}_FILES)
        string(REGEX REPLACE "\\.[^./]*$" "" stem "${file}")
        list(APPEND stems "${stem}|${target}")
      endforeach()
    endif()
  endforeach()

  # A library links only libraries of the folders its layer may include.
  foreach(target IN LISTS KEZ_LAYER_TARGETS)
    if(NOT KEZ_LAYER_${target}_TYPE MATCHES "LIBRARY$")
      continue()
    endif()
    foreach(folder IN LISTS KEZ_LAYER_${target}_FOLDERS)
      string(REGEX MATCH "^[^/]+" top "${folder}")
      if(top IN_LIST KEZ_NOT_PRODUCT)
        continue()
      endif()
      _kez_rule("${folder}" rule_folder allowed)
      if(rule_folder STREQUAL "")
        list(APPEND problems "${target}: ${folder}/ has no place in the layer order")
        continue()
      endif()
      foreach(library IN LISTS KEZ_LAYER_${target}_LINKS)
        foreach(library_folder IN LISTS KEZ_LAYER_${library}_FOLDERS)
          _kez_allowed("${library_folder}" "${rule_folder}" "${allowed}" ok)
          if(NOT ok)
            list(JOIN allowed ", " names)
            list(APPEND problems
                 "${target} links ${library} of ${library_folder}/: ${rule_folder}/ may use only ${names}")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()

  foreach(target IN LISTS KEZ_LAYER_TARGETS)
    set(own ${KEZ_LAYER_${target}_FOLDERS})
    set(pending ${KEZ_LAYER_${target}_FILES})
    set(seen)
    while(pending)
      list(POP_FRONT pending file)
      if(file IN_LIST seen OR NOT EXISTS "${ROOT}/${file}")
        continue()
      endif()
      list(APPEND seen "${file}")
      _kez_includes("${file}" includes)
      foreach(include IN LISTS includes)
        string(REPLACE "|" ";" include "${include}")
        list(GET include 0 path)
        list(GET include 1 how)
        cmake_path(GET path PARENT_PATH target_folder)
        set(mine FALSE)
        foreach(folder IN LISTS own)
          _kez_under("${target_folder}" "${folder}" inside)
          if(inside)
            set(mine TRUE)
          endif()
        endforeach()
        if(how STREQUAL "local" OR mine)
          list(APPEND pending "${path}")  # the target's own header: read what it includes
          continue()
        endif()
        string(REGEX REPLACE "\\.[^./]*$" "" stem "${path}")
        set(candidates)
        foreach(entry IN LISTS stems)
          if(entry MATCHES "^${stem}\\|(.*)$")
            list(APPEND candidates "${CMAKE_MATCH_1}")
          endif()
        endforeach()
        if(NOT candidates)
          set(best "")
          foreach(entry IN LISTS owners)
            string(REPLACE "|" ";" entry "${entry}")
            list(GET entry 0 folder)
            list(GET entry 1 library)
            _kez_under("${target_folder}" "${folder}" inside)
            string(LENGTH "${folder}" length)
            string(LENGTH "${best}" longest)
            if(inside AND length GREATER longest)
              set(best "${folder}")
              set(candidates "${library}")
            elseif(inside AND length EQUAL longest)
              list(APPEND candidates "${library}")
            endif()
          endforeach()
        endif()
        if(NOT candidates OR target IN_LIST candidates)
          continue()
        endif()
        set(linked FALSE)
        foreach(library IN LISTS candidates)
          if(library IN_LIST KEZ_LAYER_${target}_USES)
            set(linked TRUE)
          endif()
        endforeach()
        if(NOT linked)
          list(JOIN candidates " or " names)
          list(APPEND problems
               "${target}: ${file} includes ${path} of ${names}, which ${target} does not link")
        endif()
      endforeach()
    endwhile()
  endforeach()
endif()

if(problems)
  list(REMOVE_DUPLICATES problems)
  list(LENGTH problems count)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Layer check: ${count} forbidden include edge(s):\n  ${text}")
endif()
message(STATUS "Layer check: no forbidden include edge")
