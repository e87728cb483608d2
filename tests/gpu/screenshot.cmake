kelto_add_test(screenshot_test SOURCES screenshot_test.cpp screenshot_png.cpp LIBS kelto_logic kelto_gpu LABELS gpu)
target_compile_definitions(screenshot_test PRIVATE KELTO_EXE="$<TARGET_FILE:kelto>")
add_dependencies(screenshot_test kelto)
kelto_add_test(screenshot_capture_test SOURCES screenshot_capture_test.cpp screenshot_png.cpp LIBS kelto_view_harness LABELS gpu)
