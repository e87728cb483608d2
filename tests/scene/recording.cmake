kelto_add_test(recording_test SOURCES recording_test.cpp LIBS kelto_gpu kelto_headless_device LABELS gpu)
