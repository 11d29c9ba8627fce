# Shared compile settings and helpers for every target of the project.

# Gameplay must be bit-identical on every machine: no contraction into fused
# multiply-adds and no fast-math, SSE arithmetic only.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
# A local that hides another name, a base deleted through a pointer without
# a virtual destructor, an override that hides its siblings: each a fault
# the compiler can see.
add_compile_options(-Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
# CI builds fail on a warning; a developer's own build only shows it.
if(KORVANE_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

if(KORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The sanitizers bring their own allocator; pools still count, but global
  # new/delete stay with the runtime so it can track every block.
  set(KORVANE_REPLACE_NEW OFF CACHE BOOL "" FORCE)
endif()

if(KORVANE_TSAN)
  # The loader, the music stream and the mixer run on threads of their own;
  # the race detector watches what they share. It needs the runtime's
  # allocator, as the other sanitizers do.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  set(KORVANE_REPLACE_NEW OFF CACHE BOOL "" FORCE)
endif()

if(KORVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  set(KORVANE_REPLACE_NEW OFF CACHE BOOL "" FORCE)
endif()

# korvane_layer(NAME DIRS dir... [DEPS libs...] [EXCEPT path...])
# One static library from every .cpp below the given folders, less those
# below the EXCEPT folders or named there as files (paths from the source
# root, without regular expressions: a layer is a folder).
function(korvane_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS;EXCEPT" ${ARGN})
  set(srcs)
  foreach(d IN LISTS L_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  foreach(except IN LISTS L_EXCEPT)
    set(path ${PROJECT_SOURCE_DIR}/${except})
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "korvane_layer(${name}): EXCEPT ${except} does not exist")
    endif()
    set(kept)
    foreach(src IN LISTS srcs)
      cmake_path(IS_PREFIX path "${src}" NORMALIZE below)
      if(NOT below)
        list(APPEND kept ${src})
      endif()
    endforeach()
    set(srcs ${kept})
  endforeach()
  if(NOT srcs)
    # A layer with no code yet still links, so its dependants need not change.
    set(stub ${CMAKE_BINARY_DIR}/layer_stubs/${name}.cpp)
    file(WRITE ${stub} "")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
endfunction()

# korvane_test(NAME DIR LABEL libs...): one GoogleTest program per test folder.
function(korvane_test name dir label)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main korvane_newdelete)
  # Cases go by their names alone: a parameter printed as bytes into every
  # name would bury the one that failed.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES LABELS ${label}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
