# The two bitmap fonts: baked data (generated, checked in) and their expansion. Pure C++.
target_sources(kelto_logic PRIVATE font_atlas.cpp font_data.cpp)
