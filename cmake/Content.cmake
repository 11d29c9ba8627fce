# Turns content-src/ into content/*.pac beside the game binary, through
# korvane-tool.
#
# korvane_archive(NAME
#   [PACKED]              pack the directory and every entry that gets smaller
#   [TSV sources...]      UTF-8 tables, stored as UTF-16LE under their own file name
#   [FILES sources...]    files stored as they are, under their own file name
#   [DIRS folders...]     generated folders whose whole contents join the archive,
#                         sub-folders kept as name prefixes ("tex/title.png")
#   [DEPENDS items...]    files or targets that make those folders
#   [EMPTY names...]      empty entries with these names)
#
# makes ${CMAKE_BINARY_DIR}/content/NAME.pac. The archive is staged afresh
# in ${CMAKE_BINARY_DIR}/content-stage/NAME/ on every rebuild, so nothing
# removed from the recipe survives in it.
#
# korvane_archive_add(NAME ...) adds to an archive's recipe (same keywords
# but PACKED) before korvane_content_finish() turns every recipe into a rule;
# later content (textures, fonts, stages) joins an existing archive that way.

set(KORVANE_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)
set(KORVANE_CONTENT_STAGE ${CMAKE_BINARY_DIR}/content-stage)
add_custom_target(content ALL)

function(korvane_archive_add name)
  cmake_parse_arguments(A "PACKED" "" "TSV;FILES;DIRS;DEPENDS;EMPTY" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KORVANE_ARCHIVES ${name})
  foreach(kind TSV FILES DIRS DEPENDS EMPTY)
    set(items)
    foreach(item IN LISTS A_${kind})
      if(kind STREQUAL "EMPTY" OR (kind STREQUAL "DEPENDS" AND TARGET ${item}) OR IS_ABSOLUTE "${item}")
        list(APPEND items ${item})
      else()
        list(APPEND items ${CMAKE_CURRENT_SOURCE_DIR}/${item})
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY KORVANE_ARCHIVE_${name}_${kind} ${items})
  endforeach()
  if(A_PACKED)
    set_property(GLOBAL PROPERTY KORVANE_ARCHIVE_${name}_PACKED ON)
  endif()
endfunction()

function(korvane_archive name)
  korvane_archive_add(${name} ${ARGN})
endfunction()

function(korvane_content_finish)
  get_property(archives GLOBAL PROPERTY KORVANE_ARCHIVES)
  list(REMOVE_DUPLICATES archives)
  foreach(name IN LISTS archives)
    foreach(kind TSV FILES DIRS DEPENDS EMPTY PACKED)
      get_property(${kind} GLOBAL PROPERTY KORVANE_ARCHIVE_${name}_${kind})
    endforeach()
    set(out ${KORVANE_CONTENT_DIR}/${name}.pac)
    set(stage ${KORVANE_CONTENT_STAGE}/${name})
    set(flag)
    if(PACKED)
      set(flag --packed)
    endif()
    # Lists travel to the script joined by '|', which no path here holds.
    string(REPLACE ";" "|" tsv_arg "${TSV}")
    string(REPLACE ";" "|" files_arg "${FILES}")
    string(REPLACE ";" "|" dirs_arg "${DIRS}")
    string(REPLACE ";" "|" empty_arg "${EMPTY}")
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND}
        -DTOOL=$<TARGET_FILE:korvane-tool> -DOUT=${out} -DSTAGE=${stage} -DFLAG=${flag}
        "-DTSV=${tsv_arg}" "-DFILES=${files_arg}" "-DDIRS=${dirs_arg}" "-DEMPTY=${empty_arg}"
        -P ${PROJECT_SOURCE_DIR}/cmake/ContentArchive.cmake
      DEPENDS korvane-tool ${PROJECT_SOURCE_DIR}/cmake/ContentArchive.cmake ${TSV} ${FILES} ${DEPENDS}
      COMMENT "Packing content/${name}.pac"
      VERBATIM)
    add_custom_target(content_${name} DEPENDS ${out})
    add_dependencies(content content_${name})
  endforeach()
endfunction()

# korvane_generate(OUT file COMMAND tool-args... [DEPENDS files...]): one
# content file made by korvane-tool at build time.
set(KORVANE_GENERATED ${CMAKE_BINARY_DIR}/content-generated)
function(korvane_generate)
  cmake_parse_arguments(G "" "OUT" "COMMAND;DEPENDS" ${ARGN})
  add_custom_command(OUTPUT ${KORVANE_GENERATED}/${G_OUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANE_GENERATED}
    COMMAND korvane-tool ${G_COMMAND}
    DEPENDS korvane-tool ${G_DEPENDS}
    COMMENT "Making ${G_OUT}"
    VERBATIM)
endfunction()

# Fonts from Debian's DejaVu faces, the white texture, and the synthesised sounds.
korvane_generate(OUT white_texture.png COMMAND white-texture ${KORVANE_GENERATED}/white_texture.png)
korvane_generate(OUT font0p.font COMMAND font DejaVuSans.ttf 16 ${KORVANE_GENERATED}/font0p.font)
korvane_generate(OUT debugfont.font COMMAND font DejaVuSansMono.ttf 12 ${KORVANE_GENERATED}/debugfont.font)
korvane_generate(OUT font2p.font COMMAND font DejaVuSans-Bold.ttf 32 ${KORVANE_GENERATED}/font2p.font)
set(common_sounds)
foreach(pair "se000.txt:se000.wav" "se001.txt:se001.wav" "se002.txt:se002.wav" "title.txt:title.ogg")
  string(REPLACE ":" ";" p ${pair})
  list(GET p 0 recipe)
  list(GET p 1 out)
  korvane_generate(OUT ${out}
    COMMAND sound ${PROJECT_SOURCE_DIR}/content-src/sound/${recipe} ${KORVANE_GENERATED}/${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/content-src/sound/${recipe})
  list(APPEND common_sounds ${KORVANE_GENERATED}/${out})
endforeach()

# The default content set.
set(static_empty)
if(KORVANE_DEBUG_CONTENT)
  # Its presence alone switches debug mode on.
  set(static_empty EMPTY __debug.txt)
endif()
korvane_archive(static PACKED
  TSV content-src/static/params.tsv
      content-src/static/mode.default.tsv
      content-src/static/mode.ranker.tsv
      content-src/static/text.tsv
  FILES ${KORVANE_GENERATED}/white_texture.png
        ${KORVANE_GENERATED}/font0p.font
        ${KORVANE_GENERATED}/debugfont.font
  ${static_empty})

korvane_archive(common PACKED
  FILES ${KORVANE_GENERATED}/font2p.font ${common_sounds})
# The rankings' backdrop and row panel (the hub and the main menu show them),
# the main menu's backdrop, and mode select's pictures and model.
include(${CMAKE_CURRENT_LIST_DIR}/SvgPictures.cmake)
korvane_svg_pictures(common ranking menu mode_select mode_select_back)
# Until the model rule (korvane_models) is here: its cells are written out
# in the description, so the switch is one call.
set(mode_select_model ${PROJECT_SOURCE_DIR}/content-src/models/common/mode_select2.txt)
korvane_generate(OUT mode_select2.sab
  COMMAND model build ${mode_select_model} ${KORVANE_GENERATED}/mode_select2.sab
  DEPENDS ${mode_select_model})
korvane_archive_add(common FILES ${KORVANE_GENERATED}/mode_select2.sab)

# The game archive (gameplay content joins it as it is made), and one archive
# per stage: its NORMAL and RANKER stage files and its title picture.
korvane_archive(game PACKED)
foreach(n 1 2 3 4 5)
  set(nn 0${n})
  set(stage_files)
  foreach(letter a b)
    set(src ${PROJECT_SOURCE_DIR}/content-src/stages/stage${nn}${letter}.txt)
    korvane_generate(OUT stage${nn}${letter}.bstg
      COMMAND stage build ${src} ${KORVANE_GENERATED}/stage${nn}${letter}.bstg
      DEPENDS ${src})
    list(APPEND stage_files ${KORVANE_GENERATED}/stage${nn}${letter}.bstg)
  endforeach()
  korvane_generate(OUT stagedemo${nn}.png COMMAND stage-card ${n} ${KORVANE_GENERATED}/stagedemo${nn}.png)
  korvane_archive(stage${nn} PACKED FILES ${stage_files} ${KORVANE_GENERATED}/stagedemo${nn}.png)
endforeach()

# The attract loop: the logo, its jingle, the title and the demonstrations,
# which the game records over the archives above.
include(${CMAKE_CURRENT_LIST_DIR}/Music.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Demonstrations.cmake)
korvane_archive(advertise PACKED)
korvane_svg_pictures(advertise logo title)
korvane_music(advertise tolv)
korvane_demonstrations(advertise COUNT 3
  READS static common game stage01 stage02 stage03 stage04 stage05)

korvane_content_finish()
