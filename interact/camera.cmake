target_sources(kelto_logic PRIVATE camera.cpp)
