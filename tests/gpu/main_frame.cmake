kelto_add_test(main_frame_test SOURCES main_frame_test.cpp LIBS kelto_view_harness LABELS gpu)
