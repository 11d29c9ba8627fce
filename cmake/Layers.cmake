# One static library per layer. The application, gameplay, front end and
# debug layers call one another (tasks reach AppGame, AppGame owns the
# scenes), so they form one cycle of static libraries, which CMake allows.

korvane_layer(korvane_platform DIRS platform
  DEPS PkgConfig::SDL2 OpenGL::GL PNG::PNG ZLIB::ZLIB PkgConfig::LIBDEFLATE Threads::Threads)

korvane_layer(korvane_engine DIRS engine
  EXCLUDE "engine/memory/global_new\\.cpp$"
  DEPS korvane_platform PkgConfig::VORBIS Threads::Threads)

korvane_layer(korvane_app DIRS app EXCLUDE "app/main\\.cpp$"
  DEPS korvane_engine)
korvane_layer(korvane_game DIRS game DEPS korvane_engine korvane_app)
korvane_layer(korvane_frontend DIRS scene menu replay DEPS korvane_engine korvane_game korvane_app)
korvane_layer(korvane_debug DIRS debug DEPS korvane_engine korvane_app)
target_link_libraries(korvane_app PUBLIC korvane_game korvane_frontend korvane_debug)

# Global operator new/delete go to the pools. Linked into every program as an
# object library so the definitions always win over the runtime's.
if(KORVANE_REPLACE_NEW)
  add_library(korvane_newdelete OBJECT engine/memory/global_new.cpp)
  target_include_directories(korvane_newdelete PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_definitions(korvane_newdelete PUBLIC KORVANE_REPLACE_NEW=1)
else()
  add_library(korvane_newdelete INTERFACE)
endif()

# Writers of every file format, shared by the tools and the test fixtures.
korvane_layer(korvane_tools DIRS tools EXCLUDE "tools/cli/"
  DEPS korvane_app PkgConfig::VORBISENC PkgConfig::FREETYPE)

if(NOT KORVANE_FUZZ)
  add_executable(korvane app/main.cpp)
  target_link_libraries(korvane PRIVATE korvane_app korvane_newdelete)

  file(GLOB_RECURSE tool_srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/cli/*.cpp)
  add_executable(korvane-tool ${tool_srcs})
  target_link_libraries(korvane-tool PRIVATE korvane_tools korvane_app korvane_newdelete)

  include(cmake/Content.cmake)
endif()
