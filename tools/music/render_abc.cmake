# Renders one piece of music from its ABC score: abc2midi makes the MIDI
# file, FluidSynth plays it through the General MIDI SoundFont, and
# korvane-tool trims (or, for a piece that loops, wraps), levels and encodes
# it as Ogg Vorbis.
# In: ABC2MIDI, FLUIDSYNTH, SOUNDFONT, TOOL, IN (.abc), OUT (.ogg), WORK (a folder of its own).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${IN} NAME_WE)

execute_process(COMMAND ${ABC2MIDI} ${IN} -o ${WORK}/${name}.mid
  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
# abc2midi reports a bad score in its output and may still write a file.
if(NOT rc EQUAL 0 OR log MATCHES "Error" OR NOT EXISTS ${WORK}/${name}.mid)
  message(FATAL_ERROR "music: ${IN} is not a score abc2midi can read:\n${log}")
endif()

execute_process(COMMAND ${FLUIDSYNTH} -ni -q -g 0.5 -r 44100 -O s16 -T wav -F ${WORK}/${name}.wav
    ${SOUNDFONT} ${WORK}/${name}.mid
  RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/${name}.wav)
  message(FATAL_ERROR "music: FluidSynth could not render ${IN}:\n${log}")
endif()

# The MIDI file gives a looping piece its length in bars.
execute_process(COMMAND ${TOOL} music ${WORK}/${name}.wav ${OUT} --score ${WORK}/${name}.mid RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "music: cannot encode ${IN}")
endif()
