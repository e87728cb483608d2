target_sources(kelto_gpu PRIVATE vertex_buffers.cpp)
