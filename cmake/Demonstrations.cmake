# korvane_demonstrations(ARCHIVE COUNT N READS archives...): the attract
# loop's replays krv_0001.rep .. krv_000N.rep in the archive. The game
# records them itself at build time: demonstration K is a normal game from
# stage K played by content-src/demos/demoK.txt over the built archives it
# reads, so a change of gameplay, stages or parameters records them again.
# Each replay keeps its hash lines (krv_000K.rep.hash) in the build tree for
# the tests; a run that fails, or that records fewer stage frames than the
# demonstration shows, fails the build.
function(korvane_demonstrations archive)
  cmake_parse_arguments(D "" "COUNT" "READS" ${ARGN})
  set(dir ${KORVANE_GENERATED}/demos)
  set(paks)
  foreach(name IN LISTS D_READS)
    list(APPEND paks ${KORVANE_CONTENT_DIR}/${name}.pac)
  endforeach()
  string(REPLACE ";" "|" paks_arg "${paks}")
  set(params ${PROJECT_SOURCE_DIR}/content-src/static/params.tsv)
  set(recorder ${PROJECT_SOURCE_DIR}/cmake/RecordDemonstration.cmake)
  set(reps)
  foreach(k RANGE 1 ${D_COUNT})
    set(script ${PROJECT_SOURCE_DIR}/content-src/demos/demo${k}.txt)
    set(rep ${dir}/krv_000${k}.rep)
    add_custom_command(OUTPUT ${rep} ${rep}.hash
      COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:korvane-tool> -DSTAGE=${k} -DSCRIPT=${script}
        -DPARAMS=${params} "-DARCHIVES=${paks_arg}" -DROOT=${dir}/root${k} -DOUT=${rep} -P ${recorder}
      DEPENDS korvane-tool ${paks} ${script} ${params} ${recorder}
      COMMENT "Recording demonstration ${k}"
      VERBATIM)
    list(APPEND reps ${rep})
  endforeach()
  korvane_archive_add(${archive} FILES ${reps})
endfunction()
