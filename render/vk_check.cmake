target_sources(kelto_gpu PRIVATE vk_check.cpp)
