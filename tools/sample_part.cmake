# The sample part: a generator run by every build, writing sample/sample-part.stl in the build tree.
add_executable(kelto_sample_part sample_part.cpp)
target_link_libraries(kelto_sample_part PRIVATE kelto_config)

set(KELTO_SAMPLE_PART ${CMAKE_BINARY_DIR}/sample/sample-part.stl)
add_custom_command(
  OUTPUT ${KELTO_SAMPLE_PART}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sample
  COMMAND kelto_sample_part ${KELTO_SAMPLE_PART}
  DEPENDS kelto_sample_part
  COMMENT "Generating the sample part"
  VERBATIM)
add_custom_target(sample_part ALL DEPENDS ${KELTO_SAMPLE_PART})
