# qem_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable sharing the common test main; its cases are discovered
# when CTest runs, so that discovery happens with the test environment in place.
include(GoogleTest)
function(qem_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qem_testmain ${ARG_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
include(QemComponent)
