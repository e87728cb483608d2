target_sources(kelto_logic PRIVATE picking.cpp)
