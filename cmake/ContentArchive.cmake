# Stages one archive afresh, packs it and checks it (run by the rule
# korvane_archive makes).
# In: TOOL, OUT, STAGE, FLAG, and '|'-separated TSV, FILES, DIRS, EMPTY,
# WITH (the archives it plays with) and SOURCES (the stage sources' folders).
foreach(kind TSV FILES DIRS EMPTY WITH SOURCES)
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

# Every entry through the game's own readers, the entries the game fetches
# from it by name, and every name its entries give, against the archives it
# plays with: a file the game would refuse, or a name it would not find,
# fails the build here, with why, instead of loading as nothing in play.
set(check_args)
foreach(other IN LISTS WITH)
  list(APPEND check_args --with ${other})
endforeach()
foreach(dir IN LISTS SOURCES)
  list(APPEND check_args --sources ${dir})
endforeach()
execute_process(COMMAND ${TOOL} content check ${OUT} ${check_args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT})
  # The lines as the check wrote them, one per fault, before the error.
  message(NOTICE "${report}")
  message(FATAL_ERROR "${OUT} holds entries the game cannot use or names what it would not find (above)")
endif()
