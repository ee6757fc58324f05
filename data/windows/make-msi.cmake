# cmake -DBUILD_DIR=... -DWORK_DIR=... -DICON=... -DWIXL=... -DMSIBUILD=... -DWXS=...
#       -DVERSION=... -DOUTPUT=... -P make-msi.cmake
# Lays out the files of the zip by the build's own install step in
# WORK_DIR/files, then has wixl make the package from them. wixl takes
# only relative file names, resolved from the folder it runs in: it runs in
# WORK_DIR, with the icon copied there. Each package gets a ProductCode of
# its own (slicewatcher.wxs says why).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/files
  OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the install step into ${WORK_DIR}/files failed")
endif()
# Windows Installer compares versions by their first three parts: the least
# version it takes for a newer one has the third part one up.
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)")
  message(FATAL_ERROR "${VERSION}: not a version of three or four numbers")
endif()
math(EXPR build "${CMAKE_MATCH_3} + 1")
set(next_build "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${build}")
file(COPY_FILE ${ICON} ${WORK_DIR}/slicewatcher.ico)
execute_process(COMMAND ${WIXL} --arch x64 --output ${OUTPUT}
    -D Version=${VERSION} -D NextBuild=${next_build}
    -D StagingDir=files -D IconFile=slicewatcher.ico ${WXS}
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "wixl could not make ${OUTPUT}")
endif()

# The File table's versions, which wixl leaves empty: a versioned file is
# replaced by Windows Installer's version rules, and Apps & Features and
# repairs see what is installed. The version is the one in the program's
# own version block: the VS_FIXEDFILEINFO after its signature FEEF04BD
# (stored little-endian), whose dwFileVersionMS and dwFileVersionLS follow
# the structure version. A versioned file has no place in MsiFileHash.
function(file_version exe out)
  file(READ ${exe} hex HEX)
  string(FIND "${hex}" "bd04effe00000100" at)
  if(at LESS 0)
    message(FATAL_ERROR "${exe}: no version block")
  endif()
  set(words "")
  foreach(offset 16 24)
    math(EXPR start "${at} + ${offset}")
    string(SUBSTRING "${hex}" ${start} 8 le)
    # Little-endian halves: bytes 1 0 are the high word, bytes 3 2 the low.
    string(SUBSTRING "${le}" 0 2 b0)
    string(SUBSTRING "${le}" 2 2 b1)
    string(SUBSTRING "${le}" 4 2 b2)
    string(SUBSTRING "${le}" 6 2 b3)
    math(EXPR high "0x${b3}${b2}")
    math(EXPR low "0x${b1}${b0}")
    list(APPEND words ${high} ${low})
  endforeach()
  list(JOIN words "." version)
  set(${out} ${version} PARENT_SCOPE)
endfunction()

set(queries "")
foreach(entry "slicewatcher.exe;bin/slicewatcher.exe" "slicewatcher_list.exe;bin/slicewatcher-list.exe")
  list(GET entry 0 key)
  list(GET entry 1 path)
  file_version(${WORK_DIR}/files/${path} version)
  # U.S. English, as the version block's translation says.
  list(APPEND queries
    -q "UPDATE `File` SET `Version` = '${version}', `Language` = '1033' WHERE `File` = '${key}'"
    -q "DELETE FROM `MsiFileHash` WHERE `File_` = '${key}'")
endforeach()
execute_process(COMMAND ${MSIBUILD} ${OUTPUT} ${queries} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "msibuild could not give the programs of ${OUTPUT} their versions")
endif()
