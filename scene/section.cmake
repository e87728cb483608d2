target_sources(kelto_logic PRIVATE section.cpp section_outline.cpp)
