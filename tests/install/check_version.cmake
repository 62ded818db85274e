# Every place that shows the version shows the project's (VERSION, from
# project() in the top CMakeLists.txt). Each is read from the artefact a user
# or a packager meets:
#   - CONVERT --version, the built batch converter (run through EMULATOR);
#   - PROBE, which prints the window's applicationVersion() (optional);
#   - MAN_PAGES, the configured manual pages: "Valutrix X" in their .TH line;
#   - CHANGELOG, debian/changelog: the version of its newest entry;
#   - METAINFO, the AppStream metainfo: its newest <release>;
#   - NEWS, NEWS.md: its newest release heading.
foreach(var VERSION CONVERT MAN_PAGES CHANGELOG METAINFO NEWS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_version.cmake: -D${var}=... is missing")
  endif()
endforeach()

set(problems)
# found(where text): the version `text` shown at `where`, which must be VERSION.
macro(found where text)
  if(NOT "${text}" STREQUAL "${VERSION}")
    list(APPEND problems "${where} says '${text}', the project is ${VERSION}")
  else()
    message(STATUS "${where}: ${text}")
  endif()
endmacro()

execute_process(COMMAND ${EMULATOR} ${CONVERT} --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^valutrix-convert \\(Valutrix\\) ([^\n]*)\n$")
  list(APPEND problems "valutrix-convert --version gave (${rc}) '${out}' '${err}'")
else()
  found("valutrix-convert --version" "${CMAKE_MATCH_1}")
endif()

if(PROBE)
  execute_process(COMMAND ${PROBE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^([^\n]*)\n$")
    list(APPEND problems "the window's version probe gave (${rc}) '${out}' '${err}'")
  else()
    found("the window's applicationVersion()" "${CMAKE_MATCH_1}")
  endif()
endif()

foreach(page IN LISTS MAN_PAGES)
  get_filename_component(name ${page} NAME)
  file(STRINGS ${page} th REGEX "^\\.TH ")
  if(NOT th MATCHES "^\\.TH [^ ]+ [0-9]+ \"[^\"]*\" \"Valutrix ([^\"]*)\"")
    list(APPEND problems "${name}: no \"Valutrix <version>\" in its .TH line '${th}'")
  else()
    found("manual page ${name}" "${CMAKE_MATCH_1}")
  endif()
endforeach()

# "valutrix (1.0.0) unstable; urgency=medium": an epoch and a Debian revision
# are the packaging's own, around the upstream version.
file(STRINGS ${CHANGELOG} entry LIMIT_COUNT 1)
if(NOT entry MATCHES "^[a-z0-9.+-]+ \\(([0-9]+:)?([^)]*)\\) ")
  list(APPEND problems "debian/changelog: no version in its first line '${entry}'")
else()
  string(REGEX REPLACE "-[^-]*$" "" upstream "${CMAKE_MATCH_2}")
  found("debian/changelog" "${upstream}")
endif()

# AppStream lists the releases newest first.
file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<release [^>]*version=\"([^\"]*)\"")
  list(APPEND problems "the metainfo has no <release version=...>")
else()
  found("the metainfo's newest release" "${CMAKE_MATCH_1}")
endif()

file(STRINGS ${NEWS} heading REGEX "^## " LIMIT_COUNT 1)
if(NOT heading MATCHES "^## ([^ ]+)")
  list(APPEND problems "NEWS.md has no release heading")
else()
  found("NEWS.md's newest release" "${CMAKE_MATCH_1}")
endif()

if(problems)
  string(REPLACE ";" "\n  " problems_text "${problems}")
  message(FATAL_ERROR "The version differs between the places that show it:\n  ${problems_text}")
endif()
