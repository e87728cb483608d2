kelto_add_test(reports_test SOURCES reports_test.cpp LIBS kelto_logic)
