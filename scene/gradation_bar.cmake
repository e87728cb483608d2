target_sources(kelto_logic PRIVATE gradation_bar.cpp)
