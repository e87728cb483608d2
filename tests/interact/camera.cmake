kelto_add_test(camera_test SOURCES camera_test.cpp LIBS kelto_logic)
kelto_add_test(camera_vk_test SOURCES camera_vk_test.cpp LIBS kelto_gpu kelto_headless_device LABELS gpu)
