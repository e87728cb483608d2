kelto_add_test(navigation_test SOURCES navigation_test.cpp LIBS kelto_logic)
