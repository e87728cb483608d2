kelto_add_test(shader_set_test SOURCES shader_set_test.cpp LIBS kelto_gpu kelto_headless_device LABELS gpu)
