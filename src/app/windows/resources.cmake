# Windows resources by windres: the manifest, the version block and (for the
# window) the icon and the string table. The texts come from the sources the
# programs are built from: the version from src/base/version.h, the ids and
# the system menu items' texts from src/app/resources.*, the dialogs' icon
# from the pixel map src/app/main_icon_pixels.h and the program's icon from
# the desktop icon's drawing, both made into .ico files at build time.
set(SW_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(SW_APP_DIR ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

# A value of the form NAME = "TEXT" or NAME = NUMBER in a source file.
function(sw_read_source_value file regex out)
  file(READ ${file} text)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${file}: no match for ${regex}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# slicewatcher_windows_resources(TARGET FILE_NAME name DESCRIPTION text
#                                MANIFEST file [WINDOW])
function(slicewatcher_windows_resources target)
  cmake_parse_arguments(R "WINDOW" "FILE_NAME;DESCRIPTION;MANIFEST" "" ${ARGN})
  sw_read_source_value(${SW_APP_DIR}/../base/version.h "kFileVersion = \"([0-9.]+)\"" SW_FILE_VERSION)
  string(REPLACE "." "," SW_FILE_VERSION_COMMAS "${SW_FILE_VERSION}")
  set(SW_FILE_NAME "${R_FILE_NAME}")
  set(SW_DESCRIPTION "${R_DESCRIPTION}")
  set(SW_MANIFEST "${SW_RESOURCE_DIR}/${R_MANIFEST}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
  set(SW_VERSION_BLOCK "${out}/version_block.rc")
  configure_file(${SW_RESOURCE_DIR}/version_block.rc.in ${SW_VERSION_BLOCK} @ONLY)

  if(R_WINDOW)
    sw_read_source_value(${SW_APP_DIR}/resources.h "IDR_MAINFRAME = ([0-9]+);" SW_IDR_MAINFRAME)
    sw_read_source_value(${SW_APP_DIR}/resources.h "IDI_MAIN = ([0-9]+);" SW_IDI_MAIN)
    sw_read_source_value(${SW_APP_DIR}/resources.h "IDS_ABOUTBOX = ([0-9]+);" SW_IDS_ABOUTBOX)
    sw_read_source_value(${SW_APP_DIR}/resources.cpp "RegisterString\\(IDS_ABOUTBOX, \"([^\"]*)\"\\)" SW_ABOUTBOX_TEXT)
    sw_read_source_value(${SW_APP_DIR}/resources.h "IDS_OPENIMAGE = ([0-9]+);" SW_IDS_OPENIMAGE)
    sw_read_source_value(${SW_APP_DIR}/resources.cpp "RegisterString\\(IDS_OPENIMAGE, \"([^\"]*)\"\\)" SW_OPENIMAGE_TEXT)
    sw_read_source_value(${SW_APP_DIR}/resources.h "IDS_CLOSEIMAGE = ([0-9]+);" SW_IDS_CLOSEIMAGE)
    sw_read_source_value(${SW_APP_DIR}/resources.cpp "RegisterString\\(IDS_CLOSEIMAGE, \"([^\"]*)\"\\)" SW_CLOSEIMAGE_TEXT)
    sw_read_source_value(${SW_APP_DIR}/resources.h "IDS_GPTVIEW = ([0-9]+);" SW_IDS_GPTVIEW)
    sw_read_source_value(${SW_APP_DIR}/resources.cpp "RegisterString\\(IDS_GPTVIEW, \"([^\"]*)\"\\)" SW_GPTVIEW_TEXT)
    sw_read_source_value(${SW_APP_DIR}/resources.h "IDS_CONTENTSVIEW = ([0-9]+);" SW_IDS_CONTENTSVIEW)
    sw_read_source_value(${SW_APP_DIR}/resources.cpp "RegisterString\\(IDS_CONTENTSVIEW, \"([^\"]*)\"\\)" SW_CONTENTSVIEW_TEXT)
    sw_read_source_value(${SW_APP_DIR}/resources.h "IDS_CHECKDISK = ([0-9]+);" SW_IDS_CHECKDISK)
    sw_read_source_value(${SW_APP_DIR}/resources.cpp "RegisterString\\(IDS_CHECKDISK, \"([^\"]*)\"\\)" SW_CHECKDISK_TEXT)
    find_package(Python3 COMPONENTS Interpreter REQUIRED)
    find_program(RSVG_CONVERT rsvg-convert)
    if(NOT RSVG_CONVERT)
      message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) renders the program's icon")
    endif()
    set(SW_DIALOG_ICON "${out}/main-icon-32.ico")
    add_custom_command(OUTPUT ${SW_DIALOG_ICON}
      COMMAND Python3::Interpreter ${SW_RESOURCE_DIR}/make_ico.py pixel-map ${SW_APP_DIR}/main_icon_pixels.h
              ${SW_DIALOG_ICON}
      DEPENDS ${SW_RESOURCE_DIR}/make_ico.py ${SW_APP_DIR}/main_icon_pixels.h
              ${SW_APP_DIR}/../../data/icons/make-icons.py
      COMMENT "Making the icon IDI_MAIN from the pixel map")
    # The name the MSI package takes it by, for Apps & Features.
    set(SW_ICON "${out}/slicewatcher.ico")
    set(svg ${SW_APP_DIR}/../../data/icons/hicolor/scalable/apps/slicewatcher.svg)
    add_custom_command(OUTPUT ${SW_ICON}
      COMMAND Python3::Interpreter ${SW_RESOURCE_DIR}/make_ico.py drawing ${RSVG_CONVERT} ${svg} ${SW_ICON}
      DEPENDS ${SW_RESOURCE_DIR}/make_ico.py ${svg}
      COMMENT "Rendering the icon IDR_MAINFRAME from the drawing")
    set(rc_in ${SW_RESOURCE_DIR}/slicewatcher.rc.in)
  else()
    set(rc_in ${SW_RESOURCE_DIR}/slicewatcher-list.rc.in)
  endif()
  set(rc ${out}/${target}.rc)
  configure_file(${rc_in} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  # windres sees the files the script names as dependencies of the script.
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${SW_MANIFEST};${SW_VERSION_BLOCK};${SW_ICON};${SW_DIALOG_ICON}")
endfunction()
