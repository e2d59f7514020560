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
# qem_add_desktop_tests(<name> FILTER <gtest filter>)
# The cases of a test executable that the filter names run a second time, each process on a
# desktop of its own (an X server with a window manager, the member's keys and clicks sent through
# the X server: autotests/support/Desktop.h), as CTest entries "Desktop.<case>" with the label
# "desktop"; they run in parallel with the offscreen entries.
function(qem_add_desktop_tests name)
  cmake_parse_arguments(ARG "" "FILTER" "" ${ARGN})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    TEST_PREFIX "Desktop."
    TEST_FILTER "${ARG_FILTER}"
    PROPERTIES TIMEOUT 300 ENVIRONMENT "QEM_TEST_DESKTOP=1" LABELS desktop)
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
