kez_add_test(shell_usagelog_tests SOURCES UsageLogTest.cpp LIBS kez_shell_usagelog)
kez_add_test(shell_grid_tests SOURCES CHGridTest.cpp LIBS kez_shell)
# The dialogs over Kez's built resource library.
kez_add_test(shell_debug_tips_tests SOURCES DebugDialogsTest.cpp TipsTest.cpp LIBS kez_shell kez_sample)
target_compile_definitions(shell_debug_tips_tests PRIVATE KEZ_BIN="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
add_dependencies(shell_debug_tips_tests kez_resource_libraries)
