kelto_add_test(frame_plan_test SOURCES frame_plan_test.cpp LIBS kelto_logic)
