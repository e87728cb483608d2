target_sources(kelto_logic PRIVATE navigation.cpp)
