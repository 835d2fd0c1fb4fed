# SPDX-License-Identifier: MIT
# The icon resources/x3cos.svg drawn as PNG pictures when building
# (rsvg-convert, package librsvg2-bin): for the window (ui/) and for the
# icon theme the program installs (X3cosInstall).
find_program(X3COS_RSVG_CONVERT rsvg-convert)
if(NOT X3COS_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install the package librsvg2-bin (scripts/deps.sh build)")
endif()
set(X3COS_ICON_SVG ${PROJECT_SOURCE_DIR}/resources/x3cos.svg)

# x3cos_draw_icon(<variable> OUTPUT <path with @SIZE@> SIZES <size>... [WHAT <text>])
# Draws the icon at each size (width and height) into the path, with @SIZE@
# replaced by the size, and sets the variable to the list of pictures.
function(x3cos_draw_icon variable)
  cmake_parse_arguments(ARG "" "OUTPUT;WHAT" "SIZES" ${ARGN})
  set(pngs "")
  foreach(size IN LISTS ARG_SIZES)
    string(REPLACE "@SIZE@" "${size}" png "${ARG_OUTPUT}")
    get_filename_component(folder "${png}" DIRECTORY)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${X3COS_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${X3COS_ICON_SVG}
      DEPENDS ${X3COS_ICON_SVG}
      COMMENT "Drawing the ${size}x${size} ${ARG_WHAT}"
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(${variable} ${pngs} PARENT_SCOPE)
endfunction()
