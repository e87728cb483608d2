kelto_add_test(model_test
  SOURCES float_array_test.cpp utf16_text_test.cpp stl_reader_test.cpp model_store_test.cpp
  LIBS kelto_model)
kelto_add_test(info_command_test SOURCES info_command_test.cpp LIBS kelto_info)
