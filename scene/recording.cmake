target_sources(kelto_gpu PRIVATE recording.cpp)
