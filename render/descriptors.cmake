target_sources(kelto_gpu PRIVATE descriptors.cpp)
