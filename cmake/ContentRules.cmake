# The rules that turn content-src/ into content/*.pac beside the game binary,
# through korvane-tool (cmake/Content.cmake lists the content set).
#
# korvane_archive(NAME
#   [PACKED]              pack the directory and every entry that gets smaller
#   [TSV sources...]      UTF-8 tables, stored as UTF-16LE under their own file name
#   [FILES sources...]    files stored as they are, under their own file name
#   [DIRS folders...]     generated folders whose whole contents join the archive,
#                         sub-folders kept as name prefixes ("tex/title.png")
#   [DEPENDS items...]    files or targets that make those folders
#   [EMPTY names...]      empty entries with these names
#   [CHECK_WITH names...] the archives this one plays with (static, common,
#                         game): built first, so the check finds every name
#                         the archive's entries give in them)
#
# makes ${CMAKE_BINARY_DIR}/content/NAME.pac. The archive is staged afresh
# in ${CMAKE_BINARY_DIR}/content-stage/NAME/ on every rebuild, so nothing
# removed from the recipe survives in it.
#
# korvane_archive_add(NAME ...) adds to an archive's recipe (same keywords
# but PACKED) before korvane_content_finish() turns every recipe into a rule;
# later content (textures, fonts, stages) joins an existing archive that way.

set(KORVANE_CONTENT_RULES_DIR ${CMAKE_CURRENT_LIST_DIR})
if(NOT KORVANE_CONTENT_SRC)
  set(KORVANE_CONTENT_SRC ${PROJECT_SOURCE_DIR}/content-src)
endif()
set(KORVANE_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)
set(KORVANE_CONTENT_STAGE ${CMAKE_BINARY_DIR}/content-stage)
add_custom_target(content ALL)

function(korvane_archive_add name)
  cmake_parse_arguments(A "PACKED" "" "TSV;FILES;DIRS;DEPENDS;EMPTY;CHECK_WITH" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KORVANE_ARCHIVES ${name})
  foreach(other IN LISTS A_CHECK_WITH)
    set_property(GLOBAL APPEND PROPERTY KORVANE_ARCHIVE_${name}_CHECK_WITH ${KORVANE_CONTENT_DIR}/${other}.pac)
  endforeach()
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
    foreach(kind TSV FILES DIRS DEPENDS EMPTY PACKED CHECK_WITH SOURCES)
      get_property(${kind} GLOBAL PROPERTY KORVANE_ARCHIVE_${name}_${kind})
    endforeach()
    if(SOURCES)
      list(REMOVE_DUPLICATES SOURCES)
    endif()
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
    string(REPLACE ";" "|" with_arg "${CHECK_WITH}")
    string(REPLACE ";" "|" sources_arg "${SOURCES}")
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND}
        -DTOOL=$<TARGET_FILE:korvane-tool> -DOUT=${out} -DSTAGE=${stage} -DFLAG=${flag}
        "-DTSV=${tsv_arg}" "-DFILES=${files_arg}" "-DDIRS=${dirs_arg}" "-DEMPTY=${empty_arg}"
        "-DWITH=${with_arg}" "-DSOURCES=${sources_arg}"
        -P ${KORVANE_CONTENT_RULES_DIR}/ContentArchive.cmake
      DEPENDS korvane-tool ${KORVANE_CONTENT_RULES_DIR}/ContentArchive.cmake ${TSV} ${FILES} ${DEPENDS} ${CHECK_WITH}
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


# korvane_stages(ARCHIVE SOURCES...): each stage source NAME.txt becomes the
# stage file NAME.bstg in the archive. The assembler's depfile lists the
# files the source includes, so a change to any of them builds it again.
# The archive's check names the source line of a name no archive holds.
function(korvane_stages archive)
  set(files)
  foreach(src IN LISTS ARGN)
    get_filename_component(base ${src} NAME_WE)
    get_filename_component(dir ${src} DIRECTORY)
    set_property(GLOBAL APPEND PROPERTY KORVANE_ARCHIVE_${archive}_SOURCES ${dir})
    set(out ${KORVANE_GENERATED}/${base}.bstg)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVANE_GENERATED}
      COMMAND korvane-tool stage build ${src} ${out} --depfile ${out}.d
      DEPENDS korvane-tool ${src}
      DEPFILE ${out}.d
      COMMENT "Assembling the stage ${base}"
      VERBATIM)
    list(APPEND files ${out})
  endforeach()
  korvane_archive_add(${archive} FILES ${files})
endfunction()


# The pictures and models of one archive, from content-src/art/ARCHIVE/ and
# content-src/models/ARCHIVE/. Each names its files (without the folder and
# extension) or, naming none, takes every file there; a named file that is
# missing stops the configuration, and a damaged one the build, naming it.
#
# korvane_textures(ARCHIVE [NAMES...]): NAME.svg becomes the texture NAME.png
# in the archive (rasterised at the SVG's own pixel size) and NAME.cells, the
# cell lines of its "cell-" elements, for the models' `cells` lines.
function(korvane_textures archive)
  set(src ${KORVANE_CONTENT_SRC}/art/${archive})
  set(dir ${KORVANE_GENERATED}/art/${archive})
  _korvane_content_sources(svgs ${src} svg ${ARGN})
  set(pngs)
  set(cells)
  foreach(svg IN LISTS svgs)
    get_filename_component(base ${svg} NAME_WE)
    add_custom_command(OUTPUT ${dir}/${base}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND korvane-tool texture build ${svg} ${dir}/${base}.png
      DEPENDS korvane-tool ${svg}
      COMMENT "Rasterising ${archive}/${base}.svg"
      VERBATIM)
    add_custom_command(OUTPUT ${dir}/${base}.cells
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND korvane-tool texture cells ${svg} ${dir}/${base}.cells
      DEPENDS korvane-tool ${svg}
      COMMENT "Listing the cells of ${archive}/${base}.svg"
      VERBATIM)
    list(APPEND pngs ${dir}/${base}.png)
    list(APPEND cells ${dir}/${base}.cells)
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KORVANE_CELLS_${archive} ${cells})
  korvane_archive_add(${archive} FILES ${pngs})
endfunction()

# korvane_models(ARCHIVE [NAMES...]): NAME.txt becomes the model NAME.sab in
# the archive; its `cells` lines read the cells of the archive's pictures
# (korvane_textures of the same archive comes first).
function(korvane_models archive)
  set(src ${KORVANE_CONTENT_SRC}/models/${archive})
  set(dir ${KORVANE_GENERATED}/models/${archive})
  _korvane_content_sources(texts ${src} txt ${ARGN})
  get_property(cells GLOBAL PROPERTY KORVANE_CELLS_${archive})
  set(sabs)
  foreach(text IN LISTS texts)
    get_filename_component(base ${text} NAME_WE)
    add_custom_command(OUTPUT ${dir}/${base}.sab
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir} ${KORVANE_GENERATED}/art/${archive}
      COMMAND korvane-tool model build ${text} ${dir}/${base}.sab --cells ${KORVANE_GENERATED}/art/${archive}
      DEPENDS korvane-tool ${text} ${cells}
      COMMENT "Building the model ${archive}/${base}"
      VERBATIM)
    list(APPEND sabs ${dir}/${base}.sab)
  endforeach()
  korvane_archive_add(${archive} FILES ${sabs})
endfunction()

# The files NAME.ext of a folder, for the names given or, with none, all.
function(_korvane_content_sources out folder ext)
  set(files)
  if(ARGN)
    foreach(name IN LISTS ARGN)
      set(file ${folder}/${name}.${ext})
      if(NOT EXISTS ${file})
        message(FATAL_ERROR "content: ${file} is missing")
      endif()
      list(APPEND files ${file})
    endforeach()
  else()
    file(GLOB files CONFIGURE_DEPENDS ${folder}/*.${ext})
    list(SORT files)
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
