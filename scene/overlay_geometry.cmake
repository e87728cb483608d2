target_sources(kelto_logic PRIVATE overlay_geometry.cpp)
