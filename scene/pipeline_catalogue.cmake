target_sources(kelto_gpu PRIVATE pipeline_catalogue.cpp)
