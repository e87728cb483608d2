kelto_add_test(view_scene_test SOURCES view_scene_test.cpp LIBS kelto_view_harness LABELS gpu)
