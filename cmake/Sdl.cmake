# The desktop view: SDL2 draws the scene and the UI, SDL2_ttf the texts, SDL2_image writes screenshots.
# Included by the top-level CMakeLists.txt after heave_lib is defined.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
target_link_libraries(heave_lib PUBLIC SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image)
target_compile_definitions(heave_lib PUBLIC HEAVE_HAS_SDL=1)
