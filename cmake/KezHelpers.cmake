# kez_add_subdirectories(): adds every direct subfolder of the current source folder that has a
# CMakeLists.txt, in name order.
function(kez_add_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kez_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LOCK name]): one GoogleTest program whose
# tests are listed by ctest one by one, and run once more all in one process as the test
# NAME.whole, so that what one test leaves behind (a window class, a seam, a held mutex) fails.
function(kez_add_test name)
  cmake_parse_arguments(T "" "LOCK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} kez_testsupport GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(environment)
  if(KEZ_SANITIZE)
    # Font configuration keeps its caches for the life of the process.
    set(environment ENVIRONMENT LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp)
  endif()
  # LOCK names a machine-wide thing the tests see or make (a program looked for among all
  # processes, say): ctest runs no two tests holding the same lock at once.
  set(locks)
  if(T_LOCK)
    set(locks RESOURCE_LOCK ${T_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 ${environment} ${locks})
  # The whole program is among the longest tests: a high cost starts it among the first.
  add_test(NAME ${name}.whole COMMAND ${name})
  set_tests_properties(${name}.whole PROPERTIES TIMEOUT 600 COST 1000 ${environment} ${locks})
endfunction()

# kez_add_fuzzer(NAME SOURCES a.cpp LIBS lib1): a libFuzzer target (only in builds with
# KEZ_FUZZ=ON, which need clang). Every fuzzer is part of the `fuzzers` target.
function(kez_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers ${name})
endfunction()

# kez_add_benchmark(NAME SOURCES a.cpp LIBS lib1): a Google Benchmark program in build/bench.
function(kez_add_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# kez_add_help_file(TARGET PROGRAM program PAGE page.html): a program's help file beside it (the
# framework's help file: the program's name with ".CHM"), an HTML page whose anchors are the
# help topics; TARGET places it and PROGRAM depends on it.
function(kez_add_help_file target)
  cmake_parse_arguments(H "" "PROGRAM;PAGE" "" ${ARGN})
  get_filename_component(page ${H_PAGE} ABSOLUTE)
  set(file ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${H_PROGRAM}.CHM)
  add_custom_command(
    OUTPUT ${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${file}
    DEPENDS ${page}
    COMMENT "Placing the help file of ${H_PROGRAM}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${file})
  add_dependencies(${H_PROGRAM} ${target})
endfunction()

# kez_add_resource_pack(TARGET SCRIPT script.rc OUTPUT file [INCLUDES folder...]): compiles a
# resource script with kezrc into a resource pack at build time (rebuilt when the script, its
# headers or the files it names change); TARGET builds it.
function(kez_add_resource_pack target)
  cmake_parse_arguments(R "" "SCRIPT;OUTPUT" "INCLUDES" ${ARGN})
  get_filename_component(script ${R_SCRIPT} ABSOLUTE)
  set(includes)
  foreach(folder IN LISTS R_INCLUDES)
    get_filename_component(folder ${folder} ABSOLUTE)
    list(APPEND includes -I ${folder})
  endforeach()
  add_custom_command(
    OUTPUT ${R_OUTPUT}
    COMMAND kezrc ${includes} -d ${R_OUTPUT}.d -o ${R_OUTPUT} ${script}
    DEPENDS kezrc ${script}
    DEPFILE ${R_OUTPUT}.d
    COMMENT "Compiling resources ${R_SCRIPT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${R_OUTPUT})
endfunction()
