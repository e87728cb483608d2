# The font baker. `cmake --build BUILD --target bake-fonts` rewrites render/font_data.cpp in the
# source tree; the build itself uses the checked-in file (the target is not part of ALL).
add_library(kelto_font_baker STATIC font_baker.cpp)
target_link_libraries(kelto_font_baker PUBLIC kelto_config)

add_executable(kelto_font_baker_tool font_baker_main.cpp)
set_target_properties(kelto_font_baker_tool PROPERTIES OUTPUT_NAME kelto_font_baker)
target_link_libraries(kelto_font_baker_tool PRIVATE kelto_font_baker)

add_custom_target(bake-fonts
  COMMAND kelto_font_baker_tool ${CMAKE_SOURCE_DIR}/render/font_data.cpp
  DEPENDS kelto_font_baker_tool
  COMMENT "Baking the two bitmap fonts into render/font_data.cpp"
  VERBATIM)
