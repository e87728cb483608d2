target_sources(kelto_logic PRIVATE draft.cpp)
