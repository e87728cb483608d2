kelto_add_test(picking_test SOURCES picking_test.cpp LIBS kelto_logic)
