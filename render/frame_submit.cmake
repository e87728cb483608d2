target_sources(kelto_gpu PRIVATE frame_submit.cpp)
