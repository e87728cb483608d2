kelto_add_test(sample_part_test SOURCES sample_part_test.cpp)
target_compile_definitions(sample_part_test PRIVATE KELTO_SAMPLE_PART="${CMAKE_BINARY_DIR}/sample/sample-part.stl")
add_dependencies(sample_part_test sample_part)
