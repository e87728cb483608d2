target_sources(kelto_logic PRIVATE frame_plan.cpp)
