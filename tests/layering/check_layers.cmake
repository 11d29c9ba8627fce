# Fails when a source file includes from a layer above its own, when the
# engine or the platform layer names the application's class, or when code
# above the platform layer includes a system library's header (those are
# reached through platform/ only).
# Run: cmake -DROOT=<source dir> -P check_layers.cmake

# Each folder, and the folders its files may include from besides their own
# folder and the standard and system headers.
set(rule_platform "platform/")
set(rule_engine "platform/|engine/")
set(rule_app "${rule_engine}|app/")
set(rule_debug "${rule_app}|debug/")
set(rule_replay "${rule_app}|replay/")
set(rule_game "${rule_app}|debug/|replay/|game/")
set(rule_scene "${rule_game}|scene/|menu/")
set(rule_tools "${rule_engine}|tools/")
set(rule_stage_tools "${rule_game}|tools/")

set(layers
  "platform/:${rule_platform}"
  "engine/:${rule_engine}"
  "main/:ANY"
  "app/:${rule_app}"
  "debug/:${rule_debug}"
  "replay/:${rule_replay}"
  "game/:${rule_game}"
  "scene/:${rule_scene}"
  "menu/:${rule_scene}"
  "tools/run/:ANY"
  "tools/cli/:ANY"
  "tools/stage/:${rule_stage_tools}"
  "tools/:${rule_tools}")

set(failures "")
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/platform/* ${ROOT}/engine/* ${ROOT}/app/* ${ROOT}/debug/* ${ROOT}/replay/*
  ${ROOT}/game/* ${ROOT}/scene/* ${ROOT}/menu/* ${ROOT}/main/* ${ROOT}/tools/*)
list(FILTER sources INCLUDE REGEX "\\.(h|cpp)$")
foreach(src IN LISTS sources)
  set(rule "")
  foreach(entry IN LISTS layers)
    string(FIND "${entry}" ":" colon)
    string(SUBSTRING "${entry}" 0 ${colon} prefix)
    math(EXPR start "${colon} + 1")
    string(SUBSTRING "${entry}" ${start} -1 allowed)
    string(LENGTH "${prefix}" n)
    string(SUBSTRING "${src}" 0 ${n} head)
    if(head STREQUAL prefix)
      set(rule "${allowed}")
      break()
    endif()
  endforeach()
  if(rule STREQUAL "" OR rule STREQUAL "ANY")
    continue()
  endif()
  file(STRINGS ${ROOT}/${src} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]*)\".*" "\\1" path "${line}")
    if(NOT path MATCHES "/")
      continue()  # a file beside it
    endif()
    if(NOT path MATCHES "^(${rule})")
      string(APPEND failures "  ${src} includes ${path}\n")
    endif()
  endforeach()
  if(NOT src MATCHES "^(platform|tools)/")
    file(STRINGS ${ROOT}/${src} libraries REGEX "^[ \t]*#[ \t]*include[ \t]+<(SDL|GL/|zlib|vorbis/|ogg/|png|libdeflate)")
    foreach(line IN LISTS libraries)
      string(APPEND failures "  ${src} reaches a library past the platform layer: ${line}\n")
    endforeach()
  endif()
  if(src MATCHES "^(engine|platform)/")
    file(STRINGS ${ROOT}/${src} named REGEX "AppGame")
    foreach(line IN LISTS named)
      if(NOT line MATCHES "^[ \t]*//")
        string(APPEND failures "  ${src} names the application: ${line}\n")
      endif()
    endforeach()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Includes against the layers:\n${failures}")
endif()
message(STATUS "layers: every include points down")
