target_sources(kelto_qt PRIVATE viewer.cpp)
