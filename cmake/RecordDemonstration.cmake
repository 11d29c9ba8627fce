# Records one demonstration (run by the rule korvane_demonstrations makes).
# In: TOOL, STAGE, SCRIPT, PARAMS (params.tsv), '|'-separated ARCHIVES, ROOT
# (a folder of its own), OUT (the replay; its hash lines go to OUT.hash).
string(REPLACE "|" ";" ARCHIVES "${ARCHIVES}")

# The stage frames the demonstration shows, and the title card before them.
function(param name default out)
  set(value ${default})
  file(STRINGS ${PARAMS} rows REGEX "^${name}\t")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^${name}\t([0-9]+).*" "\\1" value "${row}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()
param(PARAM_DEMO_PLAY_FRAMES_STAGE${STAGE} 3600 shown)
param(PARAM_STAGE_DEMO_FRAMES 180 card)
# Start-up, loading and the card come first; a margin covers a slow loader.
math(EXPR frames "${shown} + ${card} + 600")

file(REMOVE_RECURSE ${ROOT})
file(MAKE_DIRECTORY ${ROOT}/content)
foreach(pak IN LISTS ARCHIVES)
  file(COPY ${pak} DESTINATION ${ROOT}/content)
endforeach()
file(REMOVE ${OUT} ${OUT}.hash)

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
    ${TOOL} run --unpaced --root ${ROOT} --new-game 0,0,${STAGE} --input ${SCRIPT} --frames ${frames}
    --record ${OUT} --hash
  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0 OR NOT EXISTS ${OUT} OR NOT EXISTS ${OUT}.hash)
  message(FATAL_ERROR "demonstration ${STAGE}: the recording failed:\n${log}")
endif()

file(STRINGS ${OUT}.hash lines REGEX "^hash ${STAGE} ")
list(LENGTH lines recorded)
if(recorded LESS shown)
  file(REMOVE ${OUT} ${OUT}.hash)
  message(FATAL_ERROR "demonstration ${STAGE}: ${recorded} frames of stage ${STAGE} recorded, ${shown} shown:\n${log}")
endif()
file(REMOVE_RECURSE ${ROOT})
