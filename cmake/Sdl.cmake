# The view. The program's side (src/view/*.cpp: the window's loop, the game's marks, the module loader)
# uses no window library; the SDL backend (src/view/sdl/) is a shared module that the program loads only
# for a window or a screenshot, so that a headless run never reads SDL from disk.
# Included by the top-level CMakeLists.txt after heave_lib is defined.
include(GNUInstallDirs)
set(HEAVE_VIEW_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/heave)
file(RELATIVE_PATH HEAVE_VIEW_MODULE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${HEAVE_VIEW_MODULE_DIR})

file(GLOB HEAVE_VIEW_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/view/*.cpp)
add_library(heave_view STATIC ${HEAVE_VIEW_SOURCES})
target_link_libraries(heave_view PUBLIC heave_lib ${CMAKE_DL_LIBS})
target_compile_definitions(heave_view PRIVATE
  HEAVE_VIEW_MODULE_FROM_BIN="${HEAVE_VIEW_MODULE_FROM_BIN}"
  HEAVE_INSTALL_VIEW_MODULE_DIR="${CMAKE_INSTALL_PREFIX}/${HEAVE_VIEW_MODULE_DIR}")

# The SDL backend: SDL2 paints and runs the window, SDL2_ttf draws the texts, SDL2_image writes PNGs,
# SDL2_mixer plays the game's sounds.
# It sees only draw lists and links nothing of the game: what it needs of ours is in headers.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
file(GLOB HEAVE_VIEW_SDL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/view/sdl/*.cpp)
add_library(heave_view_sdl OBJECT ${HEAVE_VIEW_SDL_SOURCES})
set_target_properties(heave_view_sdl PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                                VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(heave_view_sdl PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(heave_view_sdl PUBLIC SDL2::SDL2 SDL2_ttf::SDL2_ttf SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer fmt::fmt
                                            nlohmann_json::nlohmann_json)

# The debug overlay: Dear ImGui from Debian (libimgui-dev), its SDL platform backend from the library and
# its SDL renderer backend, which the package ships as a source file, compiled here as it stands.
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_file(HEAVE_IMGUI_SDLRENDERER_SOURCE imgui_impl_sdlrenderer.cpp
          PATHS /usr/share/doc/libimgui-dev/examples/backends /usr/share/imgui/backends NO_DEFAULT_PATH)
find_path(HEAVE_IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui)
if(NOT HEAVE_IMGUI_SDLRENDERER_SOURCE OR NOT HEAVE_IMGUI_INCLUDE_DIR)
  message(FATAL_ERROR "libimgui-dev's imgui_impl_sdlrenderer.cpp is missing: install libimgui-dev")
endif()
# Not our code: built with the backend's sources, without our warnings.
target_sources(heave_view_sdl PRIVATE ${HEAVE_IMGUI_SDLRENDERER_SOURCE})
set_source_files_properties(${HEAVE_IMGUI_SDLRENDERER_SOURCE} PROPERTIES COMPILE_OPTIONS "-w"
                            INCLUDE_DIRECTORIES "${HEAVE_IMGUI_INCLUDE_DIR}/backends")
target_include_directories(heave_view_sdl SYSTEM PRIVATE ${HEAVE_IMGUI_INCLUDE_DIR})
target_link_libraries(heave_view_sdl PUBLIC PkgConfig::IMGUI)

# The module itself, beside the program in the build tree; a symbol it lacks fails the link, not the run.
add_library(heave_view_module MODULE)
set_target_properties(heave_view_module PROPERTIES OUTPUT_NAME heave-view PREFIX ""
                                                   LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(heave_view_module PRIVATE heave_view_sdl)
target_link_options(heave_view_module PRIVATE -Wl,--no-undefined)
install(TARGETS heave_view_module LIBRARY DESTINATION ${HEAVE_VIEW_MODULE_DIR})
