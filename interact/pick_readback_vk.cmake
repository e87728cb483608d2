target_sources(kelto_gpu PRIVATE pick_readback_vk.cpp)
