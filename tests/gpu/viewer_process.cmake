kelto_add_test(viewer_process_test SOURCES viewer_process_test.cpp LIBS kelto_logic LABELS gpu)
target_compile_definitions(viewer_process_test PRIVATE KELTO_EXE="$<TARGET_FILE:kelto>")
add_dependencies(viewer_process_test kelto)
