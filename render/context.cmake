target_sources(kelto_gpu PRIVATE context.cpp)
