target_sources(kelto_gpu PRIVATE startup.cpp test_seam.cpp)
target_link_libraries(kelto_gpu PUBLIC PkgConfig::XCB)
