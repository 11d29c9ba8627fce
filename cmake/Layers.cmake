# One static library per layer. Layers point one way:
#   platform <- engine <- app core <- debug, replay <- game <- scene, menu
#   <- composition root (main/ and the run driver).
# A layer includes only from those to its left, CMake links them without
# cycles, and a test program links only its own layer and those below.
# tests/layering checks the includes.

korvane_layer(korvane_platform DIRS platform
  DEPS PkgConfig::SDL2 OpenGL::GL PNG::PNG ZLIB::ZLIB PkgConfig::VORBIS PkgConfig::LIBDEFLATE Threads::Threads)

korvane_layer(korvane_engine DIRS engine
  EXCEPT engine/memory/global_new.cpp
  DEPS korvane_platform Threads::Threads)

# The application as tasks see it: AppGame, its settings, rankings, sounds,
# parameter tables and the game screen; app/scene_kit/ what scenes and
# screens are built from.
korvane_layer(korvane_app DIRS app DEPS korvane_engine)
korvane_layer(korvane_debug DIRS debug DEPS korvane_app)
korvane_layer(korvane_replay DIRS replay DEPS korvane_app)
korvane_layer(korvane_game DIRS game DEPS korvane_app korvane_debug korvane_replay)
korvane_layer(korvane_frontend DIRS scene menu DEPS korvane_game)
# The composition root: what builds the whole game (main.cpp is the program).
korvane_layer(korvane_root DIRS main EXCEPT main/main.cpp DEPS korvane_frontend)

# Global operator new/delete go to the pools. Linked into every program as an
# object library so the definitions always win over the runtime's.
if(KORVANE_REPLACE_NEW)
  add_library(korvane_newdelete OBJECT engine/memory/global_new.cpp)
  target_include_directories(korvane_newdelete PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(korvane_newdelete PUBLIC KORVANE_REPLACE_NEW=1)
else()
  add_library(korvane_newdelete INTERFACE)
endif()

# Writers of every file format, shared by the tools and the test fixtures,
# each beside the layer whose format it writes: the engine's formats, the
# stage files, and the run driver over the whole game.
korvane_layer(korvane_tools DIRS tools EXCEPT tools/cli tools/run tools/stage
  DEPS korvane_engine PkgConfig::VORBISENC PkgConfig::FREETYPE PkgConfig::RSVG PNG::PNG ZLIB::ZLIB)
korvane_layer(korvane_tools_stage DIRS tools/stage DEPS korvane_game korvane_tools)
korvane_layer(korvane_run DIRS tools/run DEPS korvane_root korvane_tools_stage korvane_tools)

if(NOT KORVANE_FUZZ)
  add_executable(korvane main/main.cpp)
  target_link_libraries(korvane PRIVATE korvane_root korvane_newdelete)
  target_compile_definitions(korvane PRIVATE KORVANE_VERSION="${PROJECT_VERSION}")

  file(GLOB_RECURSE tool_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/cli/*.cpp)
  add_executable(korvane-tool ${tool_srcs})
  target_link_libraries(korvane-tool PRIVATE korvane_run korvane_tools_stage korvane_tools korvane_newdelete)

  include(cmake/Content.cmake)
endif()
