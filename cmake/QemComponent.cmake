# Components and their code signatures.
#
# The signing key pair lives in QEM_SIGNING_KEY_DIR (signing.key, signing.pub, hexadecimal).
# When the folder holds no pair, a development pair is made there once, at configure time;
# it is never replaced, because a new key would make every wrapped file stale. A release
# build passes the folder of its own pair instead. The public key becomes the platform's
# built-in key (a generated header).
#
# qem_add_component(<target> FILE_NAME <name.dll> VERSION <a.b.c.d> PROGIDS <id>...
#                   SOURCES <file>... [LIBS <target>...] [OUTPUT_DIR <folder>])
# builds a component library with its embedded record (file name, version, classes), and
# after each build signs it and wraps it for the service into OUTPUT_DIR (default
# ${CMAKE_BINARY_DIR}/served): the signed <name.dll>, the wrapped <name.jpg> and its line
# of manifest.tsv.

set(QEM_SIGNING_KEY_DIR "${CMAKE_BINARY_DIR}/signing" CACHE PATH
  "Folder of the code-signing key pair (signing.key, signing.pub); a development pair is made there when absent")
set(QEM_SERVED_DIR "${CMAKE_BINARY_DIR}/served")
set(QEM_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")

function(_qem_signing_key_setup)
  set(key "${QEM_SIGNING_KEY_DIR}/signing.key")
  set(pub "${QEM_SIGNING_KEY_DIR}/signing.pub")
  if(NOT EXISTS "${key}" OR NOT EXISTS "${pub}")
    set(tooldir "${CMAKE_BINARY_DIR}/keytool")
    try_compile(built "${tooldir}/build"
      SOURCES "${CMAKE_SOURCE_DIR}/tools/KeyTool.cpp"
      CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${SODIUM_INCLUDE_DIRS}"
      LINK_LIBRARIES ${SODIUM_LINK_LIBRARIES}
      CXX_STANDARD 20
      OUTPUT_VARIABLE log
      COPY_FILE "${tooldir}/qem-keytool")
    if(NOT built)
      message(FATAL_ERROR "Cannot build the key tool:\n${log}")
    endif()
    execute_process(COMMAND "${tooldir}/qem-keytool" "${QEM_SIGNING_KEY_DIR}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "The key tool failed: ${err}")
    endif()
    message(STATUS "Code-signing key pair: ${out}")
  endif()
  file(STRINGS "${pub}" hex LIMIT_COUNT 1)
  string(STRIP "${hex}" hex)
  if(NOT hex MATCHES "^[0-9a-fA-F]+$")
    message(FATAL_ERROR "${pub} holds no public key")
  endif()
  string(LENGTH "${hex}" len)
  if(NOT len EQUAL 64)
    message(FATAL_ERROR "${pub} holds no public key")
  endif()
  set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${pub}")
  set(QEM_SIGNING_PUBLIC_KEY "${hex}")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/BuiltInSigningKey.h.in"
    "${QEM_GENERATED_DIR}/platform/BuiltInSigningKey.h" @ONLY)
endfunction()
_qem_signing_key_setup()

function(qem_add_component target)
  cmake_parse_arguments(ARG "" "FILE_NAME;VERSION;OUTPUT_DIR" "PROGIDS;SOURCES;LIBS" ${ARGN})
  if(NOT ARG_FILE_NAME MATCHES "^[A-Za-z0-9_.-]+\\.[dD][lL][lL]$")
    message(FATAL_ERROR "qem_add_component(${target}): FILE_NAME must be a bare name ending in .dll")
  endif()
  if(NOT ARG_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "qem_add_component(${target}): VERSION must be a.b.c.d")
  endif()
  foreach(part ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
    if(part GREATER 65535)
      message(FATAL_ERROR "qem_add_component(${target}): each part of VERSION must be at most 65535")
    endif()
  endforeach()
  if(NOT ARG_PROGIDS)
    message(FATAL_ERROR "qem_add_component(${target}): PROGIDS missing")
  endif()
  foreach(id ${ARG_PROGIDS})
    if(NOT id MATCHES "^[A-Za-z0-9_.-]+$")
      message(FATAL_ERROR "qem_add_component(${target}): bad programmatic identifier '${id}'")
    endif()
  endforeach()
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR "${QEM_SERVED_DIR}")
  endif()

  set(QEM_RECORD_FILE "${ARG_FILE_NAME}")
  set(QEM_RECORD_VERSION "${ARG_VERSION}")
  list(JOIN ARG_PROGIDS "," QEM_RECORD_CLASSES)
  set(record "${CMAKE_CURRENT_BINARY_DIR}/${target}_ComponentRecord.cpp")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ComponentRecord.cpp.in" "${record}" @ONLY)

  add_library(${target} SHARED ${ARG_SOURCES} "${record}")
  target_link_libraries(${target} PRIVATE common platform ${ARG_LIBS})
  # A signed component carries no search path of its own: the loader would take libraries
  # from there unchecked. The platform library it needs is already in the process that loads it.
  set_target_properties(${target} PROPERTIES QEM_COMPONENT_FILE_NAME "${ARG_FILE_NAME}"
    SKIP_BUILD_RPATH ON INSTALL_RPATH "")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND qem-wrap --key "${QEM_SIGNING_KEY_DIR}/signing.key" --in "$<TARGET_FILE:${target}>"
            --out-dir "${ARG_OUTPUT_DIR}" --manifest "${ARG_OUTPUT_DIR}/manifest.tsv"
    COMMENT "Signing and wrapping ${ARG_FILE_NAME}"
    VERBATIM)
endfunction()

# qem_add_pack(<target> FILE_NAME <name.dll> VERSION <a.b.c.d> PROGIDS <id>... KIND <kind>
#              [KOS <NAME>=<text file>...] [KOS_BYTES <NAME>=<file>...] [ITEMS <TYPE>:<NAME>=<file>...]
#              [DEFINITION <PREFIX>=<text file>] [OUTPUT_DIR <folder>])
# builds a resource pack (an outside resource library as data, read by the test-list library's
# pack class), signs it and wraps it for the service like a component.
function(qem_add_pack target)
  cmake_parse_arguments(ARG "" "FILE_NAME;VERSION;KIND;OUTPUT_DIR" "PROGIDS;KOS;KOS_BYTES;ITEMS;DEFINITION" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR "${QEM_SERVED_DIR}")
  endif()
  set(pack "${CMAKE_CURRENT_BINARY_DIR}/${ARG_FILE_NAME}")
  set(args --out "${pack}" --file-name "${ARG_FILE_NAME}" --version "${ARG_VERSION}" --kind "${ARG_KIND}")
  set(depends)
  foreach(id ${ARG_PROGIDS})
    list(APPEND args --progid "${id}")
  endforeach()
  foreach(item ${ARG_KOS})
    list(APPEND args --kos "${item}")
    string(REGEX REPLACE "^[^=]*=" "" file "${item}")
    list(APPEND depends "${file}")
  endforeach()
  foreach(item ${ARG_KOS_BYTES})
    list(APPEND args --kos-bytes "${item}")
    string(REGEX REPLACE "^[^=]*=" "" file "${item}")
    list(APPEND depends "${file}")
  endforeach()
  foreach(item ${ARG_DEFINITION})
    list(APPEND args --definition "${item}")
    string(REGEX REPLACE "^[^=]*=" "" file "${item}")
    list(APPEND depends "${file}")
  endforeach()
  foreach(item ${ARG_ITEMS})
    list(APPEND args --item "${item}")
    string(REGEX REPLACE "^[^=]*=" "" file "${item}")
    list(APPEND depends "${file}")
  endforeach()
  add_custom_command(OUTPUT "${pack}.wrapped"
    COMMAND qem-pack ${args}
    COMMAND qem-wrap --key "${QEM_SIGNING_KEY_DIR}/signing.key" --in "${pack}"
            --out-dir "${ARG_OUTPUT_DIR}" --manifest "${ARG_OUTPUT_DIR}/manifest.tsv"
    COMMAND ${CMAKE_COMMAND} -E touch "${pack}.wrapped"
    DEPENDS qem-pack qem-wrap ${depends}
    COMMENT "Building, signing and wrapping ${ARG_FILE_NAME}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${pack}.wrapped")
endfunction()
