target_sources(kelto_logic PRIVATE draft.cpp)
# A large file is coloured on several threads.
target_link_libraries(kelto_logic PUBLIC Threads::Threads)
