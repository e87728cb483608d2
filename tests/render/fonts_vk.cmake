kelto_add_test(fonts_vk_test SOURCES fonts_vk_test.cpp LIBS kelto_gpu kelto_headless_device LABELS gpu)
