# Precompiled headers: asio, nlohmann/json, cpp-httplib and GoogleTest make up most of what a source
# file of this project costs to parse. Each group of targets compiled with the same flags parses them
# once: one target of the group makes the header and the others reuse it. GCC's -Winvalid-pch (an
# error under -Werror) stops the build should a user's flags ever drift from the maker's.
# The header comes in through -include, which ccache needs to cache such compilations (its
# sloppiness is set beside the launcher in CMakeLists.txt). clang-tidy reads the compile commands
# without it (scripts/test), so a missing #include still shows there.
option(SORVEK_PCH "Precompile the heavy library headers" ON)

function(sorvek_pch target)
  if(SORVEK_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

function(sorvek_pch_reuse maker)
  if(SORVEK_PCH)
    set_target_properties(${ARGN} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${maker})
  endif()
endfunction()
