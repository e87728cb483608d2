target_sources(kelto_gpu PRIVATE shader_set.cpp)
