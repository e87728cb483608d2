# A picture of both fonts and the program's texts, for checking them by eye (built on demand).
add_executable(kelto_font_preview EXCLUDE_FROM_ALL font_preview.cpp)
target_link_libraries(kelto_font_preview PRIVATE kelto_logic kelto_test_support)
