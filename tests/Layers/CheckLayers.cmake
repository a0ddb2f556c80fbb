# Reads every include of a source tree against its layers:
#   cmake -DMANIFEST=<layers.cmake> -DSOURCE_DIR=<src> -P CheckLayers.cmake
# The manifest (written by src/CMakeLists.txt) names each layer's files and the
# layers it may use. Fails, naming each offence, when a file includes one of a
# layer its own may not use, or when a source or header belongs to no layer.
# An include is looked for below the source tree, then beside the including
# file; one found in neither (a generated or system header) is not judged.
cmake_minimum_required(VERSION 3.25)
if(NOT MANIFEST OR NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DMANIFEST=<layers.cmake> -DSOURCE_DIR=<folder> -P CheckLayers.cmake")
endif()
include("${MANIFEST}")

foreach(layer IN LISTS MIVO_LAYERS)
  foreach(file IN LISTS MIVO_LAYER_FILES_${layer})
    set("owner_${file}" ${layer})
  endforeach()
endforeach()

set(offences 0)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
list(SORT sources)
foreach(file IN LISTS sources)
  set(layer "${owner_${file}}")
  if(NOT layer)
    message("${file} belongs to no layer: add it to its layer's list in src/CMakeLists.txt")
    math(EXPR offences "${offences} + 1")
    continue()
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
    if(EXISTS "${SOURCE_DIR}/${included}")
      set(target "${included}")
    elseif(folder AND EXISTS "${SOURCE_DIR}/${folder}/${included}")
      cmake_path(SET target NORMALIZE "${folder}/${included}")
    else()
      continue()
    endif()
    set(target_layer "${owner_${target}}")
    if(NOT target_layer OR target_layer STREQUAL layer)
      continue()
    endif()
    if(NOT target_layer IN_LIST MIVO_LAYER_USES_${layer})
      message("${file} (${layer}) includes ${target} (${target_layer}), which the ${layer} layer may not use")
      math(EXPR offences "${offences} + 1")
    endif()
  endforeach()
endforeach()

if(offences GREATER 0)
  message(FATAL_ERROR "${offences} offence(s) against the layers")
endif()
