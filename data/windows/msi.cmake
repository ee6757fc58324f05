# The Windows Installer package slicewatcher-VERSION-win64.msi, built by
# wixl (Debian's wixl, of msitools) from data/windows/slicewatcher.wxs with
# every build when wixl is there. Its files are the zip's: the install step
# lays them out in a folder of their own, from which the package takes them.
# A file added to the install goes into the .wxs too, and a program added
# into the DEPENDS below, so that it is built before it is laid out.
find_program(SLICEWATCHER_WIXL wixl)
find_program(SLICEWATCHER_MSIBUILD msibuild)
if(NOT SLICEWATCHER_WIXL OR NOT SLICEWATCHER_MSIBUILD)
  message(STATUS "wixl or msibuild not found: no MSI package (Debian: apt-get install wixl msitools)")
  return()
endif()
if(NOT TARGET slicewatcher OR NOT TARGET slicewatcher-list)
  message(STATUS "the window is not built: no MSI package")
  return()
endif()

set(SW_WXS ${CMAKE_CURRENT_LIST_DIR}/slicewatcher.wxs)
set(SLICEWATCHER_MSI ${CMAKE_BINARY_DIR}/slicewatcher-${PROJECT_VERSION}-win64.msi)
# The command that makes a package, followed by -DVERSION= -DOUTPUT=
# -DWORK_DIR= and -P the script (the tests make packages of other versions,
# and other builds of this one, with it too).
set(SLICEWATCHER_MAKE_MSI ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
  -DICON=$<TARGET_FILE_DIR:slicewatcher>/slicewatcher-resources/slicewatcher.ico
  -DWIXL=${SLICEWATCHER_WIXL} -DMSIBUILD=${SLICEWATCHER_MSIBUILD} -DWXS=${SW_WXS})
set(SLICEWATCHER_MAKE_MSI_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/make-msi.cmake)
add_custom_command(OUTPUT ${SLICEWATCHER_MSI}
  COMMAND ${SLICEWATCHER_MAKE_MSI} -DVERSION=${PROJECT_VERSION}
          -DOUTPUT=${SLICEWATCHER_MSI} -DWORK_DIR=${CMAKE_BINARY_DIR}/msi -P ${SLICEWATCHER_MAKE_MSI_SCRIPT}
  DEPENDS slicewatcher slicewatcher-list ${SW_WXS} ${SLICEWATCHER_MAKE_MSI_SCRIPT}
          ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_LIST_DIR}/slicewatcher-windows.txt
  COMMENT "Building slicewatcher-${PROJECT_VERSION}-win64.msi"
  VERBATIM)
add_custom_target(msi ALL DEPENDS ${SLICEWATCHER_MSI})
