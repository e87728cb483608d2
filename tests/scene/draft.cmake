kelto_add_test(draft_test SOURCES draft_test.cpp LIBS kelto_logic)
