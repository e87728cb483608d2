target_sources(kelto_gpu PRIVATE targets.cpp)
