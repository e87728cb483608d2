kelto_add_test(draft_test SOURCES draft_test.cpp LIBS kelto_logic)
kelto_add_test(draft_pass_test SOURCES draft_pass_test.cpp LIBS kelto_logic)
