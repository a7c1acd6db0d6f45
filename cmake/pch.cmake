# Precompiled headers where they pay: the program's window code, whose every source reads GTK, WebKit,
# asio and nlohmann/json, and the shell's window-free logic. (Elsewhere a source reads less, and
# loading a header of a few hundred megabytes costs about what parsing it would.) The header comes in
# through -include, which ccache needs to cache such compilations (its sloppiness is set beside the
# launcher in CMakeLists.txt). clang-tidy reads the compile commands without it (scripts/test): clang
# cannot read GCC's precompiled headers, and a missing #include still shows there.
option(SORVEK_PCH "Precompile the heavy library headers of the window code" ON)

function(sorvek_pch target)
  if(SORVEK_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
