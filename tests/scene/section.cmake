kelto_add_test(section_test SOURCES section_test.cpp LIBS kelto_logic)
