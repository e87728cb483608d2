kelto_add_test(trace_test SOURCES trace_test.cpp LIBS kelto_gpu)
kelto_add_test(swapchain_choice_test SOURCES swapchain_choice_test.cpp LIBS kelto_gpu)
