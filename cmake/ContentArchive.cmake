# Stages one archive afresh, packs it and checks it (run by the rule
# korvane_archive makes).
# In: TOOL, OUT, STAGE, FLAG, and '|'-separated TSV, FILES, DIRS, EMPTY.
foreach(kind TSV FILES DIRS EMPTY)
  string(REPLACE "|" ";" ${kind} "${${kind}}")
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
foreach(dir IN LISTS DIRS)
  file(COPY ${dir}/ DESTINATION ${STAGE})
endforeach()
foreach(src IN LISTS FILES)
  file(COPY ${src} DESTINATION ${STAGE})
endforeach()
foreach(src IN LISTS TSV)
  get_filename_component(leaf ${src} NAME)
  execute_process(COMMAND ${TOOL} tsv ${src} ${STAGE}/${leaf} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot convert ${src}")
  endif()
endforeach()
foreach(leaf IN LISTS EMPTY)
  file(WRITE ${STAGE}/${leaf} "")
endforeach()

get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
execute_process(COMMAND ${TOOL} pack create ${OUT} ${STAGE} ${FLAG} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot pack ${OUT}")
endif()

# Every entry through the game's own readers: a file the game would refuse
# fails the build here, with why, instead of loading as nothing in play.
execute_process(COMMAND ${TOOL} content check ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${OUT} holds entries the game cannot use:\n${report}")
endif()
