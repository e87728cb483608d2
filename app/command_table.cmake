target_sources(kelto_logic PRIVATE command_table.cpp)
