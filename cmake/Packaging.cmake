# How Satwatcher reaches its users: the Debian package (`tools/package`, CPack's
# DEB generator) and the files every install carries beside the programs. The
# programs, man pages, desktop entry, icons and metainfo are installed next to
# the targets they belong to; this file adds the Debian documents and says how
# the package is put together.

include(GNUInstallDirs)

# The package's name, not the project's: Debian wants it in lower case.
set(SATWATCHER_PACKAGE satwatcher)

# Debian wants manual pages and changelogs compressed with gzip -9n (no name,
# no time stamp, so the same page gives the same bytes). Compresses `source`
# (absolute, or relative to the calling folder) at build time and installs it
# to `destination` as `name`.gz; `name` defaults to the source's file name.
find_program(SATWATCHER_GZIP gzip REQUIRED)
function(satwatcher_install_gzipped source destination)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "NAME" "")
  if(NOT arg_NAME)
    get_filename_component(arg_NAME ${source} NAME)
  endif()
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set(plain ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${arg_NAME})
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND ${SATWATCHER_GZIP} -9nf ${plain}
    DEPENDS ${source}
    COMMENT "Compressing ${arg_NAME}"
    VERBATIM)
  add_custom_target(gzip-${arg_NAME} ALL DEPENDS ${plain}.gz)
  install(FILES ${plain}.gz DESTINATION ${destination})
endfunction()

# A manual page of section 1, source in roff beside the command it documents.
function(satwatcher_install_man_page page)
  satwatcher_install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# Debian's documents, in the folders Debian Policy names.
set(_debian ${PROJECT_SOURCE_DIR}/app/debian)
install(FILES ${_debian}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${SATWATCHER_PACKAGE})
satwatcher_install_gzipped(${_debian}/changelog ${CMAKE_INSTALL_DATADIR}/doc/${SATWATCHER_PACKAGE}
                           NAME changelog.Debian)
install(FILES ${_debian}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${SATWATCHER_PACKAGE})

# The package's version is the project's, with the Debian revision of the
# changelog's newest entry.
file(STRINGS ${_debian}/changelog _changelog_head LIMIT_COUNT 1)
if(NOT _changelog_head MATCHES "^${SATWATCHER_PACKAGE} \\([^)]+-([^)-]+)\\)")
  message(FATAL_ERROR "app/debian/changelog: the first line names no Debian revision: "
                      "${_changelog_head}")
endif()
set(SATWATCHER_DEBIAN_REVISION ${CMAKE_MATCH_1})

# --- the .deb ----------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${SATWATCHER_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SATWATCHER_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # satwatcher_<version>-<revision>_<arch>.deb
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Satwatcher maintainers <maintainers@satwatcher.example>")
set(CPACK_PACKAGE_VENDOR "the Satwatcher developers")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/satwatcher/satwatcher")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows the state of a GPS receiver on a serial port")
set(CPACK_PACKAGE_DESCRIPTION [=[
Satwatcher is a small desktop program for a GPS receiver on a serial port.
Once a second it reads what the receiver sent, shows the text as it came,
and decodes two NMEA 0183 sentences from it: GGA for the fix state and
the satellites in use, RMC for latitude, longitude, hemisphere, and date
and time, shown as UTC+8. Its interface is in Traditional Chinese.
.
The package also holds satwatcher-sim, which plays a receiver on a
pseudo-terminal, and satwatcher-decode, which decodes captured receiver
output as the program would.]=])

# Depends comes from the libraries the programs link (dpkg-shlibdeps). Qt draws
# no window without a platform plugin, and the library that loads it only
# recommends the package that holds it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
# The faces of the window's captions: the same list tools/install-deps installs.
execute_process(
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/install-deps --print-fonts
  OUTPUT_VARIABLE _fonts OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE " " ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS "${_fonts}")

set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
