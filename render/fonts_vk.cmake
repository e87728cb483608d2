# The two font textures (Vulkan).
target_sources(kelto_gpu PRIVATE fonts_vk.cpp)
