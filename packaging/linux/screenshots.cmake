# The metadata's screenshots: the README's pictures, as published under the project's homepage
# (docs/images/ copied to VBT_SCREENSHOT_URL). Their sizes are read from the pictures, so the
# metadata stays right when the pictures are rendered again.
set(VBT_SCREENSHOT_URL "https://www.velmora.example/VelmoraBoardTool/images")

foreach(shot console-connected settings about)
  set(picture "${PROJECT_SOURCE_DIR}/docs/images/${shot}.png")
  # A PNG's width and height are the two big-endian 32-bit numbers at byte 16 of its header.
  file(READ "${picture}" header OFFSET 16 LIMIT 8 HEX)
  string(SUBSTRING "${header}" 0 8 width)
  string(SUBSTRING "${header}" 8 8 height)
  math(EXPR VBT_SHOT_${shot}_WIDTH "0x${width}")
  math(EXPR VBT_SHOT_${shot}_HEIGHT "0x${height}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${picture}")
endforeach()
