# korvane_svg_pictures(ARCHIVE NAMES...): content-src/art/ARCHIVE/NAME.svg
# becomes the texture NAME.png in the archive, rasterised by rsvg-convert
# at the document's own size. The front end's pictures go through it until
# the texture pipeline (korvane_textures) is here; the sources already lie
# where that rule reads them, so switching is one call per archive.
find_program(KORVANE_RSVG_CONVERT rsvg-convert)
if(NOT KORVANE_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is missing: run scripts/setup")
endif()

function(korvane_svg_pictures archive)
  set(dir ${KORVANE_GENERATED}/art/${archive})
  set(pngs)
  foreach(name IN LISTS ARGN)
    set(svg ${PROJECT_SOURCE_DIR}/content-src/art/${archive}/${name}.svg)
    if(NOT EXISTS ${svg})
      message(FATAL_ERROR "content: ${svg} is missing")
    endif()
    add_custom_command(OUTPUT ${dir}/${name}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${KORVANE_RSVG_CONVERT} --format=png --output=${dir}/${name}.png ${svg}
      DEPENDS ${svg}
      COMMENT "Rasterising ${archive}/${name}.svg"
      VERBATIM)
    list(APPEND pngs ${dir}/${name}.png)
  endforeach()
  korvane_archive_add(${archive} FILES ${pngs})
endfunction()
