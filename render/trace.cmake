target_sources(kelto_gpu PRIVATE trace.cpp)
