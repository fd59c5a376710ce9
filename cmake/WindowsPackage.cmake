# The Windows program's zip (tools/package-windows): satwatcher.exe, its
# launcher for receivers of any kind (satwatcher-any-receiver.exe) and
# satwatcher-decode.exe with the licence and a README for Windows users, in a
# folder satwatcher-<version>-windows-x64, made at every build (a second or
# two). The texts get Windows line ends, so Notepad of any age shows their
# lines, and the README a UTF-8 byte order mark for its Chinese.

set(SATWATCHER_ZIP_NAME satwatcher-${PROJECT_VERSION}-windows-x64)
set(SATWATCHER_ZIP ${CMAKE_BINARY_DIR}/package/${SATWATCHER_ZIP_NAME}.zip)

function(satwatcher_windows_text source destination)
  file(READ ${source} text)
  string(CONFIGURE "${text}" text @ONLY)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${destination}.new "${ARGN}${text}")
  file(COPY_FILE ${destination}.new ${destination} ONLY_IF_DIFFERENT)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

set(documents ${CMAKE_BINARY_DIR}/package/documents)
file(MAKE_DIRECTORY ${documents})
satwatcher_windows_text(${PROJECT_SOURCE_DIR}/LICENSE ${documents}/LICENSE.txt)
string(ASCII 239 187 191 byte_order_mark)
satwatcher_windows_text(${PROJECT_SOURCE_DIR}/cmake/windows/README.txt ${documents}/README.txt
                        "${byte_order_mark}")

# The programs go in stripped: the symbols are no use to a user, and the
# last-resort report's offsets do not change.
set(folder ${CMAKE_BINARY_DIR}/package/${SATWATCHER_ZIP_NAME})
add_custom_command(OUTPUT ${SATWATCHER_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder} ${SATWATCHER_ZIP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:satwatcher>
          $<TARGET_FILE:satwatcher-any-receiver> $<TARGET_FILE:satwatcher-decode>
          ${documents}/LICENSE.txt ${documents}/README.txt ${folder}
  COMMAND ${CMAKE_STRIP} ${folder}/$<TARGET_FILE_NAME:satwatcher>
          ${folder}/$<TARGET_FILE_NAME:satwatcher-any-receiver>
          ${folder}/$<TARGET_FILE_NAME:satwatcher-decode>
  COMMAND ${CMAKE_COMMAND} -E tar cf ${SATWATCHER_ZIP} --format=zip ${SATWATCHER_ZIP_NAME}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/package
  DEPENDS satwatcher satwatcher-any-receiver satwatcher-decode
          ${documents}/LICENSE.txt ${documents}/README.txt
  COMMENT "Zipping ${SATWATCHER_ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(package-zip ALL DEPENDS ${SATWATCHER_ZIP})
