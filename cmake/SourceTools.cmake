# Tools that keep the sources sound, there only when Debian's clang-format and clang-tidy are:
# `format` rewrites the project's own .h/.cpp files in place after .clang-format; `tidy` reports
# what the checks in .clang-tidy find, from this build's compile_commands.json.
find_program(CLANG_FORMAT_PROGRAM clang-format)
if(CLANG_FORMAT_PROGRAM)
  file(GLOB_RECURSE VELINDO_OWN_SOURCES CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
       ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
       ${PROJECT_SOURCE_DIR}/tools/*.cpp ${PROJECT_SOURCE_DIR}/tools/*.h
       ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h)
  add_custom_target(format COMMAND ${CLANG_FORMAT_PROGRAM} -i ${VELINDO_OWN_SOURCES}
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} COMMENT "clang-format" VERBATIM)
endif()

find_program(RUN_CLANG_TIDY_PROGRAM run-clang-tidy)
if(RUN_CLANG_TIDY_PROGRAM)
  # The compiler here is GCC: clang-tidy skips the warning options it does not know.
  add_custom_target(tidy COMMAND ${RUN_CLANG_TIDY_PROGRAM} -quiet -p ${CMAKE_BINARY_DIR}
                    -extra-arg=-Wno-unknown-warning-option
                    "^${PROJECT_SOURCE_DIR}/(src|tests|tools|bench)/"
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} COMMENT "clang-tidy" VERBATIM)
endif()
