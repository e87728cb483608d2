target_sources(kelto_gpu PRIVATE screenshot.cpp)
