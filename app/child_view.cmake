target_sources(kelto_qt PRIVATE child_view.cpp child_view_input.cpp ${CMAKE_SOURCE_DIR}/platform/qt_ui.cpp)
