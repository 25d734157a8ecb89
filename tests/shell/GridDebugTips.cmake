kez_add_test(shell_usagelog_tests SOURCES UsageLogTest.cpp LIBS kez_shell)
kez_add_test(shell_grid_tests SOURCES CHGridTest.cpp LIBS kez_shell)
