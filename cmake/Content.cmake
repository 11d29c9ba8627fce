# The default content set: what content-src/ turns into content/*.pac.
include(${CMAKE_CURRENT_LIST_DIR}/ContentRules.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Music.cmake)

# Fonts from Debian's DejaVu faces, the white texture, and the synthesised sounds.
korvane_generate(OUT white_texture.png COMMAND white-texture ${KORVANE_GENERATED}/white_texture.png)
korvane_generate(OUT font0p.font COMMAND font DejaVuSans.ttf 16 ${KORVANE_GENERATED}/font0p.font)
korvane_generate(OUT debugfont.font COMMAND font DejaVuSansMono.ttf 12 ${KORVANE_GENERATED}/debugfont.font)
korvane_generate(OUT font2p.font COMMAND font DejaVuSans-Bold.ttf 32 ${KORVANE_GENERATED}/font2p.font)
set(common_sounds)
foreach(pair "se000.txt:se000.wav" "se001.txt:se001.wav" "se002.txt:se002.wav")
  string(REPLACE ":" ";" p ${pair})
  list(GET p 0 recipe)
  list(GET p 1 out)
  korvane_generate(OUT ${out}
    COMMAND sound ${PROJECT_SOURCE_DIR}/content-src/sound/${recipe} ${KORVANE_GENERATED}/${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/content-src/sound/${recipe})
  list(APPEND common_sounds ${KORVANE_GENERATED}/${out})
endforeach()

# The title's version text is the project's version.
configure_file(${PROJECT_SOURCE_DIR}/content-src/static/text.tsv ${KORVANE_GENERATED}/text.tsv @ONLY)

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
      ${KORVANE_GENERATED}/text.tsv
  FILES ${KORVANE_GENERATED}/white_texture.png
        ${KORVANE_GENERATED}/font0p.font
        ${KORVANE_GENERATED}/debugfont.font
  ${static_empty})

korvane_archive(common PACKED CHECK_WITH static
  FILES ${KORVANE_GENERATED}/font2p.font ${common_sounds})
# The rankings' backdrop and row panel (the hub and the main menu show them),
# the main menu's backdrop, and mode select's pictures and model.
korvane_textures(common ranking menu mode_select mode_select_back)
korvane_models(common mode_select2)
# The end of a game: the two name entries and the replay save list.
korvane_textures(common name_entry replay_name replay_save)
# The title's music plays once; each stage's loops.
korvane_music(common title)

# The game archive (gameplay content joins it as it is made: the bullets'
# sheet among its pictures), and one archive per stage: its NORMAL and RANKER
# stage files, its pictures (the title card among them) and its models.
korvane_archive(game PACKED CHECK_WITH static common)
korvane_textures(game)
# The in-game display's models, and the ship's, which reads the cells of
# player01.svg.
korvane_models(game)
# Explosion sounds 21..63 (se021.txt .. se063.txt).
set(explosion_sounds)
foreach(id RANGE 21 63)
  set(name se0${id})
  korvane_generate(OUT ${name}.wav
    COMMAND sound ${PROJECT_SOURCE_DIR}/content-src/sound/${name}.txt ${KORVANE_GENERATED}/${name}.wav
    DEPENDS ${PROJECT_SOURCE_DIR}/content-src/sound/${name}.txt)
  list(APPEND explosion_sounds ${KORVANE_GENERATED}/${name}.wav)
endforeach()
korvane_archive_add(game FILES ${explosion_sounds})
# The ship's volley (9) and its hit, life-up and pick-up sounds (17..20).
set(ship_sounds)
foreach(id 009 017 018 019 020)
  set(name se${id})
  korvane_generate(OUT ${name}.wav
    COMMAND sound ${PROJECT_SOURCE_DIR}/content-src/sound/${name}.txt ${KORVANE_GENERATED}/${name}.wav
    DEPENDS ${PROJECT_SOURCE_DIR}/content-src/sound/${name}.txt)
  list(APPEND ship_sounds ${KORVANE_GENERATED}/${name}.wav)
endforeach()
korvane_archive_add(game FILES ${ship_sounds})

# The EX shot, the sword circle and the bomb: charged 10, lock 11, sword
# 12, strike 13, let go and bomb 15, beam 16.
set(ex_sounds)
foreach(id 10 11 12 13 15 16)
  set(name se0${id})
  korvane_generate(OUT ${name}.wav
    COMMAND sound ${PROJECT_SOURCE_DIR}/content-src/sound/${name}.txt ${KORVANE_GENERATED}/${name}.wav
    DEPENDS ${PROJECT_SOURCE_DIR}/content-src/sound/${name}.txt)
  list(APPEND ex_sounds ${KORVANE_GENERATED}/${name}.wav)
endforeach()
korvane_archive_add(game FILES ${ex_sounds})
foreach(n 1 2 3 4 5)
  set(nn 0${n})
  korvane_archive(stage${nn} PACKED CHECK_WITH static common game)
  korvane_stages(stage${nn} ${KORVANE_CONTENT_SRC}/stages/stage${nn}a.txt ${KORVANE_CONTENT_SRC}/stages/stage${nn}b.txt)
  korvane_textures(stage${nn})
  korvane_music(stage${nn} stage${nn}_)
  if(EXISTS ${KORVANE_CONTENT_SRC}/models/stage${nn})
    korvane_models(stage${nn})
  endif()
endforeach()

# The attract loop: the logo, its jingle, the title and the demonstrations,
# which the game records over the archives above.
include(${CMAKE_CURRENT_LIST_DIR}/Demonstrations.cmake)
korvane_archive(advertise PACKED CHECK_WITH static)
korvane_textures(advertise logo title)
korvane_music(advertise tolv)
korvane_demonstrations(advertise COUNT 3
  READS static common game stage01 stage02 stage03 stage04 stage05)

# The ending after the last stage: its model, the model's picture and its music.
korvane_archive(ending PACKED CHECK_WITH static common)
korvane_textures(ending)
korvane_models(ending)
korvane_music(ending ending_)

korvane_content_finish()
