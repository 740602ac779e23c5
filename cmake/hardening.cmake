# hardening.cmake: Debian's hardening flags (dpkg-buildflags) on every program built here.
#
# The optimisation and debug levels stay the build type's, and the path mapping is left out
# so that builds in different folders share the compiler cache. Fortify needs optimisation
# and is left out of builds without it; with the sanitizers it is left out too, since
# AddressSanitizer checks those calls itself and the fortified versions hide them from it.

option(PUZZLE_HARDEN "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(NOT PUZZLE_HARDEN)
  return()
endif()
find_program(PUZZLE_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT PUZZLE_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags (Debian package dpkg-dev) is needed: run scripts/deps.sh, "
                      "or configure with -DPUZZLE_HARDEN=OFF")
endif()

# One kind of flags (CPPFLAGS, CXXFLAGS, LDFLAGS) as a list, with every hardening feature on.
function(puzzle_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${PUZZLE_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-O|^-g|^-ffile-prefix-map=|^-fdebug-prefix-map=")
  if(PUZZLE_SANITIZE OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    list(FILTER flags EXCLUDE REGEX "^-D_FORTIFY_SOURCE=")
  endif()
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

puzzle_buildflags(CPPFLAGS PUZZLE_HARDEN_CPPFLAGS)
puzzle_buildflags(CXXFLAGS PUZZLE_HARDEN_CXXFLAGS)
puzzle_buildflags(LDFLAGS PUZZLE_HARDEN_LDFLAGS)
add_compile_options(${PUZZLE_HARDEN_CPPFLAGS} ${PUZZLE_HARDEN_CXXFLAGS})
add_link_options(${PUZZLE_HARDEN_LDFLAGS})

# Debian's compiler makes position-independent executables by default, which is why
# dpkg-buildflags gives no flag for them; hardening-check sees it in the package.
