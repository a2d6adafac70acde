# Small Windows programs that the Linux build runs under wine (the 1C script host and the 1C
# stand-in), compiled with mingw-w64 by a custom command. Without the compiler they are left
# out with a message, and the 1C link says so when it is used.
find_program(TAMBLIN_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++)
if(NOT TAMBLIN_MINGW_CXX AND NOT WIN32)
  message(STATUS "x86_64-w64-mingw32-g++ not found: the wine script host and the 1C stand-in are not built")
endif()

# tamblin_mingw_binary(<target> <output file> SOURCES ... LIBS ... [FLAGS ...] [DEPENDS headers ...])
function(tamblin_mingw_binary target output)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;FLAGS;DEPENDS" ${ARGN})
  if(NOT TAMBLIN_MINGW_CXX OR WIN32)
    return()
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(TRANSFORM ARG_LIBS PREPEND -l)
  add_custom_command(OUTPUT ${output}
    COMMAND ${TAMBLIN_MINGW_CXX} -std=c++20 -O2 -Wall -D_WIN32_WINNT=0x0601 -DUNICODE -D_UNICODE
            ${ARG_FLAGS} -o ${output} ${ARG_SOURCES} -static ${ARG_LIBS}
    DEPENDS ${ARG_SOURCES} ${ARG_DEPENDS}
    COMMENT "Building ${output} with mingw-w64" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
