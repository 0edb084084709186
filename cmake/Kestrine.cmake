# Adds every direct subfolder of PARENT that has a CMakeLists.txt.
function(kestrine_add_folders parent)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_SOURCE_DIR}/${parent}" "${CMAKE_SOURCE_DIR}/${parent}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${parent}/${child}" AND EXISTS "${CMAKE_SOURCE_DIR}/${parent}/${child}/CMakeLists.txt")
      add_subdirectory("${CMAKE_SOURCE_DIR}/${parent}/${child}" "${CMAKE_BINARY_DIR}/${parent}/${child}")
    endif()
  endforeach()
endfunction()

# kestrine_library(name SOURCES ... DEPS ...): one static library per folder,
# its headers reachable as <folder/Header.h> from the repository root.
function(kestrine_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# kestrine_test(name SOURCES ... DEPS ...): one GoogleTest binary, its cases
# registered with CTest one by one.
function(kestrine_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    PROPERTIES ENVIRONMENT "KESTRINE_CONTENT=${CMAKE_SOURCE_DIR}/content")
endfunction()
