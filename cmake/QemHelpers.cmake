# qem_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable sharing the common test main; its cases are discovered
# when CTest runs, so that discovery happens with the test environment in place. A case of a
# parameterised test is named by its index, never by its printed value (a value holding a pointer
# prints an address, and the name would change from one build to the next).
include(GoogleTest)
function(qem_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qem_testmain ${ARG_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 300)
endfunction()
# qem_named_sources(<var> <name>...): the .h and .cpp files of the current source folder with
# those base names (a library split into parts names one part's files).
function(qem_named_sources var)
  set(found "")
  foreach(name ${ARGN})
    foreach(ext h cpp)
      if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.${ext})
        list(APPEND found ${CMAKE_CURRENT_SOURCE_DIR}/${name}.${ext})
      endif()
    endforeach()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()
include(QemComponent)
