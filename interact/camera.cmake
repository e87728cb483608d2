target_sources(kelto_logic PRIVATE camera.cpp)
target_sources(kelto_gpu PRIVATE camera_vk.cpp)
