kelto_add_test(section_test SOURCES section_test.cpp LIBS kelto_logic)
kelto_add_test(section_store_test SOURCES section_store_test.cpp LIBS kelto_logic)
