# cmake -DBUILD_DIR=... -DWORK_DIR=... -DICON=... -DWIXL=... -DWXS=...
#       -DVERSION=... -DPRODUCT_CODE=... -DOUTPUT=... -P make-msi.cmake
# Lays out the files of the zip by the build's own install step in
# WORK_DIR/files, then has wixl make the package from them. wixl takes
# only relative file names, resolved from the folder it runs in: it runs in
# WORK_DIR, with the icon copied there.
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
    -D Version=${VERSION} -D NextBuild=${next_build} -D ProductCode=${PRODUCT_CODE}
    -D StagingDir=files -D IconFile=slicewatcher.ico ${WXS}
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "wixl could not make ${OUTPUT}")
endif()
