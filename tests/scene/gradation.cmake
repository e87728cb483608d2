kelto_add_test(gradation_test SOURCES gradation_test.cpp LIBS kelto_logic)
