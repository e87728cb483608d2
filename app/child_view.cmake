target_sources(kelto_qt PRIVATE child_view.cpp ${CMAKE_SOURCE_DIR}/platform/qt_ui.cpp)
