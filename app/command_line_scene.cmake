target_sources(kelto_logic PRIVATE command_line_scene.cpp load_path.cpp)
