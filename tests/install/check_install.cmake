# Installs the build tree into a fresh PREFIX and checks what arrived:
# every EXPECTED file (relative to PREFIX), the size of each bitmap icon,
# that the desktop entry's program and icon are among the installed files,
# and that the installed batch converter runs.
foreach(var BUILD_DIR PREFIX EXPECTED APP_ID DATADIR BINDIR VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_install.cmake: -D${var}=... is missing")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
string(REPLACE ";" "\n  " installed_text "${installed}")
message(STATUS "Installed:\n  ${installed_text}")

set(problems)
foreach(file IN LISTS EXPECTED)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND problems "missing: ${file}")
  endif()
endforeach()

# A PNG's width and height are the two big-endian words after its IHDR tag.
foreach(size IN LISTS ICON_SIZES)
  set(png ${PREFIX}/${DATADIR}/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  if(EXISTS ${png})
    file(READ ${png} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 16 signature)
    string(SUBSTRING "${header}" 24 8 tag)
    string(SUBSTRING "${header}" 32 8 width_hex)
    string(SUBSTRING "${header}" 40 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT tag STREQUAL "49484452")
      list(APPEND problems "not a PNG: ${png}")
    elseif(NOT width EQUAL size OR NOT height EQUAL size)
      list(APPEND problems "${size}x${size} icon is ${width}x${height}")
    endif()
  endif()
endforeach()

# The desktop entry must start an installed program and show an installed icon.
set(desktop ${PREFIX}/${DATADIR}/applications/${APP_ID}.desktop)
if(EXISTS ${desktop})
  file(STRINGS ${desktop} exec_line REGEX "^Exec=")
  file(STRINGS ${desktop} icon_line REGEX "^Icon=")
  string(REGEX REPLACE "^Exec=([^ ]*).*" "\\1" exec "${exec_line}")
  string(REGEX REPLACE "^Icon=" "" icon "${icon_line}")
  if(NOT EXISTS ${PREFIX}/${BINDIR}/${exec})
    list(APPEND problems "the desktop entry starts '${exec}', which is not installed in ${BINDIR}")
  endif()
  foreach(form 32x32/apps/${icon}.png scalable/apps/${icon}.svg)
    if(NOT EXISTS ${PREFIX}/${DATADIR}/icons/hicolor/${form})
      list(APPEND problems "the desktop entry's icon '${icon}' has no ${form}")
    endif()
  endforeach()
endif()

set(convert ${PREFIX}/${BINDIR}/valutrix-convert)
if(EXISTS ${convert})
  # EMULATOR (optional) runs a cross-built converter.
  execute_process(COMMAND ${EMULATOR} ${convert} --version RESULT_VARIABLE rc OUTPUT_VARIABLE version)
  if(NOT rc EQUAL 0 OR NOT version STREQUAL "valutrix-convert (Valutrix) ${VERSION}\n")
    list(APPEND problems "installed valutrix-convert --version gave (${rc}) '${version}'")
  endif()
endif()

if(problems)
  string(REPLACE ";" "\n  " problems_text "${problems}")
  message(FATAL_ERROR "The install into ${PREFIX} is wrong:\n  ${problems_text}")
endif()
