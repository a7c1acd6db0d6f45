# Debian's standard hardening, taken from dpkg-buildflags as Debian's own packages take it, with
# BIND_NOW: stack protector, fortified calls, format checks, full RELRO. Its -g and -O2 are left out:
# the package's program is stripped, and the build type sets the optimisation. The package build
# turns it on, and so do the test build and scripts/run's, which then share its objects through the
# compiler cache.
option(SORVEK_HARDENING "Compile and link with Debian's hardening flags from dpkg-buildflags" OFF)

if(SORVEK_HARDENING)
  if(SORVEK_SANITIZE OR SORVEK_FUZZ)
    message(FATAL_ERROR "SORVEK_HARDENING goes with neither SORVEK_SANITIZE nor SORVEK_FUZZ")
  endif()
  find_program(SORVEK_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  set(sorvek_hardening_flags)
  foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "DEB_CFLAGS_MAINT_STRIP=-g -O2"
              "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${SORVEK_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(sorvek_hardening_${kind} ${flags})
    string(JOIN " " joined ${flags})
    list(APPEND sorvek_hardening_flags "${kind}: ${joined}")
  endforeach()
  add_compile_options(${sorvek_hardening_CPPFLAGS} "$<$<COMPILE_LANGUAGE:C>:${sorvek_hardening_CFLAGS}>"
                      "$<$<COMPILE_LANGUAGE:CXX>:${sorvek_hardening_CXXFLAGS}>")
  add_link_options(${sorvek_hardening_LDFLAGS})
  list(JOIN sorvek_hardening_flags "; " sorvek_hardening_flags)
  message(STATUS "Hardening from dpkg-buildflags: ${sorvek_hardening_flags}")
endif()
