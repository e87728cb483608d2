target_sources(kelto_logic PRIVATE select_plan.cpp)
