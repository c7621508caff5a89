# Writes the user guide the windows' package ships in /usr/share/doc: the README's part for users
# (from "Using it" up to its list of further reading), without its pictures, and with its links
# into the source tree's docs/ reduced to their text, since neither goes into the package.
# Usage: cmake -DREADME=... -DOUT=... -DVERSION=... -P user_guide.cmake
file(READ ${README} text)
string(FIND "${text}" "\n## Using it\n" start)
string(FIND "${text}" "\n## More\n" end)
if(start LESS 0 OR end LESS start)
  message(FATAL_ERROR "README.md: no \"## Using it\" section before \"## More\"")
endif()
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${text}" ${start} ${length} guide)
string(REGEX REPLACE "\n!\\[[^\n]*" "" guide "${guide}")
string(REGEX REPLACE "\\[([^]\n]*)\\]\\(docs/[^)\n]*\\)" "\\1" guide "${guide}")
file(WRITE ${OUT} "# VelmoraBoardTool ${VERSION}: user guide\n\nThe command-line client and the \
board simulator have their manual pages: `man velmora-boardctl`, `man velmora-boardsim`.\n${guide}")
