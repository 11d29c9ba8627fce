# korvane_music(ARCHIVE NAMES...): content-src/music/NAME.abc becomes the
# music NAME.ogg in the archive: abc2midi, FluidSynth with the TimGM6mb
# General MIDI SoundFont, then korvane-tool music (tools/music/render_abc.cmake).
# Whether a piece loops is in its name, as the game reads it ("_" before ".ogg").
find_program(KORVANE_ABC2MIDI abc2midi)
find_program(KORVANE_FLUIDSYNTH fluidsynth)
find_file(KORVANE_SOUNDFONT TimGM6mb.sf2 PATHS /usr/share/sounds/sf2 NO_DEFAULT_PATH)
if(NOT KORVANE_ABC2MIDI OR NOT KORVANE_FLUIDSYNTH OR NOT KORVANE_SOUNDFONT)
  message(FATAL_ERROR "abc2midi, fluidsynth or the TimGM6mb SoundFont is missing: run scripts/setup")
endif()

function(korvane_music archive)
  set(dir ${KORVANE_GENERATED}/music)
  set(oggs)
  foreach(name IN LISTS ARGN)
    set(abc ${PROJECT_SOURCE_DIR}/content-src/music/${name}.abc)
    if(NOT EXISTS ${abc})
      message(FATAL_ERROR "content: ${abc} is missing")
    endif()
    add_custom_command(OUTPUT ${dir}/${name}.ogg
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_COMMAND} -DABC2MIDI=${KORVANE_ABC2MIDI} -DFLUIDSYNTH=${KORVANE_FLUIDSYNTH}
        -DSOUNDFONT=${KORVANE_SOUNDFONT} -DTOOL=$<TARGET_FILE:korvane-tool> -DIN=${abc}
        -DOUT=${dir}/${name}.ogg -DWORK=${dir}/${name}.work
        -P ${PROJECT_SOURCE_DIR}/tools/music/render_abc.cmake
      DEPENDS korvane-tool ${abc} ${PROJECT_SOURCE_DIR}/tools/music/render_abc.cmake
      COMMENT "Rendering the music ${name}.abc"
      VERBATIM)
    list(APPEND oggs ${dir}/${name}.ogg)
  endforeach()
  korvane_archive_add(${archive} FILES ${oggs})
endfunction()
