# SPDX-License-Identifier: MIT
# Writes LICENSE as a machine-readable Debian copyright file (copyright-format
# 1.0), the form the package ships as usr/share/doc/x3cos/copyright. A script:
#   cmake -DINPUT=LICENSE -DOUTPUT=copyright -P X3cosDebianCopyright.cmake
# LICENSE is the MIT licence: a title, the line "Copyright (c) YEARS HOLDER",
# then the licence's text, which is copied word for word.
cmake_minimum_required(VERSION 3.25)

foreach(name INPUT OUTPUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "X3cosDebianCopyright: -D${name}=... is missing")
  endif()
endforeach()

file(READ "${INPUT}" text)
if(NOT text MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "${INPUT}: not the MIT licence's title, copyright line and text")
endif()
set(holders "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" body)
# In a field's continuation lines each line is indented by a space, and an
# empty line is written " .".
string(REPLACE "\n" "\n " body " ${body}")
string(REPLACE "\n \n" "\n .\n" body "${body}")

file(WRITE "${OUTPUT}" "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: x3cos

Files: *
Copyright: ${holders}
License: Expat
Comment: The MIT licence (SPDX: MIT); Expat is this format's name for it.

License: Expat
${body}
")
