# cpack reads this file for each package it makes. The source package
# (cpack --config CPackSourceConfig.cmake) holds what scripts/dist's tarball
# holds: the files git tracks, nothing of a build directory or of anything
# else in the tree. cpack takes every file under the source directory but
# the ignored ones, so every path git does not track is ignored, asked of
# git when cpack runs (a list made when CMake configured would miss what
# came since, such as the build directory's own package).
if(NOT DEFINED CPACK_INSTALLED_DIRECTORIES)
  return()
endif()
list(GET CPACK_INSTALLED_DIRECTORIES 0 source)
execute_process(COMMAND git -c core.quotepath=off ls-files --others --directory
  WORKING_DIRECTORY ${source} OUTPUT_VARIABLE untracked RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${source} is not a git checkout: the source package is made of the files git tracks")
endif()
string(REPLACE "\n" ";" untracked "${untracked}")
foreach(path IN LISTS untracked)
  string(REGEX REPLACE "([][.*+?^$(){}|\\\\])" "\\\\\\1" pattern "${source}/${path}")
  if(NOT path MATCHES "/$")
    string(APPEND pattern "$")
  endif()
  list(APPEND CPACK_IGNORE_FILES "^${pattern}")
endforeach()
# In a worktree of its own, .git is a file, which the default patterns miss.
list(APPEND CPACK_IGNORE_FILES "/\\.git$")
