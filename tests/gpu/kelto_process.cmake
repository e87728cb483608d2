kelto_add_test(kelto_process_test SOURCES kelto_process_test.cpp LIBS kelto_gpu PkgConfig::XCB LABELS gpu)
target_compile_definitions(kelto_process_test PRIVATE KELTO_EXE="$<TARGET_FILE:kelto>")
add_dependencies(kelto_process_test kelto)
