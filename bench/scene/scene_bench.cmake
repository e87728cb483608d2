add_executable(scene_bench scene_bench.cpp)
target_link_libraries(scene_bench PRIVATE kelto_logic benchmark::benchmark)
