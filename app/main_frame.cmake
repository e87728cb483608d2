target_sources(kelto_qt PRIVATE main_frame.cpp file_open.cpp)
