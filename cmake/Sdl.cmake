# The view: SDL2 draws the scene and the UI, SDL2_ttf the texts, SDL2_image writes screenshots.
# Included by the top-level CMakeLists.txt after heave_lib is defined; the game logic links none of it.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
file(GLOB_RECURSE HEAVE_VIEW_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/view/*.cpp)
add_library(heave_view STATIC ${HEAVE_VIEW_SOURCES})
target_link_libraries(heave_view PUBLIC heave_lib SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image)
